// The program's event loop: SDL's event queue for input once a display installs its
// input source. Without a display the loop sleeps on its own queue, so an idle program
// wakes up only for its own timers.
//
// The clock is the system's monotonic one (CLOCK_MONOTONIC), the clock the queue's
// waits count in. SDL_GetTicks runs on CLOCK_MONOTONIC_RAW, which drifts against it: a
// wait for a timer would then end a little before the timer is due by SDL's clock and
// the thread would wake once more a millisecond later for many of the periods.
#include <SDL.h>

#include "platform/event_loop/event_loop.h"
#include "platform/system/system.h"

namespace platform {
namespace {

class EventLoopSdl final : public EventLoop {
 public:
  EventLoopSdl() { initialised_ = SDL_InitSubSystem(SDL_INIT_EVENTS | SDL_INIT_TIMER) == 0; }
  ~EventLoopSdl() override {
    if (initialised_) SDL_QuitSubSystem(SDL_INIT_EVENTS | SDL_INIT_TIMER);
  }
  std::uint32_t now_ms() const override { return sys::tick_count_ms(); }

 private:
  bool initialised_ = false;
};

}  // namespace

std::unique_ptr<EventLoop> make_event_loop_sdl() { return std::make_unique<EventLoopSdl>(); }

}  // namespace platform
