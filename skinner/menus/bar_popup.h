#pragma once
// Opens the menu of a bottom-bar button (a soft key of several entries, a toolbar
// drop-down) above the bar, with the button drawn pressed while it is open, and chooses
// the entry the user picks through the command table: the entries are numbered when the
// menu is filled, and the chosen number raises on_action on its owner.
//
// Threads: main thread only.
#include <vector>

#include "skinner/controls/menu_entry.h"

namespace skinner {

class MenuCommands;
class MenuHost;

// `button` is the bar button's index; the menu starts at its left edge, or ends at its
// right edge when it is the right soft key.
void run_bar_popup(MenuHost& host, MenuCommands& commands, std::vector<MenuEntry> entries, int button,
                   bool right_aligned);

}  // namespace skinner
