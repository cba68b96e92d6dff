#pragma once
// The button variants that are entries of the form's menu instead of drawn buttons: the
// soft-key entries of OK, Cancel and Yes buttons (Smartphone, and Pocket PC from version
// 5), the Smartphone's entries for buttons and check boxes that want the focus, and its
// close entry. Each registers with the form's menu items while its button is shown, asks
// for a rebuild when the button's text, visibility, enabled state or check changes, and
// describes its entry with the button's id, text and enabled state; choosing the entry
// raises on_action (id) on the button, which clicks it.
//
// Threads: main thread only.
#include <string>
#include <string_view>

#include "skinner/controls/control_button_impl.h"
#include "skinner/menus/menu_host.h"
#include "skinner/menus/menu_manager.h"

namespace skinner {

class ControlCheckBox;

class ControlButtonImplMenu : public ControlButtonImpl, public MenuManager::Item {
 public:
  ControlButtonImplMenu(ControlButtonBase& button, MenuHost& host, std::u16string_view role);
  ~ControlButtonImplMenu() override;

  void on_text_changed(std::u16string_view text) override;
  void on_shown_changed(bool shown) override;
  void on_enabled_changed(bool enabled) override;

  void describe(MenuEntry& entry) const override;
  bool is_submenu() const override { return false; }
  std::u16string role() const override;
  std::int32_t order() const override;

 protected:
  MenuHost& host() const { return host_; }

 private:
  MenuHost& host_;
  std::u16string role_;
};

// The two names the variant table gives the same behaviour.
using ControlButtonImplMenu5Pocket = ControlButtonImplMenu;
using ControlButtonImplMenuSmartphone = ControlButtonImplMenu;

// As the menu entry, and the top bar's OK clicks the button too.
class ControlButtonImplMenu5PocketOK final : public ControlButtonImplMenu, public CommandWatcher {
 public:
  ControlButtonImplMenu5PocketOK(ControlButtonBase& button, MenuHost& host, std::u16string_view role);
  ~ControlButtonImplMenu5PocketOK() override;
  bool on_window_command(std::uint32_t command) override;
};

// A check box as a menu entry, checked while the box is.
class ControlCheckBoxImplMenuSmartphone final : public ControlButtonImplMenu {
 public:
  ControlCheckBoxImplMenuSmartphone(ControlCheckBox& box, MenuHost& host);
  void on_checked_changed(bool checked) override;
  void describe(MenuEntry& entry) const override;

 private:
  ControlCheckBox& box_;
};

// The Smartphone's close button: a menu entry that closes the form.
class ControlButtonCloseSmartphone final : public ControlButtonImplMenu {
 public:
  ControlButtonCloseSmartphone(ControlButtonBase& button, MenuHost& host);
  void on_click(const ClickInfo& info) override;
};

// Clicks the button as a key would: at its centre, when it is enabled. True when it did.
bool click_button(ControlButtonBase& button);

}  // namespace skinner
