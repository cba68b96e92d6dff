#include "platform/event_loop/event_loop.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/event_loop/headless/event_loop_headless.h"

using platform::EventLoop;
using platform::EventLoopHeadless;
using platform::Message;
namespace msg = platform::msg;

namespace {

// Records what is dispatched to it, with the virtual time of each dispatch.
struct Recorder : platform::MessageHandler {
  explicit Recorder(const EventLoop& loop) : loop(loop) {}
  void handle_message(const Message& m) override {
    got.push_back(m);
    at.push_back(loop.now_ms());
    if (on_message) on_message(m);
  }
  std::vector<std::uint32_t> ids() const {
    std::vector<std::uint32_t> out;
    for (const Message& m : got) out.push_back(m.id);
    return out;
  }
  const EventLoop& loop;
  std::vector<Message> got;
  std::vector<std::uint32_t> at;
  std::function<void(const Message&)> on_message;
};

// Input events the test queues by hand, as a display would deliver them. wait_input
// blocks until wake() when nothing is queued, like a display with an idle user.
struct ScriptedInput : platform::InputSource {
  bool wait_input(int timeout_ms, Message& out) override {
    std::unique_lock lock(mutex);
    waiting = true;
    changed.notify_all();
    changed.wait(lock, [&] { return woken || !events.empty(); });
    waiting = false;
    woken = false;
    if (events.empty()) return false;
    out = events.front();
    events.pop_front();
    return true;
  }
  bool poll_input(Message& out) override {
    std::lock_guard lock(mutex);
    if (events.empty()) return false;
    out = events.front();
    events.pop_front();
    return true;
  }
  void wake() override {
    std::lock_guard lock(mutex);
    woken = true;
    changed.notify_all();
  }
  void wait_until_waiting() {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return waiting; });
  }
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<Message> events;
  bool waiting = false;
  bool woken = false;
};

constexpr std::uint32_t input_id = 0x0201;  // a stylus-down, say

// The scheduler state of a thread ('S' while it sleeps in a wait), read from /proc.
char thread_state(pid_t tid) {
  std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/stat");
  std::string line;
  std::getline(in, line);
  std::size_t paren = line.rfind(')');
  return paren != std::string::npos && paren + 2 < line.size() ? line[paren + 2] : '?';
}

void wait_until_sleeping(pid_t tid) {
  while (thread_state(tid) != 'S') std::this_thread::yield();
}

}  // namespace

TEST(EventLoop, PostedMessagesComeBeforeInputAndInputBeforeTimers) {
  EventLoopHeadless loop;
  Recorder r(loop);
  ScriptedInput input;
  loop.set_input_source(&input);
  auto t = loop.add_target(&r);

  loop.set_timer(t, 7, 10);
  loop.advance(10);                                   // the timer is due first...
  input.events.push_back(Message{t, input_id, 0, 0});  // ...then the user taps...
  loop.post(Message{t, msg::user + 1, 0, 0});          // ...then two messages are posted
  loop.post(Message{t, msg::user + 2, 0, 0});
  // A message posted while the input is handled still goes before the due timer.
  r.on_message = [&](const Message& m) {
    if (m.id == input_id) loop.post(Message{t, msg::user + 3, 0, 0});
  };

  Message m;
  for (int i = 0; i < 5 && loop.get(m); ++i) loop.dispatch(m);
  EXPECT_EQ(r.ids(), (std::vector<std::uint32_t>{msg::user + 1, msg::user + 2, input_id, msg::user + 3, msg::timer}));
  EXPECT_EQ(r.got.back().wparam, 7u);
  EXPECT_EQ(loop.run_until_idle(), 0);
  loop.set_input_source(nullptr);
}

TEST(EventLoop, RepeatingTimersRunOnTheVirtualClock) {
  EventLoopHeadless loop(5000);
  Recorder r(loop);
  auto t = loop.add_target(&r);
  loop.set_timer(t, 1, 100);
  loop.set_timer(t, 2, 250);

  EXPECT_EQ(loop.run_for(1000), 14);  // ten of timer 1, four of timer 2
  std::vector<std::uint32_t> at1, at2;
  for (std::size_t i = 0; i < r.got.size(); ++i) (r.got[i].wparam == 1 ? at1 : at2).push_back(r.at[i] - 5000);
  EXPECT_EQ(at1, (std::vector<std::uint32_t>{100, 200, 300, 400, 500, 600, 700, 800, 900, 1000}));
  EXPECT_EQ(at2, (std::vector<std::uint32_t>{250, 500, 750, 1000}));

  // Setting a running timer again restarts it with the new period, counted from now.
  r.got.clear();
  r.at.clear();
  loop.kill_timer(t, 2);
  EXPECT_FALSE(loop.has_timer(t, 2));
  loop.advance(30);
  loop.set_timer(t, 1, 40);
  // get() waits for the timer by moving the virtual clock straight to it.
  Message m;
  ASSERT_TRUE(loop.get(m));
  EXPECT_EQ(m.wparam, 1u);
  EXPECT_EQ(loop.now_ms(), 6000u + 30 + 40);
  loop.kill_timer(t, 1);
  EXPECT_EQ(loop.run_for(10'000), 0);
}

TEST(EventLoop, ALateTimerFiresOnceAndCountsItsNextPeriodFromThen) {
  EventLoopHeadless loop(0xFFFFFF00u);  // close to the wrap of the tick counter
  Recorder r(loop);
  auto t = loop.add_target(&r);
  loop.set_timer(t, 1, 100);
  loop.advance(1050);  // ten periods missed, across the wrap
  EXPECT_EQ(loop.run_until_idle(), 1);
  EXPECT_EQ(loop.run_for(99), 0);
  EXPECT_EQ(loop.run_for(1), 1);
}

TEST(EventLoop, RemovingATargetDropsItsMessagesAndTimers) {
  EventLoopHeadless loop;
  Recorder a(loop), b(loop);
  auto ta = loop.add_target(&a);
  auto tb = loop.add_target(&b);
  loop.post(Message{ta, msg::user, 1, 0});
  loop.post(Message{tb, msg::user, 2, 0});
  loop.post(Message{ta, msg::user, 3, 0});
  loop.set_timer(ta, 1, 10);
  loop.set_timer(tb, 1, 10);

  loop.remove_target(ta);
  EXPECT_FALSE(loop.has_timer(ta, 1));
  loop.dispatch(Message{ta, msg::user, 4, 0});  // dispatching to a removed target does nothing
  loop.run_for(10);
  EXPECT_TRUE(a.got.empty());
  ASSERT_EQ(b.got.size(), 2u);
  EXPECT_EQ(b.got[0].wparam, 2u);
  EXPECT_EQ(b.got[1].id, msg::timer);
}

TEST(EventLoop, TakeLeavesEveryOtherMessageQueuedInOrder) {
  EventLoopHeadless loop;
  Recorder r(loop);
  auto t = loop.add_target(&r);
  auto other = loop.add_target(&r);
  constexpr std::uint32_t wanted = msg::user + 5;
  loop.post(Message{t, msg::user + 1, 0, 0});
  loop.post(Message{other, wanted, 1, 0});  // the right id for another target
  loop.post(Message{t, wanted, 2, 0});
  loop.post(Message{t, msg::user + 2, 0, 0});
  loop.post(Message{t, wanted, 3, 0});
  loop.set_timer(t, 1, 10);
  loop.advance(10);  // a due timer is not a posted message: take leaves it

  Message m;
  ASSERT_TRUE(loop.take(t, wanted, m));
  EXPECT_EQ(m.wparam, 2u);
  ASSERT_TRUE(loop.take(t, wanted, m));
  EXPECT_EQ(m.wparam, 3u);
  loop.run_until_idle();
  EXPECT_EQ(r.ids(), (std::vector<std::uint32_t>{msg::user + 1, wanted, msg::user + 2, msg::timer}));

  // take blocks until the message is posted by another thread.
  std::thread poster([&] {
    loop.post(Message{t, msg::user + 9, 0, 0});
    loop.post(Message{t, wanted, 4, 0});
  });
  ASSERT_TRUE(loop.take(t, wanted, m));
  EXPECT_EQ(m.wparam, 4u);
  poster.join();
  EXPECT_EQ(loop.run_until_idle(), 1);
}

TEST(EventLoop, QuitEndsTheLoopAfterWhatWasPostedBefore) {
  EventLoopHeadless loop;
  Recorder r(loop);
  auto t = loop.add_target(&r);
  loop.set_timer(t, 1, 10);
  loop.post(Message{t, msg::user + 1, 0, 0});
  loop.post_quit(3);
  loop.post(Message{t, msg::user + 2, 0, 0});
  loop.advance(10);

  Message m;
  ASSERT_TRUE(loop.get(m));
  EXPECT_EQ(m.id, msg::user + 1);
  EXPECT_FALSE(loop.get(m));
  EXPECT_FALSE(loop.get(m));  // and at every later call
  EXPECT_FALSE(loop.peek(m));
  EXPECT_EQ(loop.run_until_idle(), 0);  // no timer either
  EXPECT_EQ(loop.exit_code(), 3);

  // A completion posted after the quit is still found by take: an object cancelled while
  // the program shuts down must get its completion.
  loop.post(Message{t, msg::user + 5, 9, 0});
  ASSERT_TRUE(loop.take(t, msg::user + 5, m));
  EXPECT_EQ(m.wparam, 9u);
  EXPECT_FALSE(loop.get(m));
}

// A post from another thread wakes a GUI thread blocked in get(): on the program's loop
// and on the test loop, without and with a display's input source.
TEST(EventLoop, PostFromAnotherThreadWakesABlockedGet) {
  struct Case {
    const char* name;
    std::function<std::unique_ptr<EventLoop>()> make;
    bool with_input;
  };
  const Case cases[] = {
      {"monotonic", [] { return platform::make_event_loop_monotonic(); }, false},
      {"monotonic with input", [] { return platform::make_event_loop_monotonic(); }, true},
      {"headless", [] { return std::make_unique<EventLoopHeadless>(); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto loop = c.make();
    ScriptedInput input;
    if (c.with_input) loop->set_input_source(&input);
    Recorder r(*loop);
    auto t = loop->add_target(&r);
    const pid_t gui = static_cast<pid_t>(::syscall(SYS_gettid));

    std::thread poster([&] {
      // Post only once the GUI thread sleeps in its wait.
      if (c.with_input)
        input.wait_until_waiting();
      else
        wait_until_sleeping(gui);
      loop->post(Message{t, msg::user + 7, 42, 0});
    });
    Message m;
    ASSERT_TRUE(loop->get(m));
    poster.join();
    EXPECT_EQ(m.target, t);
    EXPECT_EQ(m.id, msg::user + 7);
    EXPECT_EQ(m.wparam, 42u);
    loop->set_input_source(nullptr);
  }
}

namespace {

// A watch on a pipe, as a bus connection is one on its socket: what it reads, it answers
// with a posted message.
struct PipeWatch : platform::FdWatch {
  PipeWatch(EventLoop& loop, platform::TargetId target) : loop(loop), target(target) {
    EXPECT_EQ(::pipe2(fds, O_CLOEXEC | O_NONBLOCK), 0);
  }
  ~PipeWatch() override {
    ::close(fds[0]);
    ::close(fds[1]);
  }
  platform::WatchWait prepare_wait() override { return {fds[0], POLLIN, -1}; }
  void process() override {
    char c;
    while (::read(fds[0], &c, 1) == 1) loop.post(Message{target, msg::user + 9, 0, 0});
  }
  void send() { EXPECT_EQ(::write(fds[1], "x", 1), 1); }
  EventLoop& loop;
  platform::TargetId target;
  int fds[2] = {-1, -1};
};

// Input without a descriptor, as a Wayland display's: the wait honours its timeout, and
// every return of it is counted.
struct InputWithoutDescriptor : platform::InputSource {
  bool wait_input(int timeout_ms, Message&) override {
    std::unique_lock lock(mutex);
    auto woken_up = [&] { return woken; };
    if (timeout_ms < 0)
      changed.wait(lock, woken_up);
    else
      changed.wait_for(lock, std::chrono::milliseconds(timeout_ms), woken_up);
    woken = false;
    ++returns;
    return false;
  }
  bool poll_input(Message&) override { return false; }
  void wake() override {
    std::lock_guard lock(mutex);
    woken = true;
    changed.notify_all();
  }
  std::mutex mutex;
  std::condition_variable changed;
  bool woken = false;
  int returns = 0;
};

}  // namespace

// The display has no descriptor to wait on with the watches: the loop sleeps in the
// display's wait, and the watch's descriptor wakes it when ready, without a periodic
// wake-up before.
TEST(EventLoop, AWatchWakesALoopWaitingOnInputWithoutADescriptor) {
  auto loop = platform::make_event_loop_monotonic();
  Recorder r(*loop);
  auto t = loop->add_target(&r);
  InputWithoutDescriptor input;
  loop->set_input_source(&input);
  PipeWatch watch(*loop, t);
  loop->add_watch(&watch);
  loop->set_timer(t, 1, 5000);

  const auto start = std::chrono::steady_clock::now();
  std::thread writer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    watch.send();
  });
  Message m;
  ASSERT_TRUE(loop->get(m));
  writer.join();
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(m.id, msg::user + 9) << "the watch's message, before the timer";
  EXPECT_LT(waited, std::chrono::milliseconds(3000));
  EXPECT_EQ(input.returns, 1) << "one wait, ended by the watch";
  loop->remove_watch(&watch);
  loop->set_input_source(nullptr);
}

// On the virtual clock a watch does not make the loop wait real time for its timers;
// serve_watches and run_until_idle serve what the watches have.
TEST(EventLoop, TheVirtualClockJumpsToItsTimersWhileWatchesAreRegistered) {
  EventLoopHeadless loop;
  Recorder r(loop);
  auto t = loop.add_target(&r);
  PipeWatch watch(loop, t);
  loop.add_watch(&watch);
  loop.set_timer(t, 1, 60'000);

  const auto start = std::chrono::steady_clock::now();
  Message m;
  ASSERT_TRUE(loop.get(m));
  EXPECT_EQ(m.id, msg::timer);
  EXPECT_EQ(loop.now_ms(), 1000u + 60'000);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2000));
  loop.kill_timer(t, 1);

  watch.send();
  EXPECT_EQ(loop.run_until_idle(), 1) << "what is ready is served without waiting";
  EXPECT_FALSE(loop.serve_watches(10)) << "nothing ready: the wait ends";
  std::thread writer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    watch.send();
  });
  EXPECT_TRUE(loop.serve_watches(5000));
  writer.join();
  EXPECT_EQ(loop.run_until_idle(), 1);
  EXPECT_EQ(loop.now_ms(), 1000u + 60'000) << "serving the watches leaves the clock";
  loop.remove_watch(&watch);
}
