/*
 * Tests BusConnection, an sd-bus connection driven by the platform message loop, against D-Bus
 * daemons started privately for the test. Each connection is opened with BusConnection::open on
 * the loop of a LoopRunner. The tests then run that loop until a condition holds, serve a method
 * call, watch a daemon stop, or count idle wake-ups. Tests that need a daemon skip when it does
 * not start.
 */
#include "platform/dbus/bus_connection.h"

#include <gtest/gtest.h>
#include <systemd/sd-bus.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "tests/platform/dbus_test_loop.h"
#include "tests/support/private_bus.h"

using platform::BusConnection;
using platform::BusKind;

namespace bus_connection_test {

TEST(BusConnection, NoBusIsAnErrorNotACrash) {
  struct Case {
    BusKind kind;
    const char* variable;
    const char* address;
  };
  // Unreachable addresses go in the variables that name each bus; an unknown transport may fail at
  // once or only after open returns.
  const Case cases[] = {
      {BusKind::system, "DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/tunewell-bus"},
      {BusKind::session, "DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tunewell-bus"},
      {BusKind::session, "DBUS_SESSION_BUS_ADDRESS", "no-such-transport:x=1"},
  };
  test::LoopRunner runner;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    test::ScopedEnv env(c.variable, c.address);
    std::string error;
    // open either returns null and leaves a message in error, or returns a connection that must
    // then be lost within 3000 ms.
    auto bus = BusConnection::open(c.kind, runner.loop(), &error);
    if (bus) {
      // Some failures show only once the connection is under way: then it is lost.
      std::string lost;
      bus->on_lost([&](const std::string& why) { lost = why; });
      EXPECT_TRUE(runner.run_until([&] { return !bus->is_open(); }, 3000));
      EXPECT_NE(lost.find("bus lost"), std::string::npos) << lost;
    } else {
      EXPECT_NE(error.find("bus"), std::string::npos) << error;
    }
  }
}

// A service on the connection answers a client while the GUI thread sits in get() with
// no timers at all: only the connection's descriptor in the wait can wake it.
TEST(BusConnection, LoopServesCallsFromItsWait) {
  test::PrivateBus daemon(test::PrivateBus::Kind::session);
  if (!daemon.running()) GTEST_SKIP() << "dbus-daemon did not start";
  test::LoopRunner runner;
  auto bus = BusConnection::open(BusKind::session, runner.loop());
  ASSERT_TRUE(bus);

  // A Ping method that reads one string and answers it with pong and a space in front; a negative
  // return passes the read error back to sd-bus.
  static const sd_bus_vtable vtable[] = {
      SD_BUS_VTABLE_START(0),
      SD_BUS_METHOD("Ping", "s", "s",
                    [](sd_bus_message* m, void*, sd_bus_error*) -> int {
                      const char* text = nullptr;
                      if (int r = sd_bus_message_read(m, "s", &text); r < 0) return r;
                      return sd_bus_reply_method_return(m, "s", (std::string("pong ") + text).c_str());
                    },
                    SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_VTABLE_END};
  sd_bus_slot* slot = nullptr;
  ASSERT_GE(sd_bus_add_object_vtable(bus->raw(), &slot, "/test", "org.tunewell.Test", vtable, nullptr), 0);
  // The object and the name request go on the raw sd_bus; the request completes only once the loop
  // processes it.
  ASSERT_GE(sd_bus_request_name_async(bus->raw(), nullptr, "org.tunewell.Test", 0, nullptr, nullptr), 0);

  std::string reply;
  int status = -1;
  // The client runs on its own thread because this thread must stay in the loop to answer; it
  // tries up to 50 times, 50 ms apart, then posts a user message to end the loop.
  std::thread client([&] {
    // The name request goes out from the loop: try until the name is there.
    for (int i = 0; i < 50 && status != 0; ++i) {
      status = test::run_python(test::dbus_fixture("bus_client.py"),
                                "session org.tunewell.Test /test org.tunewell.Test Ping s hello 2>/dev/null", &reply);
      if (status != 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    runner.loop().post(platform::Message{runner.target(), platform::msg::user, 0, 0});
  });
  bool done = false;
  runner.on_message = [&](const platform::Message& m) { done = m.id == platform::msg::user; };
  platform::Message m;
  while (!done && runner.loop().get(m)) runner.loop().dispatch(m);
  client.join();
  EXPECT_EQ(status, 0);
  // The client prints the reply followed by a newline.
  EXPECT_EQ(reply, "pong hello\n");
  sd_bus_slot_unref(slot);
}

TEST(BusConnection, BusGoingAwayIsReportedOnceAndTheLoopGoesOn) {
  test::PrivateBus daemon(test::PrivateBus::Kind::system);
  if (!daemon.running()) GTEST_SKIP() << "dbus-daemon did not start";
  test::LoopRunner runner;
  auto bus = BusConnection::open(BusKind::system, runner.loop());
  ASSERT_TRUE(bus);
  std::vector<std::string> lost;
  bus->on_lost([&](const std::string& why) { lost.push_back(why); });
  // The test waits until the connection is fully set up, so the loss comes from the daemon
  // stopping rather than from a failed start.
  ASSERT_TRUE(runner.run_until([&] { return sd_bus_is_ready(bus->raw()) > 0; }));

  daemon.stop();
  EXPECT_TRUE(runner.run_until([&] { return !bus->is_open(); }));
  ASSERT_EQ(lost.size(), 1u);
  EXPECT_NE(lost[0].find("system bus lost"), std::string::npos) << lost[0];
  // A lost connection offers no descriptor to wait on.
  EXPECT_EQ(bus->prepare_wait().fd, -1);

  bool delivered = false;
  runner.on_message = [&](const platform::Message& m) { delivered |= m.id == platform::msg::user; };
  // Messages still reach their target after the loss, and the lost report is not repeated.
  runner.loop().post(platform::Message{runner.target(), platform::msg::user, 0, 0});
  EXPECT_TRUE(runner.run_until([&] { return delivered; }));
  EXPECT_EQ(lost.size(), 1u);
}

// With both buses connected and nothing happening, the loop wakes only for its own
// timer. TUNEWELL_IDLE_SECONDS sets how long it watches (default 1).
TEST(BusConnection, IdleBusesDoNotWakeTheLoop) {
  test::PrivateBus system(test::PrivateBus::Kind::system);
  test::PrivateBus session(test::PrivateBus::Kind::session);
  if (!system.running() || !session.running()) GTEST_SKIP() << "dbus-daemon did not start";
  test::LoopRunner runner;
  auto system_bus = BusConnection::open(BusKind::system, runner.loop());
  auto session_bus = BusConnection::open(BusKind::session, runner.loop());
  ASSERT_TRUE(system_bus && session_bus);
  ASSERT_TRUE(runner.run_until(
      [&] { return sd_bus_is_ready(system_bus->raw()) > 0 && sd_bus_is_ready(session_bus->raw()) > 0; }));

  const char* seconds = std::getenv("TUNEWELL_IDLE_SECONDS");
  // A value of 2 gives 2000 ms; when the variable is unset, 1000 ms is used.
  const std::uint32_t ms = seconds ? static_cast<std::uint32_t>(std::atoi(seconds)) * 1000u : 1000u;
  const std::uint64_t before = runner.loop().watch_wakeups();
  runner.run_quietly(ms);
  const std::uint64_t wakeups = runner.loop().watch_wakeups() - before - 1;  // less the timer's own
  // The count is recorded as a test property and printed, so runs can be compared.
  RecordProperty("idle_wakeups", static_cast<int>(wakeups));
  std::printf("idle wake-ups in %u ms with both buses: %llu\n", ms, static_cast<unsigned long long>(wakeups));
  EXPECT_EQ(wakeups, 0u);
}

}  // namespace
