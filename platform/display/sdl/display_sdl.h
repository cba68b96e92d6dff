#pragma once
// The device's screen as a real SDL window (see display.h). The window shows SDL's window
// surface, written by the system's own framebuffer path (no GPU renderer), so an idle
// window costs nothing and reading the window back gives exactly what was presented.
//
// The push_* calls put genuine SDL events into SDL's queue, as the window system would;
// tests and benchmarks drive the real input path with them.
//
// Threads: the GUI thread, except wake() (any thread).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/display/display.h"

namespace platform {

class DisplaySdl : public Display {
 public:
  static std::unique_ptr<DisplaySdl> open(int width, int height, bool fullscreen, std::string_view title_utf8,
                                          std::string* error);
  ~DisplaySdl() override;

  // The X11 window id when SDL runs on X11, else 0.
  virtual std::uint64_t x11_window() const = 0;

  // Events as SDL would queue them. Key names are SDL's ("Down", "Return", "A", "F1");
  // buttons 1 left, 3 right; `clicks` 2 for the second press of a double click. A
  // modifier key (Shift, Ctrl, Alt) counts as held from its down to its up, as a real
  // one does.
  virtual bool push_key(std::string_view key_name, bool down) = 0;
  virtual void push_text(std::string_view utf8) = 0;
  virtual void push_mouse_button(int x, int y, int button, bool down, int clicks = 1) = 0;
  virtual void push_mouse_motion(int x, int y) = 0;
  virtual void push_wheel(int x, int y, int steps) = 0;

  // Counts of the GUI thread's returns from its waits for input (with and without an
  // event for the program), for the idle measurements.
  virtual std::uint64_t wakeups() const = 0;

 protected:
  DisplaySdl() = default;
};

}  // namespace platform
