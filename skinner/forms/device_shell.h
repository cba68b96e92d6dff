#pragma once
// The device's own parts of the screen around the forms: the top bar (height b) with the
// active form's caption and its OK or close button, and the bottom bar (height b) with
// the two soft keys. The forms never paint there; the DeviceScreen draws these over them.
//
// Threads: main thread only.
#include <string>
#include <string_view>

#include "skinner/graphics/bitmap.h"
#include "skinner/graphics/font.h"
#include "skinner/graphics/point.h"
#include "skinner/graphics/work_area.h"

namespace skinner {

class DeviceShell {
 public:
  DeviceShell(DeviceKind device, Point screen_size);

  int bar_height() const { return bar_; }
  PixelRect top_bar() const;
  PixelRect bottom_bar() const;
  // The OK or close button at the right end of the top bar; empty on a Smartphone, whose
  // soft keys do that job.
  PixelRect button() const;
  // The soft key under the point: 0 left, 1 right, -1 none.
  int soft_key_at(Point point) const;

  struct State {
    std::u16string caption;
    bool ok_button = false;
    bool button_pressed = false;
    std::u16string soft_keys[2];
  };
  // Draws the parts of both bars inside `area` onto the screen.
  void draw(Bitmap& screen, const PixelRect& area, const State& state) const;

 private:
  DeviceKind device_;
  Point screen_;
  int bar_;
  Font font_;
};

}  // namespace skinner
