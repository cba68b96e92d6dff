/*
 * Runs an open PopupMenu as the screen's overlay. run() installs it on the DeviceScreen and pumps
 * the event loop itself until the menu closes. Meanwhile the screen hands the pointer and key
 * messages to on_input(), which forwards them to the menu and asks for a new composition of the
 * union of the menu's bounds before and after. draw() records what it covered, so bounds() still
 * reports that area after the menu closes and the final overlay_changed erases it.
 */
#include "skinner/forms/menu_overlay.h"

#include "platform/display/display.h"
#include "skinner/forms/device_screen.h"
#include "skinner/forms/form_window.h"
#include "skinner/graphics/canvas_impl.h"
#include "skinner/menus/popup_menu.h"

namespace skinner {

void MenuOverlay::run() {
  if (!popup_.is_open()) return;
  // A menu inside a menu (a timer opening another) is not shown: the one open stays.
  if (screen_.overlay()) {
    popup_.dismiss();
    return;
  }
  screen_.set_overlay(this);
  platform::EventLoop& loop = screen_.loop();
  platform::Message message;
  while (popup_.is_open()) {
    // Checked before each wait, so a form that gains activation or a window that gets hidden
    // closes the menu before the next message is taken.
    if (screen_.active_window() != &owner_ || !owner_.is_visible()) {
      popup_.dismiss();
      break;
    }
    if (!loop.get(message)) {
      popup_.dismiss();  // the program quits
      break;
    }
    loop.dispatch(message);
  }
  // Taken while the overlay is still set. Closed, bounds() gives the last drawn area, which the
  // screen then composes without the menu.
  const PixelRect last = bounds();
  screen_.set_overlay(nullptr);
  screen_.overlay_changed(last);
}

PixelRect MenuOverlay::bounds() const {
  // Closed, it still covers what it showed last, until the screen drops it.
  return popup_.is_open() ? popup_.bounds() : shown_;
}

void MenuOverlay::draw(Bitmap& screen, const PixelRect& area) {
  shown_ = popup_.bounds();
  if (!popup_.is_open()) return;
  CanvasImpl canvas(screen, {area.left, area.top}, {area.width(), area.height()});
  popup_.paint(canvas);
}

void MenuOverlay::changed(const PixelRect& before) {
  const PixelRect now = popup_.bounds();
  // The union covers a menu that grew as well as one that shrank: before {10,100,60,200} and now
  // {10,150,60,200} give {10,100,60,200}.
  screen_.overlay_changed(unite(before, now));
}

void MenuOverlay::on_input(const platform::Message& message) {
  using namespace platform;
  // Only the pointer cases use this point.
  const Point point{point_x(message.lparam), point_y(message.lparam)};
  const PixelRect before = popup_.bounds();
  bool changed_now = false;
  switch (message.id) {
    case msg::pointer_down:
    case msg::double_tap:
      changed_now = popup_.pointer_down(point);
      break;
    case msg::pointer_move:
      changed_now = popup_.pointer_move(point);
      break;
    case msg::pointer_up:
      changed_now = popup_.pointer_up(point);
      break;
    case msg::hold:
      // A right click on an entry takes it like a tap.
      changed_now = popup_.pointer_down(point);
      // pointer_up is called first, so it runs even when pointer_down already reported a change.
      changed_now = popup_.pointer_up(point) || changed_now;
      break;
    case msg::wheel:
      // The cast through intptr_t keeps the sign of the wheel delta.
      changed_now = popup_.wheel(point, static_cast<int>(static_cast<std::intptr_t>(message.wparam)));
      break;
    case msg::key_down: {
      const int code = static_cast<int>(message.wparam);
      if (code == key::soft_left || code == key::soft_right) {
        popup_.dismiss();
        changed_now = true;
      } else if (code != key::none && code < key::soft_left) {
        changed_now = popup_.key_down(static_cast<Key>(code));
      }
      break;
    }
    default:
      break;
  }
  if (changed_now) changed(before);
}

}  // namespace skinner
