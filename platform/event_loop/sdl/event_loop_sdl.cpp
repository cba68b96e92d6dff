// The program's event loop: SDL's millisecond clock, and SDL's event queue for input
// once a display installs its input source. Without a display the loop sleeps on its
// own queue, so an idle program wakes up only for its own timers.
#include <SDL.h>

#include "platform/event_loop/event_loop.h"

namespace platform {
namespace {

class EventLoopSdl final : public EventLoop {
 public:
  EventLoopSdl() { initialised_ = SDL_InitSubSystem(SDL_INIT_EVENTS | SDL_INIT_TIMER) == 0; }
  ~EventLoopSdl() override {
    if (initialised_) SDL_QuitSubSystem(SDL_INIT_EVENTS | SDL_INIT_TIMER);
  }
  std::uint32_t now_ms() const override { return SDL_GetTicks(); }

 private:
  bool initialised_ = false;
};

}  // namespace

std::unique_ptr<EventLoop> make_event_loop_sdl() { return std::make_unique<EventLoopSdl>(); }

}  // namespace platform
