#include "skinner/controls/control_button_impl.h"

#include <array>

#include "skinner/controls/control_button_base.h"

namespace skinner {

ButtonAction button_action_from_text(std::u16string_view text, ButtonAction current) {
  static constexpr std::array<std::u16string_view, 18> names = {
      u"NOTHING",          u"CAPTION",          u"BORDER_LEFT",         u"BORDER_RIGHT",    u"BORDER_BOTTOM",
      u"BORDER_TOP",       u"CORNER_BOTTOM_LEFT", u"CORNER_BOTTOM_RIGHT", u"CORNER_TOP_LEFT", u"CORNER_TOP_RIGHT",
      u"BUTTON_CLOSE",     u"BUTTON_MINIMIZE",  u"BUTTON_MAXIMIZE",     u"BUTTON_SYSMENU",  u"BUTTON_OK",
      u"BUTTON_CANCEL",    u"BUTTON_YES",       u"BUTTON_NO_MENU"};
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == text) return static_cast<ButtonAction>(i);
  return current;
}

std::unique_ptr<ControlButtonImpl> make_plain_visible(ControlButtonBase& button) {
  return std::make_unique<ControlButtonImpl>(button, true, true);
}

std::unique_ptr<ControlButtonImpl> make_plain_visible_no_focus(ControlButtonBase& button) {
  return std::make_unique<ControlButtonImpl>(button, true, false);
}

std::unique_ptr<ControlButtonImpl> make_plain_hidden(ControlButtonBase& button) {
  return std::make_unique<ControlButtonImpl>(button, false, false);
}

namespace {

// A button that the device would turn into a soft-key menu entry: not drawn in the skin
// and never focused; it still clicks through on_action with its id and set_pressed.
std::unique_ptr<ControlButtonImpl> menu_entry_stand_in(ControlButtonBase& button) { return make_plain_hidden(button); }

}  // namespace

std::unique_ptr<ControlButtonImpl> make_button_impl(ControlButtonBase& button, ButtonAction action,
                                                    DeviceKind device) {
  const bool smartphone = device == DeviceKind::smartphone;
  switch (action) {
    case ButtonAction::caption:  // the caption variants also set the window title
      return make_plain_visible(button);
    case ButtonAction::border_left:
    case ButtonAction::border_right:
    case ButtonAction::border_bottom:
    case ButtonAction::border_top:
    case ButtonAction::corner_bottom_left:
    case ButtonAction::corner_bottom_right:
    case ButtonAction::corner_top_left:
    case ButtonAction::corner_top_right:
      return make_plain_hidden(button);
    case ButtonAction::button_minimize:
    case ButtonAction::button_maximize:
      return smartphone ? make_plain_hidden(button) : make_plain_visible(button);
    case ButtonAction::button_close:  // Pocket PC's close variant also closes the form
      return smartphone ? menu_entry_stand_in(button) : make_plain_visible(button);
    case ButtonAction::button_sysmenu:  // no variant of its own: never drawn
      return make_plain_hidden(button);
    case ButtonAction::button_ok:
    case ButtonAction::button_cancel:
    case ButtonAction::button_yes:
      // Soft-key entries on a Smartphone and on Pocket PC 5 and later, which this system
      // always is.
      return menu_entry_stand_in(button);
    case ButtonAction::button_no_menu:
      return make_plain_visible(button);
    case ButtonAction::nothing:
    default:
      if (!smartphone) return make_plain_visible(button);
      if (button.binding() == SkinBinding::named && button.want_focus_flag()) return menu_entry_stand_in(button);
      return make_plain_visible_no_focus(button);
  }
}

std::unique_ptr<ControlButtonImpl> make_check_box_impl(ControlButtonBase& box, ButtonAction action, DeviceKind device) {
  if (device != DeviceKind::smartphone || action == ButtonAction::button_no_menu) return make_plain_visible(box);
  if (box.binding() == SkinBinding::named && box.want_focus_flag()) return menu_entry_stand_in(box);
  return make_plain_visible_no_focus(box);
}

}  // namespace skinner
