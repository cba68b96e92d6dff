#pragma once
// Something drawn over everything on the device screen, the bars included, that takes
// all the input while it is shown: an open popup menu. The screen composes it last and
// hands it every pointer and key message (screen coordinates) instead of the windows.
//
// Threads: main thread only.
#include "platform/event_loop/message.h"
#include "skinner/graphics/bitmap.h"

namespace skinner {

class ScreenOverlay {
 public:
  virtual ~ScreenOverlay() = default;
  // The screen area it covers.
  virtual PixelRect bounds() const = 0;
  // Draws its part inside `area` onto the composed screen.
  virtual void draw(Bitmap& screen, const PixelRect& area) = 0;
  // A pointer message (msg::pointer_*, double_tap, hold, wheel) or a key message
  // (msg::key_down, key_up, character).
  virtual void on_input(const platform::Message& message) = 0;
};

}  // namespace skinner
