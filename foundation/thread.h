#pragma once
// Worker threads and the two small synchronisation wrappers they use.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "foundation/inplace_impl.h"
#include "foundation/nocopy.h"

namespace liba {

// A lock that its owning thread may take again while holding it.
class CriticalSection : Nocopy {
 public:
  void lock();
  void unlock();
  bool try_lock();

 private:
  std::recursive_mutex mutex_;
};

// Holds a CriticalSection for the lifetime of the scope.
class Lock : Nocopy {
 public:
  explicit Lock(CriticalSection& section) : section_(section) { section_.lock(); }
  ~Lock() { section_.unlock(); }

 private:
  CriticalSection& section_;
};

// A manual-reset event, not signalled at construction.
class Event : Nocopy {
 public:
  void set();
  void reset();
  void wait();
  bool is_set();

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool signalled_ = false;
};

struct ThreadImpl;

// A thread running the subclass's run(). The subclass that owns a running thread stops
// and waits for it in its own destructor; this destructor neither stops nor waits.
class Thread : Nocopy {
 public:
  Thread();
  virtual ~Thread();

  // False when a thread is still running (or was never waited for and still runs);
  // otherwise clears the stop request and starts run() on a new thread.
  bool start();
  void request_stop() { stop_requested_.store(1); }
  std::int32_t stop_requested() const { return stop_requested_.load(); }
  // Waits without a time limit for the thread to end.
  void wait();
  // -2 lowest .. +2 highest, clamped; 0 is the priority the process started with (see
  // platform::sys::set_thread_priority). False when refused or when no thread runs.
  bool set_priority(int level);
  // The system's id of the running thread; 0 when there is none.
  std::uint64_t thread_id() const;

 protected:
  virtual void run() = 0;

 private:
  static void entry(Thread* self);
  InplaceImpl<ThreadImpl, 32> impl_;
  std::atomic<std::int32_t> stop_requested_{0};
};

}  // namespace liba
