#pragma once
// Waits on descriptors on a thread of its own while the GUI thread waits somewhere else
// (in a display's event wait that has no descriptor to add them to), and calls back when
// one of them is ready, so the GUI thread's wait can be woken. It only polls: it never
// reads, writes or processes what it watches.
//
// Threads: begin and end on one thread (the GUI thread), always in pairs; the callback
// runs on the waiter's thread, between begin and end only.
#include <poll.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

class FdWaiter {
 public:
  FdWaiter();
  ~FdWaiter();
  FdWaiter(const FdWaiter&) = delete;
  FdWaiter& operator=(const FdWaiter&) = delete;

  // False when the waiter could not be made (no thread, no eventfd): then it never waits.
  bool usable() const { return cancel_fd_ >= 0; }

  // Starts polling `fds`; `on_ready` runs on the waiter's thread at most once, when one
  // of them is ready. The descriptors must stay open until end returns.
  void begin(std::vector<pollfd> fds, std::function<void()> on_ready);
  // Stops the poll and waits until the waiter no longer looks at the descriptors; returns
  // them with what was ready in their revents.
  std::vector<pollfd> end();

 private:
  void run();

  int cancel_fd_ = -1;  // an eventfd: written by end to break the poll
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<pollfd> fds_;
  std::function<void()> on_ready_;
  bool job_ = false;   // begin handed over a poll that has not ended yet
  bool done_ = true;   // the waiter is not polling
  bool quit_ = false;
  std::thread thread_;
};

}  // namespace platform
