// The call sources: the scripted one reports only while started; the factory's choices;
// and the telephony services on a private system bus (python-dbusmock's oFono template,
// a ModemManager built on the generic mock): which state changes are calls, and what a
// hostile or vanishing service cannot do.
#include <gtest/gtest.h>
#include <systemd/sd-bus.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/call_source/call_source.h"
#include "platform/call_source/call_table.h"
#include "platform/call_source/modemmanager/call_source_modemmanager.h"
#include "platform/call_source/ofono/call_source_ofono.h"
#include "platform/call_source/scripted/call_source_scripted.h"
#include "platform/dbus/bus_connection.h"
#include "tests/platform/dbus_test_loop.h"
#include "tests/support/private_bus.h"

namespace call_source_test {

using platform::BusConnection;
using platform::BusKind;

// "+in:NUMBER" for a connected call, "-out:NUMBER" for a disconnected one, and so on.
struct Counter final : platform::CallSink {
  // Each report becomes one string appended to heard in arrival order, so a test can compare a
  // whole sequence with one EXPECT_EQ: '+' for a connect, '-' for a disconnect.
  void on_call_connected(const platform::CallInfo& call) override { heard.push_back("+" + describe(call)); }
  void on_call_disconnected(const platform::CallInfo& call) override { heard.push_back("-" + describe(call)); }
  static std::string describe(const platform::CallInfo& call) {
    // Any direction other than incoming or outgoing is written '?'. The CallTable reports below
    // come out this way, for example "+?:b".
    const char* direction = call.direction == platform::CallDirection::incoming   ? "in"
                            : call.direction == platform::CallDirection::outgoing ? "out"
                                                                                  : "?";
    return std::string(direction) + ":" + call.number;
  }
  // Filled only by the two callbacks. Tests clear it between steps so that each check sees only
  // the reports made since.
  std::vector<std::string> heard;
};

// Reports reach the sink only between start and stop. Of the three numbers only "2" is heard, once
// connected and once disconnected.
TEST(CallSource, TheScriptedSourceReportsOnlyWhileStarted) {
  platform::CallSourceScripted source;
  Counter sink;
  // Before start there is no sink, so connect refuses and returns false, and "1" is never
  // reported.
  EXPECT_FALSE(source.connect({"", "1", platform::CallDirection::incoming}));
  source.start(sink);
  EXPECT_TRUE(source.connect({"", "2", platform::CallDirection::incoming}));
  EXPECT_TRUE(source.disconnect({"", "2", platform::CallDirection::incoming}));
  source.stop();
  // After stop the source refuses again, so "3" is neither accepted nor heard.
  EXPECT_FALSE(source.disconnect({"", "3", platform::CallDirection::outgoing}));
  EXPECT_EQ(sink.heard, (std::vector<std::string>{"+in:2", "-in:2"}));
  EXPECT_EQ(source.starts(), 1);
}

// With a null bus no service can be watched, but every choice still yields a source that starts
// and stops. Only a choice that named something (a service, or an unknown name) fills the warning.
TEST(CallSource, ChoicesWithoutABusWatchNothingAndWarnOnlyWhenAServiceWasNamed) {
  const struct {
    const char* choice;
    bool warns;
  } cases[] = {{"", false},          {"auto", false},  {"none", false},
               {"modemmanager", true}, {"ofono", true}, {"carrier-pigeon", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.choice);
    std::string warning;
    auto source = platform::make_call_source(c.choice, nullptr, &warning);
    ASSERT_NE(source, nullptr);
    Counter sink;
    source->start(sink);
    source->stop();
    // The warning is streamed so a failing case prints what was said.
    EXPECT_EQ(!warning.empty(), c.warns) << warning;
  }
}

// The table reports a connect when a call first turns active and a disconnect only for a call that
// was reported connected, whether it ends, its group is removed, or everything is removed.
TEST(CallTable, OnlyCallsThatWereActiveAreReportedAsEnded) {
  platform::CallTable table;
  Counter sink;
  table.set_sink(&sink);
  using Phase = platform::CallTable::Phase;
  // The first add of a path succeeds. A second add of the same path returns false, so one call is
  // never followed twice.
  ASSERT_TRUE(table.add("/a", "m1"));
  EXPECT_FALSE(table.add("/a", "m1")) << "a call is followed once";
  // A 5000-character number is kept cut to max_text_bytes. The check below expects the report's
  // length to be the three bytes of "+?:" plus that limit.
  table.set_number("/a", std::string(5000, '7'));
  table.set_phase("/a", Phase::active);
  table.set_phase("/a", Phase::active);
  table.set_phase("/a", Phase::other);  // held: still on the call
  table.set_phase("/a", Phase::ended);
  table.set_phase("/a", Phase::ended);
  // Two reports in all: the repeated active is not reported again, "other" does not end the call,
  // and the repeated ended is not reported twice.
  ASSERT_EQ(sink.heard.size(), 2u);
  EXPECT_EQ(sink.heard[0].size(), std::string("+?:").size() + platform::CallTable::max_text_bytes);

  sink.heard.clear();
  table.add("/b", "m1");
  table.add("/c", "m2");
  table.add("/d", "m2");
  table.set_number("/b", "b");
  table.set_number("/c", "c");
  table.set_phase("/b", Phase::active);
  table.set_phase("/c", Phase::active);
  // Removing group m2 ends /c, which was active, and says nothing of /d. The following remove_all
  // then ends /b.
  table.remove_group("m2");  // its modem went: /c was active, /d never was
  table.remove_all();        // the service went
  EXPECT_EQ(sink.heard, (std::vector<std::string>{"+?:b", "+?:c", "-?:c", "-?:b"}));

  // While a call's properties are being read, the signals before the reading are stale.
  table.add("/r", "m3", true);
  // /r was added with the third argument true, so this phase change comes before read and is
  // ignored: the count stays at 4.
  table.set_phase("/r", Phase::active);
  EXPECT_EQ(sink.heard.size(), 4u);
  // Once read is called, the next active counts and brings the total to 5.
  table.read("/r");
  table.set_phase("/r", Phase::active);
  EXPECT_EQ(sink.heard.size(), 5u);

  // This loop adds a hundred more calls. Activating the last one is not reported, which shows it
  // was refused for lying beyond the limit on followed calls.
  for (int i = 0; i < 100; ++i) table.add("/many/" + std::to_string(i), "m");
  table.set_phase("/many/99", Phase::active);
  EXPECT_EQ(sink.heard.size(), 5u) << "no more than max_calls are followed";
}

// A private system bus, a mock telephony service on it, and a source watching it.
class PhoneBus : public ::testing::Test {
 protected:
  // Skips, rather than fails, when the private daemon or python3-dbusmock is missing. The
  // connection is tied to runner_'s loop, so its traffic is handled only while runner_ runs that
  // loop.
  void SetUp() override {
    if (!daemon_.running()) GTEST_SKIP() << "dbus-daemon did not start";
    if (test::run_python("-c", "'import dbusmock'") != 0) GTEST_SKIP() << "no python3-dbusmock";
    bus_ = BusConnection::open(BusKind::system, runner_.loop());
    ASSERT_TRUE(bus_);
  }
  // Stops the source while the bus and sink_ still exist.
  void TearDown() override {
    if (source_) source_->stop();
  }
  // kind_ chooses the closing commands that heard_after appends. The result is whether the mock
  // process started.
  bool serve(const std::string& kind) {
    kind_ = kind;
    return mock_.start({"/usr/bin/python3", test::dbus_fixture("mock_phone.py"), "serve", kind});
  }
  void watch(std::unique_ptr<platform::CallSource> source) {
    source_ = std::move(source);
    source_->start(sink_);
  }
  // Sends the commands to the mock while the loop serves the bus.
  void send(const std::vector<std::string>& commands) {
    // Builds one shell command that runs the mock's "run" mode with every command as an argument.
    std::string line = "/usr/bin/python3 " + test::dbus_fixture("mock_phone.py") + " run";
    const char* unique = nullptr;
    // When the bus gives this connection's unique name, it is passed to the mock after --sync.
    if (sd_bus_get_unique_name(bus_->raw(), &unique) >= 0 && unique) line += std::string(" --sync ") + unique;
    // Each command is single-quoted so that its spaces stay inside one argument.
    for (const std::string& c : commands) line += " '" + c + "'";
    std::string out;
    // run_command keeps dispatching the loop while the mock's client runs, so the source handles
    // the bus traffic as it comes. A nonzero exit fails the test and shows the output.
    ASSERT_EQ(runner_.run_command(line, &out), 0) << out;
  }
  // Sends the commands, then a call that connects and ends; returns what was heard
  // before that call's report (everything sent before it has been seen by then).
  std::vector<std::string> heard_after(const std::vector<std::string>& commands) {
    sink_.heard.clear();
    std::vector<std::string> all = commands;
    // The closing call has the number "end" and is heard as "+in:end" then "-in:end". Hearing it
    // marks the point where everything sent earlier has been handled.
    if (kind_ == "ofono") {
      all.insert(all.end(), {"ofono-call 99 incoming end", "ofono-state 99 active", "ofono-remove 99"});
    } else {
      all.insert(all.end(), {"mm-call 99 4 1 end", "mm-delete 99"});
    }
    send(all);
    // Waits up to 20 s for the last report to be "-in:end".
    const bool ended = runner_.run_until([&] { return !sink_.heard.empty() && sink_.heard.back() == "-in:end"; }, 20000);
    EXPECT_TRUE(ended) << "the closing call was not heard";
    std::vector<std::string> before = sink_.heard;
    // Drops the closing pair. For example, {"+in:+100","-in:+100","+in:end","-in:end"} returns the
    // first two. If the closing call was not heard, everything is returned, so the scenario's
    // check fails too.
    if (ended) before.resize(before.size() - 2);
    return before;
  }

  // Declared first, so the private daemon is destroyed after the connection, the mock and the
  // source.
  test::PrivateBus daemon_{test::PrivateBus::Kind::system};
  test::LoopRunner runner_;
  std::unique_ptr<BusConnection> bus_;
  test::ChildProcess mock_;
  std::string kind_;
  Counter sink_;
  std::unique_ptr<platform::CallSource> source_;
};

// One case: its commands and exactly the reports expected before the closing call.
struct Scenario {
  const char* name;
  std::vector<std::string> commands;
  std::vector<std::string> heard;
};

TEST_F(PhoneBus, ModemManagerCallsAreConnectedWhenActiveAndDisconnectedWhenTheyEnd) {
  ASSERT_TRUE(serve("modemmanager"));
  // The mock's modem exists before the source starts watching.
  send({"mm-modem"});
  watch(std::make_unique<platform::CallSourceModemManager>(*bus_));
  // 5000 digits. The expected reports keep only the first 1024 characters.
  const std::string absurd(5000, '5');
  const Scenario scenarios[] = {
      {"answered and hung up", {"mm-call 1 3 1 +100", "mm-state 1 3 4", "mm-state 1 4 7", "mm-delete 1"},
       {"+in:+100", "-in:+100"}},
      {"never answered", {"mm-call 2 3 1 +200", "mm-state 2 3 7", "mm-delete 2"}, {}},
      {"outgoing, deleted while active", {"mm-call 3 1 2 +300", "mm-state 3 1 4", "mm-delete 3"},
       {"+out:+300", "-out:+300"}},
      {"held, then terminated", {"mm-call 4 4 1 +400", "mm-state 4 4 5", "mm-state 4 5 7", "mm-delete 4"},
       {"+in:+400", "-in:+400"}},
      {"unknown states", {"mm-call 5 3 1 +500", "mm-state 5 3 99", "mm-state 5 99 -3", "mm-delete 5"}, {}},
      {"properties of the wrong types", {"mm-typed 6", "mm-delete 6"}, {}},
      {"a sender that is not the service", {"mm-call 7 3 1 +700", "mm-spoof 7 3 4", "mm-delete 7"}, {}},
      {"a hang-up by a sender that is not the service",
       {"mm-call 8 4 1 +800", "mm-spoof 8 4 7", "mm-state 8 4 5", "mm-delete 8"},
       {"+in:+800", "-in:+800"}},
      {"an absurd number", {"mm-call 9 4 1 " + absurd, "mm-delete 9"},
       {"+in:" + absurd.substr(0, 1024), "-in:" + absurd.substr(0, 1024)}},
      {"thousands of signals about no call", {"burst 3000"}, {}},
      {"the modem goes mid-call", {"mm-call 10 4 2 +1000", "mm-modem-gone"}, {"+out:+1000", "-out:+1000"}},
  };
  // Each scenario is judged by what precedes the closing call. A scenario expecting nothing still
  // shows that the source survived it, because the closing call is then heard.
  for (const Scenario& s : scenarios) {
    SCOPED_TRACE(s.name);
    EXPECT_EQ(heard_after(s.commands), s.heard);
  }
}

TEST_F(PhoneBus, OfonoCallsAreConnectedWhenActiveAndDisconnectedWhenTheyEnd) {
  // Unlike the ModemManager test, no modem command is sent before watching.
  ASSERT_TRUE(serve("ofono"));
  watch(std::make_unique<platform::CallSourceOfono>(*bus_));
  const Scenario scenarios[] = {
      {"answered and hung up",
       {"ofono-call 1 incoming +100", "ofono-state 1 active", "ofono-state 1 disconnected", "ofono-remove 1"},
       {"+in:+100", "-in:+100"}},
      {"never answered", {"ofono-call 2 incoming +200", "ofono-state 2 disconnected", "ofono-remove 2"}, {}},
      {"dialed with the template's own Dial, then hung up",
       {"ofono-dial +300", "ofono-state 01 alerting", "ofono-state 01 active", "ofono-state 01 disconnected",
        "ofono-hangup 01"},
       {"+out:+300", "-out:+300"}},
      {"waiting, held, then disconnected",
       {"ofono-call 4 waiting +400", "ofono-state 4 active", "ofono-state 4 held", "ofono-state 4 disconnected",
        "ofono-remove 4"},
       {"+in:+400", "-in:+400"}},
      {"an unknown state", {"ofono-call 5 incoming +500", "ofono-state 5 exploded", "ofono-remove 5"}, {}},
      {"a state of the wrong type", {"ofono-call 6 incoming +600", "ofono-typed 6", "ofono-remove 6"}, {}},
      {"a sender that is not the service", {"ofono-call 7 incoming +700", "ofono-spoof 7 active", "ofono-remove 7"},
       {}},
      {"thousands of signals about no call", {"burst 3000"}, {}},
  };
  for (const Scenario& s : scenarios) {
    SCOPED_TRACE(s.name);
    EXPECT_EQ(heard_after(s.commands), s.heard);
  }
}

// The service stops in the middle of a call: the call has ended. When it comes back it
// is read afresh, and a call it already has is heard.
TEST_F(PhoneBus, AServiceThatGoesEndsItsCallsAndOneThatReturnsIsReadAfresh) {
  ASSERT_TRUE(serve("modemmanager"));
  send({"mm-modem"});
  // With a bus, "auto" picks a source, and the call below is heard from the ModemManager mock
  // served here.
  watch(platform::make_call_source("auto", bus_.get()));
  send({"mm-call 1 4 1 +100"});
  ASSERT_TRUE(runner_.run_until([&] { return sink_.heard.size() == 1; }, 20000));
  // Stopping the mock while the call is active must produce the disconnect, the second report.
  mock_.stop();
  ASSERT_TRUE(runner_.run_until([&] { return sink_.heard.size() == 2; }, 20000));
  EXPECT_EQ(sink_.heard, (std::vector<std::string>{"+in:+100", "-in:+100"}));

  // Back: watched again.
  sink_.heard.clear();
  ASSERT_TRUE(serve("modemmanager"));
  // The restarted service has a call before any signal is heard about it. Being heard means the
  // source read the returned service's state.
  send({"mm-modem", "mm-call 2 4 2 +200"});
  ASSERT_TRUE(runner_.run_until([&] { return sink_.heard.size() == 1; }, 20000));
  EXPECT_EQ(sink_.heard, (std::vector<std::string>{"+out:+200"}));
  // A source started while a call is in progress finds it in its first reading.
  source_->stop();
  sink_.heard.clear();
  // Restarting the same source after stop reports the call already in progress once, found in its
  // first reading.
  source_->start(sink_);
  ASSERT_TRUE(runner_.run_until([&] { return sink_.heard.size() == 1; }, 20000));
  EXPECT_EQ(sink_.heard, (std::vector<std::string>{"+out:+200"}));
  // The change of state ends the call, so only its disconnect precedes the closing call.
  EXPECT_EQ(heard_after({"mm-state 2 4 7"}), (std::vector<std::string>{"-out:+200"}));
}

}  // namespace
