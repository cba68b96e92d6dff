#pragma once
// The Smartphone's main menu: the two soft keys (SoftKeyMenus), and the Back key, which
// the menu bar takes over (Escape and Backspace stand in for it on a keyboard). A press
// of Back is first offered to the focused control as a Backspace: a text field takes it
// and deletes a character. Otherwise the form receives key-down Escape and Backspace;
// when neither is taken, the release goes back to the window the form was opened from.
//
// Threads: main thread only.
#include <cstdint>

#include "skinner/menus/menu_commands.h"
#include "skinner/menus/menu_manager_impl.h"
#include "skinner/menus/soft_key_menus.h"

namespace skinner {

class MenuManagerImplSmartphone final : public MenuManagerImpl {
 public:
  explicit MenuManagerImplSmartphone(MenuHost& host);
  ~MenuManagerImplSmartphone() override;

  void on_command(std::uint32_t command) override;
  void request_rebuild() override;
  void rebuild_if_needed() override;
  void set_visible(bool visible) override;
  void on_soft_key(int index) override;
  bool on_key_down(Key key) override;
  bool on_key_up(Key key) override;

 private:
  MenuHost& host_;
  bool visible_ = true;
  bool go_back_ = false;  // the press of Back found no taker
  MenuCommands commands_;
  SoftKeyMenus soft_keys_;
};

}  // namespace skinner
