#pragma once
// The device's one screen and the form windows on it.
//
// Forms map onto the display like this: every form has a FormWindow, a rectangle of the
// screen; the windows are stacked (a window shown or brought to the front goes on top,
// and windows owned by it stay above it). The screen is composed bottom to top from the
// pixels each visible window shows, so the innermost running form is on top and the
// forms below show where it does not cover them; the device shell's two bars are drawn
// over everything. The active window is the topmost visible, enabled one: it receives
// the keys and its caption is the top bar's. The stylus goes to the window holding the
// pointer capture, else to the topmost visible window under it (nothing when that one is
// disabled, as under a modal form). The composed screen goes to the platform display,
// which shows it in its one window.
//
// Painting: an invalidated window asks for a paint; the screen posts itself one paint
// message, and when it arrives every window with an update region paints and the changed
// area is composed and presented once.
//
// The bottom bar shows the active window's menu bar (menu_bar.h); a tap on one of its
// buttons posts msg::soft_key with the button's index to the active window (0 and 1 for
// the soft keys, the position for a toolbar button). An overlay (an open popup menu) is
// drawn over everything and takes all the input while it is shown.
//
// Threads: main thread only.
#include <memory>
#include <string>
#include <vector>

#include "platform/display/display.h"
#include "platform/display_power/display_power.h"
#include "platform/event_loop/event_loop.h"
#include "skinner/graphics/bitmap.h"
#include "skinner/graphics/cursor.h"
#include "skinner/forms/device_shell.h"
#include "skinner/graphics/point.h"
#include "skinner/graphics/work_area.h"

namespace skinner {

class FormWindow;
class ScreenOverlay;

class DeviceScreen final : platform::MessageHandler {
 public:
  // Takes the display's input and becomes the current screen. Without `power`, the
  // display is switched off by blanking its window.
  DeviceScreen(platform::EventLoop& loop, std::unique_ptr<platform::Display> display, DeviceKind device,
               std::unique_ptr<platform::DisplayPower> power = nullptr);
  ~DeviceScreen() override;
  DeviceScreen(const DeviceScreen&) = delete;
  DeviceScreen& operator=(const DeviceScreen&) = delete;

  // The screen forms are made on; null when there is none.
  static DeviceScreen* current();
  // The program's screen: an SDL window of the configured size and device kind
  // (work_area.h), or of the display's own size when "Fullscreen" (TUNEWELL_FULLSCREEN)
  // is set, switched off through the backlight or by blanking. Null, with the reason in
  // `error`, when there is no display. Load the skin for its size().
  static std::unique_ptr<DeviceScreen> open_program_screen(platform::EventLoop& loop, std::string* error = nullptr);

  platform::EventLoop& loop() const { return *loop_; }
  platform::Display& display() const { return *display_; }
  platform::DisplayPower& power() const { return *power_; }
  DeviceKind device() const { return device_; }
  // The system's major version: the registry value "OS_Version" (TUNEWELL_OS_VERSION),
  // read when the screen is made; 5 when it is missing or not above 0. A Pocket PC of
  // version 4 or earlier shows its menus as a toolbar.
  int os_version() const { return os_version_; }
  Point size() const { return size_; }
  WorkArea work_area() const { return skinner::work_area(device_, size_); }
  const DeviceShell& shell() const { return shell_; }
  // The composed screen, as last presented; while blanked, as it was when the blank began
  // (nothing is drawn until the blank ends).
  const Bitmap& pixels() const { return pixels_; }

  // Bottom first.
  const std::vector<FormWindow*>& windows() const { return windows_; }
  FormWindow* active_window() const { return active_; }
  // Active, and the display has the desktop's keyboard focus.
  bool is_foreground(const FormWindow& window) const;
  // Raises the window, with the windows it owns above it, and activates it when it is
  // the topmost enabled one. The screen is composed again only where the raised windows
  // are.
  void bring_to_front(FormWindow& window);
  // Null releases. The window losing the capture receives msg::capture_changed with the
  // new holder's target (0 for none) in lparam.
  void set_capture(FormWindow* window);
  FormWindow* capture() const { return capture_; }
  void set_cursor(Cursor cursor);
  Cursor cursor() const { return cursor_; }

  // The rectangle of a button of the active window's bottom bar; empty for none.
  PixelRect bar_button(int index) const;

  // Shows the overlay over everything (null removes it); one at a time.
  void set_overlay(ScreenOverlay* overlay);
  ScreenOverlay* overlay() const { return overlay_; }
  // Composes the area again (the overlay changed there).
  void overlay_changed(const PixelRect& area) { compose(area); }

  // Paints every window that has something to update and presents the result. Runs by
  // itself after invalidations; tools and tests may call it.
  void update();
  // Presents the whole screen again.
  void present_all();

  // Reports of the windows.
  void add_window(FormWindow& window);
  void remove_window(FormWindow& window);
  void window_moved(FormWindow& window, const PixelRect& old_rect);
  void window_changed(FormWindow& window, bool raise);
  void shell_changed(FormWindow& window);
  void request_paint();

 private:
  void handle_message(const platform::Message& message) override;
  void route_pointer(const platform::Message& message);
  // Input for an overlay goes there; true when it did.
  bool to_overlay(const platform::Message& message);
  bool shell_pointer(const platform::Message& message, Point point);
  FormWindow* window_at(Point point) const;
  // Lifts the window and those it owns to the top; returns the screen area that may
  // show differently (empty when the order did not change).
  PixelRect raise(FormWindow& window);
  void update_activation();
  void compose(const PixelRect& area);

  platform::EventLoop* loop_;
  std::unique_ptr<platform::Display> display_;
  std::unique_ptr<platform::DisplayPower> power_;
  DeviceKind device_;
  Point size_;
  DeviceShell shell_;
  Bitmap pixels_;
  platform::TargetId target_ = 0;
  std::vector<FormWindow*> windows_;
  FormWindow* active_ = nullptr;
  FormWindow* capture_ = nullptr;
  Cursor cursor_ = Cursor::none;
  bool paint_posted_ = false;
  bool activating_ = false;
  bool activation_again_ = false;
  bool shell_button_pressed_ = false;
  int shell_soft_key_pressed_ = -1;
  ScreenOverlay* overlay_ = nullptr;
  int os_version_ = 5;
};

}  // namespace skinner
