#pragma once
// Drives a real event loop in the D-Bus tests: a 20 ms pump timer lets the test look at
// its condition between waits, and a deadline ends a test that would otherwise hang.
#include <sys/wait.h>

#include <cstdio>
#include <functional>
#include <string>
#include <thread>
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
  // Runs a shell command on another thread (a bus client that waits for its reply) while
  // the loop serves; returns its exit status, with its output (and stderr) in `out`.
  int run_command(const std::string& command, std::string* out = nullptr) {
    int status = -1;
    std::string text;
    bool done = false;
    std::thread client([&] {
      FILE* pipe = popen((command + " 2>&1").c_str(), "r");
      if (pipe) {
        char buffer[512];
        while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, n);
        const int raw = pclose(pipe);
        status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
      }
      loop_->post(platform::Message{target_, platform::msg::user + 1, 0, 0});
    });
    auto previous = on_message;
    on_message = [&](const platform::Message& m) {
      if (m.id == platform::msg::user + 1) done = true;
    };
    platform::Message m;
    while (!done && loop_->get(m)) loop_->dispatch(m);
    on_message = previous;
    client.join();
    if (out) *out = text;
    return status;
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
