// The call sources: the scripted one reports only while started, and a backend this
// build does not have gives one that watches nothing, with a warning.
#include <gtest/gtest.h>

#include <string>

#include "platform/call_source/call_source.h"
#include "platform/call_source/scripted/call_source_scripted.h"

namespace {

struct Counter final : platform::CallSink {
  void on_call_connected(const platform::CallInfo& call) override { heard += "+" + call.number; }
  void on_call_disconnected(const platform::CallInfo& call) override { heard += "-" + call.number; }
  std::string heard;
};

TEST(CallSource, TheScriptedSourceReportsOnlyWhileStarted) {
  platform::CallSourceScripted source;
  Counter sink;
  EXPECT_FALSE(source.connect({"", "1", platform::CallDirection::incoming}));
  source.start(sink);
  EXPECT_TRUE(source.connect({"", "2", platform::CallDirection::incoming}));
  EXPECT_TRUE(source.disconnect({"", "2", platform::CallDirection::incoming}));
  source.stop();
  EXPECT_FALSE(source.disconnect({"", "3", platform::CallDirection::outgoing}));
  EXPECT_EQ(sink.heard, "+2-2");
  EXPECT_EQ(source.starts(), 1);
}

TEST(CallSource, UnknownBackendsWatchNothingWithAWarning) {
  for (const char* choice : {"", "none", "carrier-pigeon"}) {
    SCOPED_TRACE(choice);
    std::string warning;
    auto source = platform::make_call_source(choice, &warning);
    ASSERT_NE(source, nullptr);
    Counter sink;
    source->start(sink);
    source->stop();
    EXPECT_EQ(warning.empty(), std::string(choice) != "carrier-pigeon");
  }
}

}  // namespace
