#pragma once
// Drives a real event loop in the D-Bus tests: a 20 ms pump timer lets the test look at
// its condition between waits, and a deadline ends a test that would otherwise hang.
#include <functional>
#include <memory>

#include "platform/event_loop/event_loop.h"

namespace test {

class LoopRunner : public platform::MessageHandler {
 public:
  LoopRunner() : loop_(platform::make_event_loop_monotonic()), target_(loop_->add_target(this)) {}
  ~LoopRunner() override { loop_->remove_target(target_); }
  platform::EventLoop& loop() { return *loop_; }
  platform::TargetId target() const { return target_; }

  // Runs the loop until `done` holds or max_ms passed; returns whether it held.
  bool run_until(const std::function<bool()>& done, std::uint32_t max_ms = 10000) {
    const std::uint32_t start = loop_->now_ms();
    loop_->set_timer(target_, 1, 20);
    bool held = done();
    platform::Message m;
    while (!held && loop_->now_ms() - start < max_ms && loop_->get(m)) {
      loop_->dispatch(m);
      held = done();
    }
    loop_->kill_timer(target_, 1);
    return held;
  }
  // Runs the loop for ms without a pump: only the loop's own wake-ups happen.
  void run_quietly(std::uint32_t ms) {
    loop_->set_timer(target_, 2, ms);
    platform::Message m;
    while (loop_->get(m)) {
      loop_->dispatch(m);
      if (m.target == target_ && m.id == platform::msg::timer && m.wparam == 2) break;
    }
    loop_->kill_timer(target_, 2);
  }
  void handle_message(const platform::Message& m) override {
    if (on_message) on_message(m);
  }
  std::function<void(const platform::Message&)> on_message;

 private:
  std::unique_ptr<platform::EventLoop> loop_;
  platform::TargetId target_;
};

inline std::string dbus_fixture(const std::string& name) {
  return std::string(TUNEWELL_SOURCE_DIR) + "/tests/fixtures/dbus/" + name;
}

}  // namespace test
