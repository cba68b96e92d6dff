#pragma once
// A form's window on the device screen: a rectangle of the screen (no frame: the caption
// lives in the screen's top bar) with its own messages on the event loop, a chain of
// ControlSubclass watchers that handle them, visibility, an enabled state, a title, an
// update region and the pixels it shows. The DeviceScreen stacks the windows, routes the
// input to them and composes what they show into the one screen.
//
// send() runs the watchers at once; post() queues the message on the event loop.
//
// Threads: main thread only.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/event_loop/event_loop.h"
#include "skinner/graphics/bitmap.h"
#include "skinner/graphics/point.h"
#include "skinner/menus/menu_bar.h"

namespace skinner {

class ControlSubclass;
class DeviceScreen;

class FormWindow final : platform::MessageHandler {
 public:
  // Created visible, on top of the screen's windows, with the screen's work area as its
  // rectangle. A popup is owned by `owner` but never takes the pointer capture.
  FormWindow(DeviceScreen& screen, FormWindow* owner, std::u16string_view title, bool popup = false);
  // Detaches every watcher, then leaves the screen and the event loop.
  ~FormWindow() override;
  FormWindow(const FormWindow&) = delete;
  FormWindow& operator=(const FormWindow&) = delete;

  DeviceScreen& screen() const { return *screen_; }
  platform::TargetId target() const { return target_; }
  FormWindow* owner() const { return owner_; }
  bool is_popup() const { return popup_; }
  void set_popup(bool popup) { popup_ = popup; }

  std::intptr_t send(std::uint32_t id, std::uintptr_t wparam = 0, std::intptr_t lparam = 0);
  void post(std::uint32_t id, std::uintptr_t wparam = 0, std::intptr_t lparam = 0);

  void attach(ControlSubclass& watcher);
  void detach(ControlSubclass& watcher);

  // Screen coordinates.
  Point position() const { return position_; }
  Point size() const { return size_; }
  PixelRect rect() const;
  // Moves the window; a new size (and the size at the first move) is announced with
  // msg::size (sent) before the repaint.
  void move(Point position, Point size);

  bool is_visible() const { return visible_; }
  void show(bool visible);
  bool is_enabled() const { return enabled_; }
  void enable(bool enabled);
  const std::u16string& title() const { return title_; }
  void set_title(std::u16string_view title);
  // The top bar shows an OK button for this window instead of the close button.
  bool ok_button() const { return ok_button_; }
  void set_ok_button(bool shown);
  // What the bottom bar shows while this window is active: its soft keys or toolbar.
  const MenuBar& menu_bar() const { return menu_bar_; }
  void set_menu_bar(const MenuBar& bar);

  // Adds a rectangle (client coordinates) to the update region and asks the screen for a
  // paint.
  void invalidate(const PixelRect& area);
  // Sends msg::paint when there is something to update; returns the screen area that
  // changed (empty when nothing did).
  PixelRect paint();
  // The pixels the window shows, client coordinates; null until the first paint. The
  // painter keeps the bitmap alive while it is set.
  void set_surface(const Bitmap* surface) { surface_ = surface; }
  const Bitmap* surface() const { return surface_; }

 private:
  void handle_message(const platform::Message& message) override;

  DeviceScreen* screen_;
  FormWindow* owner_;
  bool popup_;
  platform::TargetId target_ = 0;
  std::vector<ControlSubclass*> watchers_;  // in order of attachment
  Point position_;
  Point size_;
  bool sized_ = false;
  bool visible_ = true;
  bool enabled_ = true;
  bool ok_button_ = false;
  std::u16string title_;
  MenuBar menu_bar_;
  PixelRect update_{};
  const Bitmap* surface_ = nullptr;
};

}  // namespace skinner

namespace skinner {
// The smallest rectangle holding both; an empty one adds nothing.
PixelRect unite(const PixelRect& a, const PixelRect& b);
}  // namespace skinner
