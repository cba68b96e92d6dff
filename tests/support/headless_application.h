#pragma once
// An os::Application on the headless event loop, for tests of active objects, timers and
// everything built on them: the clock is virtual and moves only when the test says so.
// The registry and the log see a private, empty configuration folder and the log is off,
// so the user's own settings are never touched.
#include <memory>
#include <string>

#include "foundation/application.h"
#include "platform/event_loop/headless/event_loop_headless.h"
#include "tests/support/test_support.h"

namespace test {

class HeadlessApplication {
 public:
  explicit HeadlessApplication(std::u16string_view name = u"Tunewell")
      : loop_(new platform::EventLoopHeadless()),
        app_(nullptr, name, std::unique_ptr<platform::EventLoop>(loop_)) {}

  platform::EventLoopHeadless& loop() { return *loop_; }
  os::Application& app() { return app_; }
  const TempDir& config() const { return config_; }

 private:
  TempDir config_;
  ScopedEnv config_env_{"XDG_CONFIG_HOME", config_.path()};
  ScopedEnv log_env_{"TUNEWELL_LOG", std::nullopt};
  platform::EventLoopHeadless* loop_;  // owned by app_
  os::Application app_;
};

}  // namespace test
