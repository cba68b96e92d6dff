#pragma once
// What the device's bottom bar shows for one form: its two soft keys (left and right), or
// on an older Pocket PC one toolbar button per menu item. The menus fill it; the device
// screen draws it and reports taps on its buttons by index.
//
// Threads: main thread only.
#include <string>
#include <vector>

namespace skinner {

struct MenuBarButton {
  // Shown as it is ("&" markers already taken out).
  std::u16string text;
  bool enabled = true;
  // Tapping it opens a menu (a soft key of several entries, a toolbar drop-down).
  bool opens_menu = false;
  // A gap with a line follows the button (toolbar only).
  bool separator_after = false;

  friend bool operator==(const MenuBarButton&, const MenuBarButton&) = default;
};

struct MenuBar {
  // False: the two soft keys, buttons[0] left and buttons[1] right. True: a toolbar.
  bool toolbar = false;
  std::vector<MenuBarButton> buttons;
  // The button drawn pressed while its menu is open; -1 for none.
  int pressed = -1;

  friend bool operator==(const MenuBar&, const MenuBar&) = default;
};

}  // namespace skinner
