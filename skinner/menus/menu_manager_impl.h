#pragma once
// The form's link to its main menu: the menu bar on Pocket PC, the two soft keys on a
// Smartphone. A form asks the installed factory for one when it is made; until menus
// exist in the program there is no factory and forms have no menu manager.
//
// Threads: main thread only.
#include <cstdint>
#include <functional>
#include <memory>

namespace skinner {

class Form;

class MenuManagerImpl {
 public:
  virtual ~MenuManagerImpl() = default;
  // A menu command number chose an entry (numbers below 100 are not entries).
  virtual void on_command(Form& form, std::uint32_t command) = 0;
  virtual void request_rebuild() = 0;
  // Rebuilds and shows the menu when a rebuild is pending; the form calls it after
  // every message while a main menu is registered.
  virtual void rebuild_if_needed(Form& form) = 0;
  virtual void set_visible(bool visible) = 0;
  // A soft key (0 left, 1 right: the bottom bar's halves, F1 and F2) was pressed.
  virtual void on_soft_key(Form& form, int index) = 0;
};

using MenuManagerFactory = std::function<std::unique_ptr<MenuManagerImpl>(Form& form)>;
// Installs the factory forms use from now on; an empty one removes it.
void set_menu_manager_factory(MenuManagerFactory factory);
const MenuManagerFactory& menu_manager_factory();

}  // namespace skinner
