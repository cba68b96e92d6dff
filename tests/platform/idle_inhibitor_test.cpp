/*
 * Tests the logind idle inhibitor against a mock logind served on a private system bus. The
 * fixture starts the bus and the mock, opens the loop's connection to it, and makes each inhibitor
 * with a callback that collects reported errors. Tests drive the loop until a hold lands, then ask
 * the mock through Python commands which inhibit calls it received and how many of their
 * descriptors are still open.
 */
#include "platform/dbus/idle_inhibitor.h"

#include <gtest/gtest.h>

#include "platform/dbus/bus_connection.h"
#include "tests/platform/dbus_test_loop.h"
#include "tests/support/private_bus.h"

using platform::BusConnection;
using platform::BusKind;

namespace idle_inhibitor_test {

// A private system bus with the mock logind on it, and the loop's connection to it.
class IdleInhibitorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // With no bus daemon the tests are skipped rather than failed.
    if (!daemon_.running()) GTEST_SKIP() << "dbus-daemon did not start";
    ASSERT_TRUE(logind_.start({"/usr/bin/python3", test::dbus_fixture("mock_logind.py"), "serve"}));
    bus_ = BusConnection::open(BusKind::system, runner_.loop());
    ASSERT_TRUE(bus_);
  }
  std::string mock(const std::string& command) {
    std::string out;
    // A failing command is recorded as a test failure, but its output is still returned so the
    // test can go on.
    EXPECT_EQ(test::run_python(test::dbus_fixture("mock_logind.py"), command, &out), 0) << command;
    return out;
  }
  // atoi reads empty or non-numeric output as 0.
  int open_count() { return std::atoi(mock("open").c_str()); }
  std::unique_ptr<platform::IdleInhibitor> make() {
    return platform::make_idle_inhibitor_logind(bus_.get(), [this](const std::string& e) { errors_.push_back(e); });
  }

  // Members are destroyed in reverse order, so the connection goes before the loop, the mock and
  // the bus it uses.
  test::PrivateBus daemon_{test::PrivateBus::Kind::system};
  test::ChildProcess logind_;
  test::LoopRunner runner_;
  std::unique_ptr<BusConnection> bus_;
  std::vector<std::string> errors_;
};

TEST_F(IdleInhibitorTest, HoldsTheIdleActionUntilReleased) {
  auto inhibitor = make();
  inhibitor->hold();
  inhibitor->hold();  // a second hold while the first is under way asks nothing more
  ASSERT_TRUE(runner_.run_until([&] { return inhibitor->held(); }));
  // Two holds made a single inhibit call.
  EXPECT_EQ(mock("calls"), "idle Tunewell Playing audio block\n");
  EXPECT_EQ(open_count(), 1);
  inhibitor->hold();
  EXPECT_EQ(mock("calls"), "idle Tunewell Playing audio block\n");

  inhibitor->release();
  EXPECT_FALSE(inhibitor->held());
  // No loop run lies between release and this check, so release closes the descriptor at once.
  EXPECT_EQ(open_count(), 0);

  inhibitor->hold();  // the next file takes it again
  ASSERT_TRUE(runner_.run_until([&] { return inhibitor->held(); }));
  EXPECT_EQ(open_count(), 1);
  EXPECT_TRUE(errors_.empty());
}

// A file that ends before logind answers must not leave the machine held awake.
TEST_F(IdleInhibitorTest, ReleaseBeforeTheReplyClosesWhatArrives) {
  auto inhibitor = make();
  inhibitor->hold();
  inhibitor->release();
  // Waits until the call has reached the mock, then lets its late reply arrive; that reply's
  // descriptor must be closed rather than kept.
  ASSERT_TRUE(runner_.run_until([&] { return mock("calls").size() > 0; }));
  runner_.run_quietly(200);  // the reply is processed
  EXPECT_FALSE(inhibitor->held());
  EXPECT_EQ(open_count(), 0);
}

TEST_F(IdleInhibitorTest, ProgramExitReleases) {
  auto inhibitor = make();
  inhibitor->hold();
  ASSERT_TRUE(runner_.run_until([&] { return inhibitor->held(); }));
  // Destroying the inhibitor while held closes its descriptor.
  inhibitor.reset();
  EXPECT_EQ(open_count(), 0);
}

TEST_F(IdleInhibitorTest, RefusalOrNoLogindIsReportedAndNothingIsHeld) {
  mock("refuse");
  auto inhibitor = make();
  inhibitor->hold();
  ASSERT_TRUE(runner_.run_until([&] { return !errors_.empty(); }));
  EXPECT_NE(errors_[0].find("AccessDenied"), std::string::npos) << errors_[0];
  EXPECT_FALSE(inhibitor->held());

  // Once the mock is gone, a new hold fails and reports an error too.
  logind_.stop();
  errors_.clear();
  inhibitor->hold();
  ASSERT_TRUE(runner_.run_until([&] { return !errors_.empty(); }));
  EXPECT_FALSE(inhibitor->held());
}

TEST(IdleInhibitor, WithoutABusNothingHappens) {
  // A null bus and no error callback: hold and release do nothing and do not crash.
  auto inhibitor = platform::make_idle_inhibitor_logind(nullptr);
  inhibitor->hold();
  EXPECT_FALSE(inhibitor->held());
  inhibitor->release();
}

}  // namespace
