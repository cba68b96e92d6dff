#pragma once
// The message queue of a worker thread (the player thread): any thread posts, the owning
// thread waits for the next message.
#include <condition_variable>
#include <deque>
#include <mutex>

#include "platform/event_loop/message.h"

namespace platform {

class ThreadQueue {
 public:
  // Any thread.
  void post(const Message& message);
  // The owning thread: waits for the next message.
  Message wait();
  // Without waiting; false when the queue is empty.
  bool poll(Message& out);
  std::size_t size() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<Message> queue_;
};

}  // namespace platform
