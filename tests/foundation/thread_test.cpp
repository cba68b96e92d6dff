#include "foundation/thread.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <thread>

using liba::CriticalSection;
using liba::Event;
using liba::Lock;

namespace {

// A thread whose body waits until the test lets it finish.
struct Worker : liba::Thread {
  ~Worker() override {
    release.set();
    wait();
  }
  void run() override {
    runs.fetch_add(1);
    running.set();
    release.wait();
  }
  std::atomic<int> runs{0};
  Event running;
  Event release;
};

// The niceness of one thread of this process.
int nice_of(std::uint64_t tid) {
  errno = 0;
  return ::getpriority(PRIO_PROCESS, static_cast<id_t>(tid));
}

}  // namespace

TEST(Thread, StartsOnceAtATimeAndAgainAfterTheThreadEnded) {
  Worker w;
  EXPECT_EQ(w.thread_id(), 0u);
  ASSERT_TRUE(w.start());
  w.running.wait();
  EXPECT_FALSE(w.start());  // still running: no second thread
  w.request_stop();
  EXPECT_EQ(w.stop_requested(), 1);
  w.release.set();
  w.wait();
  EXPECT_EQ(w.runs.load(), 1);
  EXPECT_EQ(w.thread_id(), 0u);

  w.release.reset();
  w.running.reset();
  ASSERT_TRUE(w.start());
  EXPECT_EQ(w.stop_requested(), 0);  // cleared by start
  w.running.wait();
  EXPECT_EQ(w.runs.load(), 2);
}

// Levels are clamped to -2..+2 and count from the nice value the process started with:
// level 0 is that value, and each level moves it by 5 (within the system's -20..19).
// Lowering the priority is always allowed; raising it may be refused to an unprivileged
// user, and is then reported as false and changes nothing.
TEST(Thread, SetPriorityCountsLevelsFromTheStartNiceValue) {
  // The main thread keeps the nice value the process started with.
  const int start_nice = nice_of(static_cast<std::uint64_t>(::getpid()));
  const int own_nice = nice_of(static_cast<std::uint64_t>(::gettid()));
  Worker w;
  EXPECT_FALSE(w.set_priority(0));  // no thread
  ASSERT_TRUE(w.start());
  // The id is known as soon as start returns: the player sets its priority right away.
  const std::uint64_t tid = w.thread_id();
  ASSERT_NE(tid, 0u);

  auto expected_nice = [&](int steps) { return std::clamp(start_nice + steps, -20, 19); };
  struct Case {
    int level;
    int steps;  // from the start value
  };
  // From the lowest priority upwards, so that only raising steps can be refused.
  for (Case c : {Case{-9, 10}, Case{-2, 10}, Case{-1, 5}, Case{0, 0}, Case{1, -5}, Case{2, -10}, Case{7, -10}}) {
    SCOPED_TRACE(c.level);
    const int before = nice_of(tid);
    if (w.set_priority(c.level)) {
      EXPECT_EQ(nice_of(tid), expected_nice(c.steps));
    } else {
      EXPECT_LT(expected_nice(c.steps), before) << "only raising may be refused";
      EXPECT_EQ(nice_of(tid), before);
    }
  }
  EXPECT_EQ(nice_of(static_cast<std::uint64_t>(::gettid())), own_nice) << "the calling thread is left alone";
}

// Started under `nice -n 10`, the levels keep their meaning: the lowest is really lower
// than the start, and "normal" is the start value, not nice 0.
TEST(Thread, SetPriorityUnderNiceCountsFromThere) {
  const pid_t child = ::fork();
  if (child == 0) {
    ::setpriority(PRIO_PROCESS, 0, ::getpriority(PRIO_PROCESS, 0) + 10);
    const char* args[] = {"tunewell_foundation_tests", "--gtest_filter=Thread.SetPriorityCountsLevelsFromTheStartNiceValue",
                          nullptr};
    ::execv("/proc/self/exe", const_cast<char* const*>(args));
    ::_exit(127);
  }
  ASSERT_GT(child, 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the levels failed under nice 10 (its output is above)";
}

TEST(Thread, EventIsManualResetAndWakesAnotherThread) {
  Event e;
  EXPECT_FALSE(e.is_set());
  e.set();
  e.wait();
  e.wait();  // stays set until reset
  EXPECT_TRUE(e.is_set());
  e.reset();
  EXPECT_FALSE(e.is_set());

  Event ready;
  std::atomic<bool> woke{false};
  std::thread waiter([&] {
    ready.set();
    e.wait();
    woke = true;
  });
  ready.wait();
  e.set();
  waiter.join();
  EXPECT_TRUE(woke);
}

TEST(Thread, CriticalSectionIsRecursiveForItsOwnerAndExcludesOthers) {
  CriticalSection section;
  auto other_thread_gets_it = [&] {
    bool got = false;
    std::thread([&] {
      got = section.try_lock();
      if (got) section.unlock();
    }).join();
    return got;
  };
  {
    Lock outer(section);
    {
      Lock inner(section);  // the owner takes it again without blocking
      EXPECT_FALSE(other_thread_gets_it());
    }
    EXPECT_FALSE(other_thread_gets_it());  // still held once
  }
  EXPECT_TRUE(other_thread_gets_it());
}
