#pragma once
// Switching the device's display off and on, for the power manager: a backlight device
// when the system has a writable one, else the window is blanked (see Display) until the
// next key or stylus press.
//
// Threads: the GUI thread.
#include <memory>
#include <string>

namespace platform {

class Display;

class DisplayPower {
 public:
  virtual ~DisplayPower() = default;
  // False when the display cannot be switched: set_power then does nothing and is_on
  // answers true.
  virtual bool supported() const = 0;
  virtual void set_power(bool on) = 0;
  virtual bool is_on() const = 0;
};

// The backlight under `backlight_root` (normally /sys/class/backlight) whose "bl_power"
// or "brightness" file can be written; null when there is none.
std::unique_ptr<DisplayPower> make_display_power_backlight(const std::string& backlight_root);
// Blanks the window of the display.
std::unique_ptr<DisplayPower> make_display_power_window(Display& display);
// The program's choice: the system backlight when there is a writable one, else the
// window. TUNEWELL_BACKLIGHT=0 keeps the backlight out of it.
std::unique_ptr<DisplayPower> make_display_power(Display& display);

}  // namespace platform
