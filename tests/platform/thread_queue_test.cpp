#include "platform/thread_queue/thread_queue.h"

#include <gtest/gtest.h>

#include <thread>

using platform::Message;
using platform::ThreadQueue;

// The player thread's queue: FIFO across threads, and wait() blocks until a post.
TEST(ThreadQueue, DeliversPostsOfAnotherThreadInOrder) {
  ThreadQueue queue;
  Message m;
  EXPECT_FALSE(queue.poll(m));

  constexpr int count = 1000;
  std::thread poster([&] {
    for (int i = 0; i < count; ++i) queue.post(Message{1, 2, static_cast<std::uintptr_t>(i), 0});
  });
  for (int i = 0; i < count; ++i) {
    Message got = queue.wait();
    ASSERT_EQ(got.wparam, static_cast<std::uintptr_t>(i));
  }
  poster.join();
  EXPECT_EQ(queue.size(), 0u);
  EXPECT_FALSE(queue.poll(m));
}
