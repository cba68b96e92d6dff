#pragma once
// The Pocket PC's main menu. From version 5 the bottom bar holds two soft keys
// (SoftKeyMenus); earlier versions show a toolbar with one button per menu item in the
// items' order: its text without "&", grayed when disabled, a drop-down for a submenu
// (filled by its owner as it opens), a gap after it when it asks for a separator. The
// toolbar's pictures would come from a bitmap of the program, which this program does
// not have: an entry asking for one is logged and shown without it.
//
// The menu bar is made at the first rebuild after the form's window became visible and
// holds an id from MenuBarIds until the implementation goes.
//
// Threads: main thread only.
#include <cstdint>

#include "skinner/menus/menu_commands.h"
#include "skinner/menus/menu_manager_impl.h"
#include "skinner/menus/soft_key_menus.h"

namespace skinner {

class MenuManagerImplPocket final : public MenuManagerImpl {
 public:
  // `toolbar`: the toolbar of versions before 5.
  MenuManagerImplPocket(MenuHost& host, bool toolbar);
  // Gives the menu bar's id back.
  ~MenuManagerImplPocket() override;

  void on_command(std::uint32_t command) override;
  void request_rebuild() override;
  void rebuild_if_needed() override;
  void set_visible(bool visible) override;
  void on_soft_key(int index) override;
  void on_soft_key_pressed(int side) override;

  bool toolbar() const { return toolbar_; }
  // The menu bar's id; 0 until it is made.
  std::int32_t bar_id() const { return bar_id_; }

 private:
  void rebuild_toolbar();
  void press_toolbar_button(int index);

  MenuHost& host_;
  bool toolbar_;
  bool visible_ = true;
  std::int32_t bar_id_ = 0;
  MenuCommands commands_;
  SoftKeyMenus soft_keys_;
  std::vector<std::uint32_t> button_numbers_;  // toolbar: the number of each button's entry
};

}  // namespace skinner
