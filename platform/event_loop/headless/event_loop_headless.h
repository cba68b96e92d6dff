#pragma once
// An event loop on a virtual clock, for tests: time moves only when the test says so, or
// when the loop would otherwise wait for a timer (it then jumps straight to it). Watches
// (bus connections) are real: get() waits for them for real only when no timer is due;
// serve_watches waits for them without moving the clock.
#include <atomic>

#include "platform/event_loop/event_loop.h"

namespace platform {

class EventLoopHeadless final : public EventLoop {
 public:
  explicit EventLoopHeadless(std::uint32_t start_ms = 1000) : clock_(start_ms) {}

  std::uint32_t now_ms() const override { return clock_.load(); }
  void advance(std::uint32_t ms) { clock_ += ms; }

  // Dispatches every message that is ready now (posted ones and due timers) until none
  // is left, without moving the clock. Returns how many were dispatched.
  int run_until_idle();
  // Moves the clock forward by ms in steps that stop at each due timer, dispatching
  // everything that becomes ready on the way.
  int run_for(std::uint32_t ms);

 protected:
  // Waiting for a timer jumps the clock; waiting for a post waits for real.
  void wait_for_work(int timeout_ms) override;
  // With a timer due, the watches get a look without waiting before the clock jumps to
  // it; without one, the wait for them (and for posts) is real.
  bool wait_with_watches(int timeout_ms, Message& out) override;

 private:
  std::atomic<std::uint32_t> clock_;
};

}  // namespace platform
