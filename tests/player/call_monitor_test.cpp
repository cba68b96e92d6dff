// The call monitor between a scripted call source and its listener: events reported on
// other threads reach the listener on the event loop's thread, later events before the
// listener has heard replace earlier ones, long texts are cut, and a monitor destroyed
// with an event pending stops its source and calls nobody.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/call_source/call_source.h"
#include "platform/call_source/scripted/call_source_scripted.h"
#include "player/call_monitor.h"
#include "tests/support/headless_application.h"

namespace call_monitor_test {

using platform::CallDirection;
using platform::CallInfo;

struct Heard {
  std::string what;
  std::u16string name, number;
  std::int32_t direction;
  std::thread::id thread;
};

class Recorder final : public player::CallMonitor::Listener {
 public:
  void on_call_start(std::u16string_view name, std::u16string_view number, std::int32_t direction) override {
    heard.push_back({"start", std::u16string(name), std::u16string(number), direction, std::this_thread::get_id()});
  }
  void on_call_stop(std::u16string_view name, std::u16string_view number, std::int32_t direction) override {
    heard.push_back({"stop", std::u16string(name), std::u16string(number), direction, std::this_thread::get_id()});
  }
  std::vector<Heard> heard;
};

class CallMonitor : public ::testing::Test {
 protected:
  CallMonitor() {
    auto scripted = std::make_unique<platform::CallSourceScripted>();
    source = scripted.get();
    monitor = std::make_unique<player::CallMonitor>(listener, std::move(scripted));
  }
  // Reports from a thread of its own, as a telephony service does.
  void from_thread(bool connect, const CallInfo& call) {
    std::thread([&] { EXPECT_TRUE(connect ? source->connect(call) : source->disconnect(call)); }).join();
  }

  test::HeadlessApplication app;
  Recorder listener;
  platform::CallSourceScripted* source = nullptr;
  std::unique_ptr<player::CallMonitor> monitor;
};

TEST_F(CallMonitor, EventsFromAnotherThreadReachTheListenerOnTheLoopsThread) {
  EXPECT_TRUE(source->started());
  from_thread(true, {"Ann", "+3725551234", CallDirection::incoming});
  EXPECT_TRUE(listener.heard.empty()) << "nothing before the loop runs";
  app.loop().run_until_idle();
  from_thread(false, {"Ann", "+3725551234", CallDirection::incoming});
  from_thread(true, {"", "112", CallDirection::outgoing});
  app.loop().run_until_idle();

  ASSERT_EQ(listener.heard.size(), 2u);
  EXPECT_EQ(listener.heard[0].what, "start");
  EXPECT_EQ(listener.heard[0].name, u"Ann");
  EXPECT_EQ(listener.heard[0].number, u"+3725551234");
  EXPECT_EQ(listener.heard[0].direction, 1);
  EXPECT_EQ(listener.heard[0].thread, std::this_thread::get_id());
  // The stop and the next start came before the listener heard: the later one wins.
  EXPECT_EQ(listener.heard[1].what, "start");
  EXPECT_EQ(listener.heard[1].number, u"112");
  EXPECT_EQ(listener.heard[1].direction, 2);
  EXPECT_EQ(source->starts(), 1) << "the source runs on; it is not restarted for each event";

  // And the monitor keeps listening.
  from_thread(false, {"", "112", CallDirection::outgoing});
  app.loop().run_until_idle();
  ASSERT_EQ(listener.heard.size(), 3u);
  EXPECT_EQ(listener.heard[2].what, "stop");
}

TEST_F(CallMonitor, HostileTextsAreCutAndNeverSplitACharacter) {
  const std::string long_name(1000, 'n');
  // 254 letters, then a character outside the basic plane: its pair would straddle the cut.
  const std::string straddling = std::string(254, 'x') + "\xF0\x9F\x93\x9E" + "tail";
  from_thread(true, {long_name, straddling + "\xFF\xFE", CallDirection::incoming});
  app.loop().run_until_idle();
  ASSERT_EQ(listener.heard.size(), 1u);
  EXPECT_EQ(listener.heard[0].name, std::u16string(255, u'n'));
  EXPECT_EQ(listener.heard[0].number, std::u16string(254, u'x'));
}

TEST_F(CallMonitor, DestroyedWithAnEventPendingItStopsItsSourceAndCallsNobody) {
  from_thread(true, {"Ann", "1", CallDirection::incoming});
  monitor.reset();
  app.loop().run_until_idle();
  EXPECT_TRUE(listener.heard.empty());
}

}  // namespace
