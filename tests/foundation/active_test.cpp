#include "foundation/active.h"

#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/timer.h"
#include "tests/support/headless_application.h"

using liba::CActive;

namespace {

// An active object whose request the test completes by hand. By default its DoCancel
// completes the request at once.
struct Probe : CActive {
  explicit Probe(std::vector<std::string>* journal = nullptr, std::string name = "") : journal(journal), name(name) {}
  void RunL() override {
    ++runs;
    active_inside_run = is_active();
    if (journal) journal->push_back(name);
    if (on_run) on_run();
  }
  void DoCancel() override {
    ++cancels;
    if (on_cancel)
      on_cancel();
    else
      notify();
  }
  std::vector<std::string>* journal;
  std::string name;
  int runs = 0;
  int cancels = 0;
  bool active_inside_run = true;
  std::function<void()> on_run;
  std::function<void()> on_cancel;
};

// The stderr line of a fatal error ("place: message") as a regular expression.
std::string fatal_line(const std::string& place, const std::string& message) {
  static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
  return std::regex_replace(place + ": " + message, special, R"(\$&)");
}

}  // namespace

TEST(ActiveObject, CompletionsRunOnTheGuiThreadInTheOrderOfTheirPosts) {
  test::HeadlessApplication h;
  std::vector<std::string> journal;
  Probe a(&journal, "a"), b(&journal, "b"), c(&journal, "c");
  a.set_active();
  b.set_active();
  c.set_active();
  EXPECT_TRUE(a.is_active());

  // Completions from a worker thread, in an order other than the activations.
  std::thread worker([&] {
    b.notify();
    c.notify();
    a.notify();
  });
  worker.join();
  EXPECT_TRUE(journal.empty());  // nothing runs until the loop dispatches
  EXPECT_EQ(h.loop().run_until_idle(), 3);
  EXPECT_EQ(journal, (std::vector<std::string>{"b", "c", "a"}));
  for (Probe* p : {&a, &b, &c}) {
    EXPECT_EQ(p->runs, 1);
    EXPECT_FALSE(p->active_inside_run);
    EXPECT_FALSE(p->is_active());
  }
}

TEST(ActiveObject, RunLMayIssueTheNextRequest) {
  test::HeadlessApplication h;
  Probe p;
  p.on_run = [&] {
    if (p.runs < 3) {
      p.set_active();
      p.notify();
    }
  };
  p.set_active();
  p.notify();
  EXPECT_EQ(h.loop().run_until_idle(), 3);
  EXPECT_EQ(p.runs, 3);
  EXPECT_FALSE(p.is_active());
}

TEST(ActiveObject, CancelConsumesTheCompletionWithoutRunningIt) {
  test::HeadlessApplication h;
  Probe idle;
  idle.cancel();  // idle: DoCancel is not even called
  EXPECT_EQ(idle.cancels, 0);

  struct Case {
    const char* how;
    bool from_thread;
  };
  for (Case c : {Case{"DoCancel completes at once", false}, Case{"DoCancel completes from a thread", true}}) {
    SCOPED_TRACE(c.how);
    Probe p;
    std::thread worker;
    if (c.from_thread) p.on_cancel = [&] { worker = std::thread([&] { p.notify(); }); };
    p.set_active();
    p.cancel();
    if (worker.joinable()) worker.join();
    EXPECT_FALSE(p.is_active());
    EXPECT_EQ(p.cancels, 1);
    EXPECT_EQ(h.loop().run_until_idle(), 0);
    EXPECT_EQ(p.runs, 0);
    // The object can issue a new request afterwards.
    p.set_active();
    p.notify();
    h.loop().run_until_idle();
    EXPECT_EQ(p.runs, 1);
  }
}

// While cancel waits for its own completion, another object's completion arrives: it
// runs before cancel returns, exactly once, and not again when the loop resumes.
TEST(ActiveObject, AnotherCompletionArrivingDuringCancelRunsOnceBeforeCancelReturns) {
  test::HeadlessApplication h;
  enum class When { queued_before, during_do_cancel, from_thread };
  for (When when : {When::queued_before, When::during_do_cancel, When::from_thread}) {
    SCOPED_TRACE(static_cast<int>(when));
    std::vector<std::string> journal;
    Probe cancelled(&journal, "cancelled"), other(&journal, "other"), later(&journal, "later");
    std::thread worker;
    cancelled.set_active();
    other.set_active();
    later.set_active();
    if (when == When::queued_before) other.notify();
    cancelled.on_cancel = [&] {
      if (when == When::during_do_cancel) {
        other.notify();
        cancelled.notify();
      } else if (when == When::from_thread) {
        worker = std::thread([&] {
          other.notify();
          cancelled.notify();
        });
      } else {
        cancelled.notify();
      }
    };
    cancelled.cancel();
    journal.push_back("cancel returned");
    if (worker.joinable()) worker.join();
    EXPECT_EQ(journal, (std::vector<std::string>{"other", "cancel returned"}));
    EXPECT_FALSE(other.is_active());

    later.notify();  // the loop goes on as usual
    EXPECT_EQ(h.loop().run_until_idle(), 1);
    EXPECT_EQ(journal, (std::vector<std::string>{"other", "cancel returned", "later"}));
    EXPECT_EQ(other.runs, 1);
    EXPECT_EQ(cancelled.runs, 0);
  }
}

TEST(ActiveObject, CancelDuringShutdownStillFindsItsCompletion) {
  test::HeadlessApplication h;
  Probe p;
  p.set_active();
  h.loop().post_quit(0);
  platform::Message m;
  EXPECT_FALSE(h.loop().get(m));  // the modal loop has ended
  p.cancel();                      // a form's destructor stops its timers, say
  EXPECT_FALSE(p.is_active());
}

using ActiveObjectDeathTest = ::testing::Test;

TEST_F(ActiveObjectDeathTest, MisuseIsFatal) {
  test::HeadlessApplication h;
  Probe p;
  EXPECT_EXIT(
      {
        p.set_active();
        p.set_active();
      },
      ::testing::ExitedWithCode(1), fatal_line("CActiveScheduler::set_active", "Object is already active"));
  EXPECT_EXIT(p.notify(), ::testing::ExitedWithCode(1),
              fatal_line("CActiveScheduler::notify()", "Active object is not active"));
  EXPECT_EXIT(
      {
        auto* q = new Probe;
        q->set_active();
        delete q;
      },
      ::testing::ExitedWithCode(1), fatal_line("CActive::~CActive()", "Active object is already active"));
}

TEST_F(ActiveObjectDeathTest, EndingTheApplicationWithAnActiveObjectIsFatal) {
  // The configuration folder belongs to this process: the dying one removes nothing.
  test::TempDir config;
  test::ScopedEnv xdg("XDG_CONFIG_HOME", config.path());
  test::ScopedEnv log("TUNEWELL_LOG", std::nullopt);
  EXPECT_EXIT(
      {
        os::Application app(nullptr, u"Tunewell", std::make_unique<platform::EventLoopHeadless>());
        (new Probe)->set_active();
      },
      ::testing::ExitedWithCode(1), fatal_line("", "Some active objects still live while scheduler is terminating"));
}

// A completion that arrives after the Application has gone (a worker thread finishing
// late, say) ends the process with the fatal error report, never a crash. So does any
// other use of the scheduler without an Application.
TEST_F(ActiveObjectDeathTest, UsingTheSchedulerWithoutAnApplicationIsFatal) {
  test::TempDir config;
  test::ScopedEnv xdg("XDG_CONFIG_HOME", config.path());
  test::ScopedEnv log("TUNEWELL_LOG", std::nullopt);
  { test::HeadlessApplication gone; }
  ASSERT_EQ(os::Application::instance(), nullptr);
  Probe p;
  const std::string no_scheduler = "There is no active scheduler";
  EXPECT_EXIT(std::thread([&] { p.notify(); }).join(), ::testing::ExitedWithCode(1),
              fatal_line("CActive::notify()", no_scheduler));
  EXPECT_EXIT(p.set_active(), ::testing::ExitedWithCode(1), fatal_line("CActive::set_active()", no_scheduler));
  struct Quiet : liba::Timer::Listener {
    void on_timer(liba::Timer&) override {}
  } quiet;
  EXPECT_EXIT(liba::Timer(&quiet).start(1.0), ::testing::ExitedWithCode(1), fatal_line("Timer::start()", no_scheduler));
}
