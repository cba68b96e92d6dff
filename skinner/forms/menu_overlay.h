#pragma once
// Shows a PopupMenu over everything on the device screen and runs the event loop until
// the menu closes: every pointer and key message goes to the menu meanwhile (F1 and F2
// close it, as the soft keys that open menus do), and the menu is composed again where it
// changed. The menu is dismissed when its window stops being the active one (a form
// opened by a timer, the window hidden), and the loop ends at once when the program
// quits (the quit stays queued for the loops outside).
//
// Threads: main thread only.
#include "skinner/forms/screen_overlay.h"

namespace skinner {

class DeviceScreen;
class FormWindow;
class PopupMenu;

class MenuOverlay final : public ScreenOverlay {
 public:
  MenuOverlay(DeviceScreen& screen, FormWindow& owner, PopupMenu& popup)
      : screen_(screen), owner_(owner), popup_(popup) {}

  // Returns when the menu is chosen or dismissed.
  void run();

  PixelRect bounds() const override;
  void draw(Bitmap& screen, const PixelRect& area) override;
  void on_input(const platform::Message& message) override;

 private:
  // Composes again what the menu covered before and covers now.
  void changed(const PixelRect& before);

  DeviceScreen& screen_;
  FormWindow& owner_;
  PopupMenu& popup_;
  PixelRect shown_;  // what the last draw covered
};

}  // namespace skinner
