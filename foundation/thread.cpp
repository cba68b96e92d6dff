#include "foundation/thread.h"

#include <thread>

#include "platform/system/system.h"

namespace liba {

void CriticalSection::lock() { mutex_.lock(); }
void CriticalSection::unlock() { mutex_.unlock(); }
bool CriticalSection::try_lock() { return mutex_.try_lock(); }

void Event::set() {
  // Notified under the lock: a waiter may destroy the event as soon as wait() returns.
  std::lock_guard lock(mutex_);
  signalled_ = true;
  changed_.notify_all();
}

void Event::reset() {
  std::lock_guard lock(mutex_);
  signalled_ = false;
}

void Event::wait() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return signalled_; });
}

bool Event::is_set() {
  std::lock_guard lock(mutex_);
  return signalled_;
}

struct ThreadImpl {
  std::thread handle;
  std::atomic<bool> running{false};
  std::atomic<bool> started{false};  // the new thread has published its id
  std::atomic<std::uint64_t> id{0};
};

Thread::Thread() { impl_.construct(); }

Thread::~Thread() {
  // A handle still held is released without waiting.
  if (impl_->handle.joinable()) {
    if (impl_->running.load())
      impl_->handle.detach();
    else
      impl_->handle.join();
  }
  impl_.destroy();
}

bool Thread::start() {
  ThreadImpl& impl = impl_.get();
  if (impl.handle.joinable()) {
    if (impl.running.load()) return false;
    impl.handle.join();  // the previous run has ended; release its handle now
  }
  stop_requested_.store(0);
  impl.running.store(true);
  impl.started.store(false);
  try {
    impl.handle = std::thread(&Thread::entry, this);
  } catch (...) {
    impl.running.store(false);
    return false;
  }
  // The caller may set the priority right away, which needs the new thread's id.
  impl.started.wait(false);
  return true;
}

void Thread::entry(Thread* self) {
  self->impl_->id.store(platform::sys::current_thread_id());
  self->impl_->started.store(true);
  self->impl_->started.notify_all();
  self->run();
  self->impl_->id.store(0);
  self->impl_->running.store(false);
}

void Thread::wait() {
  if (impl_->handle.joinable() && impl_->handle.get_id() != std::this_thread::get_id()) impl_->handle.join();
}

bool Thread::set_priority(int level) { return platform::sys::set_thread_priority(thread_id(), level); }

std::uint64_t Thread::thread_id() const { return impl_->id.load(); }

}  // namespace liba
