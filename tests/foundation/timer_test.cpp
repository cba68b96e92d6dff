#include "foundation/timer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "tests/support/headless_application.h"

using liba::Timer;

namespace {

// A timer with a listener that notes when it fired (virtual milliseconds since the
// test's start) and whether the timer still counted as active inside on_timer.
struct Alarm : Timer::Listener {
  explicit Alarm(test::HeadlessApplication& h) : h(h), start_ms(h.loop().now_ms()) {}
  void on_timer(Timer& t) override {
    EXPECT_EQ(&t, &timer);
    fired_at.push_back(h.loop().now_ms() - start_ms);
    active_inside.push_back(t.is_active());
    if (also) also();
  }
  test::HeadlessApplication& h;
  std::uint32_t start_ms;
  Timer timer{this};
  std::vector<std::uint32_t> fired_at;
  std::vector<bool> active_inside;
  std::function<void()> also;
};

using Ms = std::vector<std::uint32_t>;

// Lets the scheduler's platform timer fire without running the completions it posts:
// the state of a timer that is due while its completion still waits in the queue.
void fire_platform_timer(test::HeadlessApplication& h, std::uint32_t after_ms) {
  h.loop().advance(after_ms);
  platform::Message m;
  ASSERT_TRUE(h.loop().peek(m));
  ASSERT_EQ(m.id, platform::msg::timer);
  h.loop().dispatch(m);
}

}  // namespace

TEST(Timer, FiresOnceAfterItsTimeAndIsIdleInsideOnTimer) {
  test::HeadlessApplication h;
  Alarm a(h);
  a.timer.start(0.5);
  EXPECT_TRUE(a.timer.is_active());
  h.loop().run_for(499);
  EXPECT_TRUE(a.fired_at.empty());
  EXPECT_TRUE(a.timer.is_active());
  h.loop().run_for(1);
  EXPECT_EQ(a.fired_at, Ms{500});
  EXPECT_EQ(a.active_inside, std::vector<bool>{false});
  EXPECT_FALSE(a.timer.is_active());
  EXPECT_EQ(h.loop().run_for(60'000), 0);
}

TEST(Timer, ZeroNegativeOrSubMillisecondTimesFireOnTheNextTurnOfTheLoop) {
  test::HeadlessApplication h;
  for (double seconds : {0.0, -1.0, -0.0004, 0.0009, -1e300, std::numeric_limits<double>::quiet_NaN()}) {
    SCOPED_TRACE(seconds);
    Alarm a(h);
    a.timer.start(seconds);
    EXPECT_TRUE(a.fired_at.empty());  // notified during start, run by the loop
    EXPECT_TRUE(a.timer.is_active());
    EXPECT_EQ(h.loop().run_until_idle(), 1);  // without moving the clock
    EXPECT_EQ(a.fired_at, Ms{0});
  }
}

TEST(Timer, ThePlatformTimerIsArmedForTheNearestAndReArmedForTheRest) {
  test::HeadlessApplication h;
  Alarm a(h), b(h);
  a.timer.start(0.3);
  b.timer.start(0.1);
  // get() moves the virtual clock straight to the armed platform timer, so the times
  // below are the times it was armed for.
  platform::Message m;
  while (a.fired_at.empty() && h.loop().get(m)) h.loop().dispatch(m);
  EXPECT_EQ(b.fired_at, Ms{100});
  EXPECT_EQ(a.fired_at, Ms{300});
  EXPECT_EQ(h.loop().run_for(60'000), 0);  // and nothing is armed afterwards
}

TEST(Timer, ATimerBeyondTheLongestWaitStillFires) {
  test::HeadlessApplication h;
  Alarm a(h);
  a.timer.start(20'000);  // twice the longest single wait of the platform timer
  h.loop().run_for(19'999'999);
  EXPECT_TRUE(a.fired_at.empty());
  h.loop().run_for(1);
  EXPECT_EQ(a.fired_at, Ms{20'000'000});
}

// A restart consumes the old completion, whatever state the timer was in, and on_timer
// runs once, for the new time only.
TEST(Timer, RestartFiresOnlyForTheNewTime) {
  test::HeadlessApplication h;
  struct Case {
    const char* state;
    std::function<void(Alarm&)> bring_into_state;
    std::uint32_t expected_ms;
  };
  const Case cases[] = {
      {"running", [&](Alarm& a) { a.timer.start(0.3); h.loop().run_for(100); }, 100 + 300},
      {"due, completion queued by start", [&](Alarm& a) { a.timer.start(0); }, 300},
      {"due, completion queued by the platform timer",
       [&](Alarm& a) {
         a.timer.start(0.1);
         fire_platform_timer(h, 100);
       },
       100 + 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    Alarm a(h);
    c.bring_into_state(a);
    ASSERT_TRUE(a.fired_at.empty());
    a.timer.start(0.3);
    h.loop().run_for(10'000);
    EXPECT_EQ(a.fired_at, Ms{c.expected_ms});
  }
}

TEST(Timer, StopCancelsInEveryStateAndDoesNothingOnAStoppedTimer) {
  test::HeadlessApplication h;
  Alarm idle(h);
  idle.timer.stop();
  EXPECT_EQ(h.loop().run_until_idle(), 0);

  struct Case {
    const char* state;
    std::function<void(Alarm&)> bring_into_state;
  };
  const Case cases[] = {
      {"running", [&](Alarm& a) { a.timer.start(0.2); }},
      {"due, completion queued by start", [&](Alarm& a) { a.timer.start(0); }},
      {"due, completion queued by the platform timer",
       [&](Alarm& a) {
         a.timer.start(0.1);
         fire_platform_timer(h, 100);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    Alarm a(h);
    c.bring_into_state(a);
    a.timer.stop();
    EXPECT_FALSE(a.timer.is_active());
    EXPECT_EQ(h.loop().run_for(10'000), 0);
    EXPECT_TRUE(a.fired_at.empty());
    // The stopped timer starts afresh.
    a.start_ms = h.loop().now_ms();
    a.timer.start(0.05);
    h.loop().run_for(10'000);
    EXPECT_EQ(a.fired_at, Ms{50});
  }
  {
    Alarm dying(h);
    dying.timer.start(0.1);
  }  // the destructor stops it
  EXPECT_EQ(h.loop().run_for(10'000), 0);
}

// A due timer whose completion waits in the queue is not notified a second time when
// another timer's start evaluates the timers again.
TEST(Timer, ADueTimerIsNotifiedOnceWhenAnotherTimerStartsMeanwhile) {
  test::HeadlessApplication h;
  for (bool by_platform_timer : {false, true}) {
    SCOPED_TRACE(by_platform_timer);
    Alarm a(h), b(h);
    if (by_platform_timer) {
      a.timer.start(0.1);
      fire_platform_timer(h, 100);
    } else {
      a.timer.start(0);
    }
    b.timer.start(0.5);
    b.timer.start(0.4);
    h.loop().run_for(1'000);
    EXPECT_EQ(a.fired_at.size(), 1u);
    EXPECT_EQ(b.fired_at.size(), 1u);
  }
}

TEST(Timer, OnTimerMayStartItsTimerAgainOrStopAnotherDueOne) {
  test::HeadlessApplication h;
  Alarm tick(h);
  tick.also = [&] {
    if (tick.fired_at.size() < 3) tick.timer.start(0.1);
  };
  tick.timer.start(0.1);
  h.loop().run_for(1'000);
  EXPECT_EQ(tick.fired_at, (Ms{100, 200, 300}));

  // Both timers are due and their completions queued; a cancel of an unrelated object
  // takes both out of the queue and runs them before it returns. The first one stops the
  // second, which therefore never fires, and no stray completion is left behind.
  struct Request : liba::CActive {
    void RunL() override {}
    void DoCancel() override { notify(); }
  } request;
  Alarm first(h), second(h);
  first.also = [&] { second.timer.stop(); };
  first.timer.start(0);
  second.timer.start(0);
  request.set_active();
  request.cancel();
  EXPECT_EQ(first.fired_at.size(), 1u);
  EXPECT_TRUE(second.fired_at.empty());
  EXPECT_FALSE(second.timer.is_active());
  EXPECT_EQ(h.loop().run_for(1'000), 0);
}
