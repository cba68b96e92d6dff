#pragma once
// The device's side of a form's main menu, owned by the form's ControlMenuMain: the two
// soft keys of the bottom bar (Smartphone, and Pocket PC from version 5), or one toolbar
// button per menu item (older Pocket PCs). It numbers the entries it shows (from 100,
// MenuCommands), fills them from the form's items when the items change, opens the
// menus of soft keys and drop-downs, and raises on_action on the owner of the entry
// chosen.
//
// Threads: main thread only.
#include <cstdint>
#include <memory>

#include "skinner/controls/key.h"

namespace skinner {

class MenuHost;

class MenuManagerImpl {
 public:
  virtual ~MenuManagerImpl() = default;
  // A menu command number chose an entry; numbers below 100, and numbers without an
  // entry, are ignored.
  virtual void on_command(std::uint32_t command) = 0;
  virtual void request_rebuild() = 0;
  // Rebuilds and shows the menu when a rebuild is pending; the form calls it after
  // every message while a main menu is registered.
  virtual void rebuild_if_needed() = 0;
  virtual void set_visible(bool visible) = 0;
  // A bottom-bar button was tapped: 0 left and 1 right for soft keys, the button's index
  // in a toolbar.
  virtual void on_soft_key(int index) = 0;
  // A soft-key key was pressed: 0 for F1 (left), 1 for F2 (right). A toolbar takes F1
  // as its first button and F2 as its last.
  virtual void on_soft_key_pressed(int side) { on_soft_key(side); }
  // Keys the menu bar takes over before the form sees them (the Smartphone's Back);
  // true when taken.
  virtual bool on_key_down(Key key) { return false; }
  virtual bool on_key_up(Key key) { return false; }
};

// The implementation for the host's device: the Smartphone one, else the Pocket PC one
// with soft keys (version 5 or later) or a toolbar.
std::unique_ptr<MenuManagerImpl> make_menu_manager_impl(MenuHost& host);

}  // namespace skinner
