#pragma once
// Entries of a form's main menu made by code: MenuMainButton is one entry (a soft key of
// its own, or an entry of a soft key's menu, by its role), MenuMainSubMenu one that opens
// a submenu, which its owner fills (on_menu_popup) every time it opens. Both are detached
// controls of the form that draw nothing and never take the focus; they are in the menu
// while they are shown and leave it while hidden.
//
// Threads: main thread only.
#include <cstdint>
#include <string>
#include <string_view>

#include "skinner/controls/control.h"
#include "skinner/menus/menu_manager.h"

namespace skinner {

class MenuHost;

class MenuMainButton : public Control, public MenuManager::Item {
 public:
  // `z_order` is the entry's place among the form's entries. A text that is not empty is
  // the default of the language text under `id`. A role of "#smartphone_ok#",
  // "#smartphone_menu#" or "#smartphone_tab#" puts it on a soft key (menu_filling.h).
  MenuMainButton(Container& form, std::u16string_view id, std::u16string_view text, std::int32_t z_order,
                 std::u16string_view role = u"");
  ~MenuMainButton() override;

  void describe(MenuEntry& entry) const override;
  bool is_submenu() const override { return false; }
  std::u16string role() const override;
  std::int32_t order() const override { return z_order(); }

  void on_shown_changed(bool shown) override;
  void on_enabled_changed(bool enabled) override;
  // The text in the language now in use.
  void refresh_skin() override;

  const std::u16string& text() const { return text_; }
  void set_text(std::u16string_view text);
  void set_checked(bool checked);
  void set_separator_after(bool separator);
  void set_image_index(std::int32_t index);

 protected:
  void request_rebuild();

 private:
  MenuHost* host_;
  std::u16string default_text_;
  std::u16string text_;
  bool separator_after_ = false;
  bool checked_ = false;
  std::int32_t image_index_ = -1;
  std::u16string role_;
};

class MenuMainSubMenu : public MenuMainButton {
 public:
  using MenuMainButton::MenuMainButton;
  bool is_submenu() const override { return true; }
};

}  // namespace skinner
