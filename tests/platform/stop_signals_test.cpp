#include "platform/signals/stop_signals.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace stop_signals_test {

// What the handler heard, in order.
struct Heard {
  platform::StopSignals::Handler handler() {
    return [this](int number) {
      std::lock_guard lock(mutex);
      numbers.push_back(number);
      changed.notify_all();
    };
  }
  // Waits until `count` signals were heard (at most 5 s); what was heard.
  std::vector<int> wait_for(std::size_t count) {
    std::unique_lock lock(mutex);
    changed.wait_for(lock, std::chrono::seconds(5), [&] { return numbers.size() >= count; });
    return numbers;
  }
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<int> numbers;
};

// The signals a session, a service manager and a terminal send reach the handler instead
// of ending the process, whichever thread the system picks to take them.
TEST(StopSignals, EachStopSignalReachesTheHandlerInsteadOfEndingTheProcess) {
  Heard heard;
  platform::StopSignals stop(heard.handler());
  ASSERT_TRUE(stop.is_active());
  ASSERT_EQ(::raise(SIGTERM), 0);
  ASSERT_EQ(::kill(::getpid(), SIGINT), 0);
  std::thread other([] { ::pthread_kill(::pthread_self(), SIGHUP); });
  other.join();
  EXPECT_EQ(heard.wait_for(3), (std::vector<int>{SIGTERM, SIGINT, SIGHUP}));
}

// A program that reads or waits while the signal comes goes on with what it was doing.
TEST(StopSignals, ACallInProgressGoesOnWhenTheSignalComes) {
  Heard heard;
  platform::StopSignals stop(heard.handler());
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  std::thread writer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ::raise(SIGTERM);  // on this thread; the main thread may be the one interrupted
    ::kill(::getpid(), SIGTERM);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ::write(fds[1], "x", 1);
  });
  char byte = 0;
  EXPECT_EQ(::read(fds[0], &byte, 1), 1) << "the read was broken off by the signal";
  writer.join();
  EXPECT_EQ(heard.wait_for(2).size(), 2u);
  ::close(fds[0]);
  ::close(fds[1]);
}

bool previous_handler_ran = false;
extern "C" void previous_handler(int) { previous_handler_ran = true; }

// Once the object is gone each signal has its earlier effect again: an ignored one stays
// ignored, a handler of someone else's runs again, and the object's handler hears nothing.
TEST(StopSignals, TheEarlierDispositionsComeBack) {
  struct sigaction ignore {}, own {}, saved_hup {}, saved_int {};
  ignore.sa_handler = SIG_IGN;
  own.sa_handler = previous_handler;
  ASSERT_EQ(::sigaction(SIGHUP, &ignore, &saved_hup), 0);
  ASSERT_EQ(::sigaction(SIGINT, &own, &saved_int), 0);
  Heard heard;
  {
    platform::StopSignals stop(heard.handler());
    ::raise(SIGHUP);
    heard.wait_for(1);
  }
  struct sigaction now {};
  ::sigaction(SIGHUP, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_IGN);
  ::raise(SIGHUP);  // ignored: the test goes on
  ::raise(SIGINT);
  EXPECT_TRUE(previous_handler_ran);
  EXPECT_EQ(heard.numbers, std::vector<int>{SIGHUP});
  ::sigaction(SIGHUP, &saved_hup, nullptr);
  ::sigaction(SIGINT, &saved_int, nullptr);

  // A second object later in the same process hears its own signals only.
  Heard again;
  platform::StopSignals stop(again.handler());
  ::raise(SIGTERM);
  EXPECT_EQ(again.wait_for(1), std::vector<int>{SIGTERM});
}

}  // namespace
