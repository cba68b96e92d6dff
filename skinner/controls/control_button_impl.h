#pragma once
// The platform variant attached to every button: whether the skin button is drawn and
// hit, whether it may take the focus, and what the device does on text changes and
// clicks (a window title, a soft-key entry, the title bar's OK).
//
// The plain variants live here and do nothing in any operation. The variants that act on
// the form's window or are menu entries live with the menus (skinner/menus/
// button_variants.h); a button asks its form for its variant (FormServices::
// button_variant) and takes the plain one closest to it when there is no form: drawn and
// focusable where the device draws the skin button, hidden where it would be a menu
// entry.
//
// Threads: main thread only.
#include <cstdint>
#include <memory>
#include <string_view>

#include "skinner/controls/listener.h"
#include "skinner/graphics/point.h"
#include "skinner/graphics/work_area.h"

namespace skinner {

class ControlButtonBase;

// The skin's "Action" text: the role of a button in its window.
enum class ButtonAction : std::int32_t {
  nothing = 0,
  caption = 1,
  border_left = 2,
  border_right = 3,
  border_bottom = 4,
  border_top = 5,
  corner_bottom_left = 6,
  corner_bottom_right = 7,
  corner_top_left = 8,
  corner_top_right = 9,
  button_close = 10,
  button_minimize = 11,
  button_maximize = 12,
  button_sysmenu = 13,
  button_ok = 14,
  button_cancel = 15,
  button_yes = 16,
  button_no_menu = 17,
};

// "NOTHING", "CAPTION", ... "BUTTON_NO_MENU", compared exactly; any other text gives
// `current`.
ButtonAction button_action_from_text(std::u16string_view text, ButtonAction current);

class ControlButtonImpl {
 public:
  ControlButtonImpl(ControlButtonBase& button, bool draws, bool allows_focus)
      : button_(button), draws_(draws), allows_focus_(allows_focus) {}
  virtual ~ControlButtonImpl() = default;
  ControlButtonImpl(const ControlButtonImpl&) = delete;
  ControlButtonImpl& operator=(const ControlButtonImpl&) = delete;

  virtual void on_text_changed(std::u16string_view text) {}
  virtual void on_shown_changed(bool shown) {}
  virtual void on_enabled_changed(bool enabled) {}
  virtual void on_checked_changed(bool checked) {}
  virtual void on_click(const ClickInfo& info) {}
  virtual void on_pointer_down(Point point, bool flag) {}
  virtual void on_pointer_move(Point point, bool flag) {}
  virtual void on_pointer_up(Point point, bool flag) {}

  // The skin button is painted and can be hit.
  bool draws() const { return draws_; }
  bool allows_focus() const { return allows_focus_; }
  ControlButtonBase& button() const { return button_; }

 private:
  ControlButtonBase& button_;
  bool draws_;
  bool allows_focus_;
};

// The plain variants.
std::unique_ptr<ControlButtonImpl> make_plain_visible(ControlButtonBase& button);
std::unique_ptr<ControlButtonImpl> make_plain_visible_no_focus(ControlButtonBase& button);
std::unique_ptr<ControlButtonImpl> make_plain_hidden(ControlButtonBase& button);

// The variant of a push button for its action on the device. A "Named" button that
// wants the focus counts as a soft-key entry on a Smartphone.
std::unique_ptr<ControlButtonImpl> make_button_impl(ControlButtonBase& button, ButtonAction action,
                                                    DeviceKind device);
// The variant of a check box: a soft-menu check item on a Smartphone for a Named check
// box that wants the focus (unless its action is BUTTON_NO_MENU), drawn without focus
// for other Smartphone check boxes, drawn with focus on Pocket PC.
std::unique_ptr<ControlButtonImpl> make_check_box_impl(ControlButtonBase& box, ButtonAction action, DeviceKind device);

}  // namespace skinner
