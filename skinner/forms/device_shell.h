#pragma once
// The device's own parts of the screen around the forms: the top bar (height b) with the
// active form's caption and its OK or close button, and the bottom bar (height b) with
// what the form's menu puts there: the two soft keys, or a toolbar of buttons. The forms
// never paint there; the DeviceScreen draws these over them.
//
// Threads: main thread only.
#include <string>
#include <string_view>
#include <vector>

#include "skinner/graphics/bitmap.h"
#include "skinner/graphics/font.h"
#include "skinner/graphics/point.h"
#include "skinner/graphics/work_area.h"
#include "skinner/menus/menu_bar.h"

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
  // The rectangle of each button of the bottom bar, in its order: the two halves for soft
  // keys, one button after the other for a toolbar (those beyond the screen's edge are
  // empty).
  std::vector<PixelRect> bar_buttons(const MenuBar& bar) const;
  // The bottom-bar button under the point; -1 for none. Soft keys are found whether they
  // show anything or not.
  int bar_button_at(Point point, const MenuBar& bar) const;

  struct State {
    std::u16string caption;
    bool ok_button = false;
    bool button_pressed = false;
    MenuBar bar;
    // The bar button held down by the stylus; -1 for none.
    int bar_pressed = -1;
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
