#pragma once
// What controls and containers need from the form they live on: repaints, timers,
// modifier keys, the cursor, the input panel, message boxes and the default font.
//
// Threads: main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "skinner/graphics/cursor.h"
#include "skinner/graphics/font.h"
#include "skinner/controls/alignment.h"
#include "skinner/controls/control_button_impl.h"
#include "skinner/controls/key.h"
#include "skinner/controls/menu_entry.h"
#include "skinner/graphics/point.h"

namespace skinner {

class ControlButtonBase;
class Form;
class MenuHost;

class FormServices {
 public:
  virtual ~FormServices() = default;

  // Adds the rectangle (form coordinates) to the area to repaint.
  virtual void invalidate(Point position, Point size) = 0;
  // Starts a repeating timer of seconds x 1000 ms (truncated) and returns its id. Ids
  // count up from 1 across the whole program and are never reused.
  virtual std::int32_t start_timer(double seconds) = 0;
  // Id 0 is ignored.
  virtual void stop_timer(std::int32_t id) = 0;
  // True while Shift, Control or Alt is held.
  virtual bool key_state(Key key) = 0;
  virtual void set_cursor(Cursor cursor) = 0;
  // Raises (true) or lowers the soft input panel on Pocket PC; nothing on Smartphone.
  virtual void show_input_panel(bool show) = 0;
  virtual void message_box(std::u16string_view text, std::u16string_view caption) = 0;
  // The form these services belong to.
  virtual Form& form() = 0;
  // The font of the controls that have none of their own; null when no form is behind
  // the services (those controls then draw no text).
  virtual const Font* default_font() const { return nullptr; }
  // The system clipboard's text (a form reads its first megabyte), invalid UTF-8 turned
  // into U+FFFD; empty when it holds no text, or without a form behind the services.
  virtual std::u16string clipboard_text() { return {}; }
  // Puts the text on the system clipboard; nothing without a form behind the services.
  virtual void set_clipboard_text(std::u16string_view text) {}
  // Shows a menu of `entries` at `point` (form coordinates), placed by the alignments
  // (left: the menu starts at the point, right: it ends there; top, vcenter, bottom
  // likewise), and returns when the user has chosen an entry or dismissed the menu. The
  // result is the chosen entry, with its id; an empty id when nothing was chosen. Owners
  // of submenus receive on_menu_popup before they open. Nothing is raised: the caller
  // acts on the result. Without a form behind the services nothing is shown.
  virtual MenuEntry context_menu(const std::vector<MenuEntry>& entries, Point point,
                                 HAlignment horizontal = HAlignment::left, VAlignment vertical = VAlignment::top) {
    return {};
  }
  // The form's side of its menus (its menu items, title, bars and popups); null without
  // a form behind the services, and then menu controls stay out of any menu.
  virtual MenuHost* menu_host() { return nullptr; }
  // The device's variant of a button for its action (`check_box`: the button is a
  // ControlCheckBox). Null: the plain variants (make_button_impl, make_check_box_impl),
  // which is all there is without a form behind the services.
  virtual std::unique_ptr<ControlButtonImpl> button_variant(ControlButtonBase& button, ButtonAction action,
                                                            bool check_box) {
    return nullptr;
  }
};

}  // namespace skinner
