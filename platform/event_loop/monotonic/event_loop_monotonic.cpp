// The program's event loop: time is the system's monotonic clock and waits are real. Until
// a display installs its input source the loop sleeps on its own queue (a condition
// variable), so an idle program wakes up only for its own timers; from then on it sleeps
// in the display's wait for input (SDL's event queue, for the SDL display), which a post
// interrupts through the source's wake().
//
// The clock is CLOCK_MONOTONIC, the clock the queue's waits count in. SDL_GetTicks runs on
// CLOCK_MONOTONIC_RAW, which drifts against it: a wait for a timer would then end a little
// before the timer is due by SDL's clock and the thread would wake once more a millisecond
// later for many of the periods.
#include "platform/event_loop/event_loop.h"
#include "platform/system/system.h"

namespace platform {
namespace {

class EventLoopMonotonic final : public EventLoop {
 public:
  std::uint32_t now_ms() const override { return sys::tick_count_ms(); }
};

}  // namespace

std::unique_ptr<EventLoop> make_event_loop_monotonic() { return std::make_unique<EventLoopMonotonic>(); }

}  // namespace platform
