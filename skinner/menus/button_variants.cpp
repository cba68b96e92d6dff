/*
 * Chooses the implementation a skin button gets on the current device from its action, whether it
 * is a check box, and the host's device kind and Pocket PC version. Menu-entry variants turn the
 * button into an entry of the form's menu. Window variants act on the form's window. The plain
 * ones only decide whether the button is drawn and whether it can take the focus. The caller owns
 * the result, and the menu and window variants keep a reference to the host, so the host must
 * outlive them.
 */
#include "skinner/menus/button_variants.h"

#include "skinner/controls/control_button_base.h"
#include "skinner/controls/control_check_box.h"
#include "skinner/menus/control_button_impl_menu.h"
#include "skinner/menus/control_button_impl_window.h"
#include "skinner/menus/menu_filling.h"
#include "skinner/menus/menu_host.h"

namespace skinner {
namespace {

// On a Smartphone, only a Named button that wants the focus becomes a menu entry; any other button
// stays drawn but loses the focus.
bool becomes_entry(const ControlButtonBase& button) {
  return button.binding() == SkinBinding::named && button.want_focus_flag();
}

// A button that is not a ControlCheckBox, any box off a Smartphone, and any box with
// BUTTON_NO_MENU stay plain and drawn. The cast is needed because the entry variant reads the
// box's check state.
std::unique_ptr<ControlButtonImpl> check_box_impl(ControlButtonBase& button, ButtonAction action, MenuHost& host) {
  auto* box = dynamic_cast<ControlCheckBox*>(&button);
  if (host.device() != DeviceKind::smartphone || action == ButtonAction::button_no_menu || !box)
    return make_plain_visible(button);
  if (becomes_entry(button)) return std::make_unique<ControlCheckBoxImplMenuSmartphone>(*box, host);
  return make_plain_visible_no_focus(button);
}

}  // namespace

std::unique_ptr<ControlButtonImpl> make_device_button_impl(ControlButtonBase& button, ButtonAction action,
                                                           bool check_box, MenuHost& host) {
  // Check boxes are decided before the action switch, so for them the action matters only when it
  // is BUTTON_NO_MENU.
  if (check_box) return check_box_impl(button, action, host);
  const bool phone = host.device() == DeviceKind::smartphone;
  const bool pocket_5 = host.is_pocket_pc_5();
  switch (action) {
    case ButtonAction::caption:
      if (phone) return std::make_unique<ControlButtonImplCaptionSmartphone>(button, host);
      return std::make_unique<ControlButtonImplCaptionPocket>(button, host);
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
      return phone ? make_plain_hidden(button) : make_plain_visible(button);
    case ButtonAction::button_close:
      if (phone) return std::make_unique<ControlButtonCloseSmartphone>(button, host);
      return std::make_unique<ControlButtonImplClosePocket>(button, host);
    case ButtonAction::button_sysmenu:
      // No variant of its own; the button base needs one that is never drawn.
      return make_plain_hidden(button);
    case ButtonAction::button_ok:
      if (phone) return std::make_unique<ControlButtonImplMenuSmartphone>(button, host, role_ok);
      if (pocket_5) return std::make_unique<ControlButtonImplMenu5PocketOK>(button, host, role_ok);
      // Before version 5 the button stays drawn and also brings up the top bar's OK, which then
      // clicks it.
      return std::make_unique<ControlButtonImplOKPocket>(button, host);
    case ButtonAction::button_cancel:
      if (phone) return std::make_unique<ControlButtonImplMenuSmartphone>(button, host, role_menu);
      if (pocket_5) return std::make_unique<ControlButtonImplMenu5Pocket>(button, host, role_menu);
      return make_plain_visible(button);
    case ButtonAction::button_yes:
      if (phone) return std::make_unique<ControlButtonImplMenuSmartphone>(button, host, role_ok);
      if (pocket_5) return std::make_unique<ControlButtonImplMenu5Pocket>(button, host, role_ok);
      return make_plain_visible(button);
    case ButtonAction::button_no_menu:
      return make_plain_visible(button);
    case ButtonAction::nothing:
    default:
      if (!phone) return make_plain_visible(button);
      // An empty role makes the entry's role the button's own id.
      if (becomes_entry(button)) return std::make_unique<ControlButtonImplMenuSmartphone>(button, host, u"");
      return make_plain_visible_no_focus(button);
  }
}

}  // namespace skinner
