#pragma once
// The two soft keys of a form's bottom bar, shared by the Smartphone and the Pocket PC's
// soft-key mode: filled from the form's items (soft_key_contents), numbered, shown in the
// bar, and pressed: a key of one entry runs it, a key of several opens their menu above
// the bar, filled anew (so submenus are asked to fill themselves each time).
//
// Threads: main thread only.
#include <cstdint>

#include "skinner/menus/menu_commands.h"
#include "skinner/menus/menu_filling.h"

namespace skinner {

class MenuHost;

class SoftKeyMenus {
 public:
  SoftKeyMenus(MenuHost& host, MenuCommands& commands) : host_(host), commands_(commands) {}

  // Fills both keys, numbers their entries after what the table holds and shows them.
  void rebuild();
  // Key 0 (left) or 1 (right).
  void press(int index);
  const MenuEntry& key(int index) const { return keys_[index & 1]; }

 private:
  MenuHost& host_;
  MenuCommands& commands_;
  MenuEntry keys_[2];
  std::uint32_t numbers_[2] = {0, 0};
};

}  // namespace skinner
