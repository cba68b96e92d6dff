/*
 * Implements the menu-entry button variants. Each keeps its button in the form's menu registry
 * while the button is shown, and asks for a rebuild whenever something its entry shows changes, so
 * the menus are refilled through describe. The Pocket PC 5 OK variant also watches the window's
 * commands, and the close entry posts a close request when clicked.
 */
#include "skinner/menus/control_button_impl_menu.h"

#include "foundation/log.h"
#include "skinner/controls/control_button_base.h"
#include "skinner/controls/control_check_box.h"

namespace skinner {

// A disabled button is left alone and false is returned, so a watched command goes on to the other
// watchers.
bool click_button(ControlButtonBase& button) {
  if (!button.is_enabled()) return false;
  const Point half{button.size().x / 2, button.size().y / 2};
  button.click({false, button.position() + half});
  return true;
}

ControlButtonImplMenu::ControlButtonImplMenu(ControlButtonBase& button, MenuHost& host, std::u16string_view role)
    : ControlButtonImpl(button, false, false), host_(host), role_(role) {
  // A hidden button is not registered until on_shown_changed reports it shown.
  if (button.is_shown()) host_.menus().register_item(*this);
}

ControlButtonImplMenu::~ControlButtonImplMenu() { host_.menus().unregister_item(*this); }

void ControlButtonImplMenu::on_text_changed(std::u16string_view) { host_.menus().request_rebuild(); }

void ControlButtonImplMenu::on_shown_changed(bool shown) {
  if (shown)
    host_.menus().register_item(*this);
  else
    host_.menus().unregister_item(*this);
}

void ControlButtonImplMenu::on_enabled_changed(bool) { host_.menus().request_rebuild(); }

void ControlButtonImplMenu::describe(MenuEntry& entry) const {
  entry.id = button().id();
  entry.text = button().text();
  entry.enabled = button().is_enabled();
  entry.owner = &button();
}

// An empty role falls back to the button's id, which soft_key_contents then compares with the
// special roles.
std::u16string ControlButtonImplMenu::role() const { return role_.empty() ? button().id() : role_; }

std::int32_t ControlButtonImplMenu::order() const { return button().z_order(); }

ControlButtonImplMenu5PocketOK::ControlButtonImplMenu5PocketOK(ControlButtonBase& button, MenuHost& host,
                                                               std::u16string_view role)
    : ControlButtonImplMenu(button, host, role) {
  host.watch_commands(*this);
}

ControlButtonImplMenu5PocketOK::~ControlButtonImplMenu5PocketOK() { host().unwatch_commands(*this); }

bool ControlButtonImplMenu5PocketOK::on_window_command(std::uint32_t command) {
  // Only the OK command is taken, and only when the click happened.
  return command == ok_command && click_button(button());
}

// The box is kept apart from the base's button reference so that describe can read its check
// state.
ControlCheckBoxImplMenuSmartphone::ControlCheckBoxImplMenuSmartphone(ControlCheckBox& box, MenuHost& host)
    : ControlButtonImplMenu(box, host, u""), box_(box) {}

void ControlCheckBoxImplMenuSmartphone::on_checked_changed(bool) { host().menus().request_rebuild(); }

void ControlCheckBoxImplMenuSmartphone::describe(MenuEntry& entry) const {
  ControlButtonImplMenu::describe(entry);
  entry.checked = box_.checked();
}

ControlButtonCloseSmartphone::ControlButtonCloseSmartphone(ControlButtonBase& button, MenuHost& host)
    : ControlButtonImplMenu(button, host, u"") {}

void ControlButtonCloseSmartphone::on_click(const ClickInfo&) {
  liba::log() << u"ControlButtonCloseSmartphone WM_CLOSE sent\n";
  host().post_close();
}

}  // namespace skinner
