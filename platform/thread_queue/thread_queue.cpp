/*
 * A mutex-guarded deque of messages shared between threads: post appends and wakes one waiter,
 * wait blocks until a message is queued and takes the oldest, and poll takes the oldest without
 * blocking.
 */
#include "platform/thread_queue/thread_queue.h"

namespace platform {

void ThreadQueue::post(const Message& message) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(message);
  }
  posted_.notify_one();
}

Message ThreadQueue::wait() {
  std::unique_lock lock(mutex_);
  // The predicate returns at once when messages are already queued, and sends a spurious wake-up
  // back to waiting.
  posted_.wait(lock, [&] { return !queue_.empty(); });
  Message m = queue_.front();
  queue_.pop_front();
  return m;
}

bool ThreadQueue::poll(Message& out) {
  std::lock_guard lock(mutex_);
  if (queue_.empty()) return false;
  out = queue_.front();
  queue_.pop_front();
  return true;
}

std::size_t ThreadQueue::size() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

}  // namespace platform
