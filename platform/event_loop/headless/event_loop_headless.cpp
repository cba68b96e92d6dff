/*
 * Drives the virtual clock: it dispatches whatever is ready, steps time to each due timer, and
 * turns the base loop's timed waits into clock jumps while waits with no deadline stay real.
 */
#include "platform/event_loop/headless/event_loop_headless.h"

#include <algorithm>

namespace platform {

int EventLoopHeadless::run_until_idle() {
  int count = 0;
  Message m;
  while (peek(m)) {
    dispatch(m);
    ++count;
  }
  return count;
}

int EventLoopHeadless::run_for(std::uint32_t ms) {
  const std::uint32_t end = now_ms() + ms;
  int count = run_until_idle();
  for (;;) {
    std::int32_t left = static_cast<std::int32_t>(end - now_ms());
    if (left <= 0) break;
    int next = ms_to_next_timer();
    // The step is at least 1 ms, so the clock always moves; with left 50, next 20 steps 20, and
    // next -1 steps 50.
    std::uint32_t step = (next < 0 || next > left) ? static_cast<std::uint32_t>(left)
                                                   : static_cast<std::uint32_t>(std::max(next, 1));
    advance(step);
    count += run_until_idle();
  }
  return count;
}

void EventLoopHeadless::wait_for_work(int timeout_ms) {
  if (timeout_ms >= 0) {
    advance(static_cast<std::uint32_t>(timeout_ms));
    return;
  }
  EventLoop::wait_for_work(timeout_ms);
}

bool EventLoopHeadless::wait_with_watches(int timeout_ms, Message&) {
  if (timeout_ms < 0) {
    poll_watches(-1);
    return false;
  }
  // When a watch was ready the clock stays put, so get looks again before the timer is reached.
  if (!poll_watches(0)) advance(static_cast<std::uint32_t>(timeout_ms));
  return false;
}

}  // namespace platform
