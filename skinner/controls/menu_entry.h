#pragma once
// The description of one menu entry: what the items of a form's menu (MenuManager::Item),
// a submenu's owner filling it on demand (Listener::on_menu_popup) and the callers of
// context menus (FormServices::context_menu) hand to the menus that show them. A plain
// value: building one changes nothing until a menu shows it.
//
// Threads: main thread only.
#include <cstdint>
#include <string>
#include <vector>

namespace skinner {

class Listener;

struct MenuEntry {
  // The entries of a submenu; empty for a plain entry.
  std::vector<MenuEntry> children;
  // The action text raised (Listener::on_action) when the entry is chosen.
  std::u16string id;
  // Receives on_action and on_menu_popup: the control that contributed the entry.
  Listener* owner = nullptr;
  // The shown text; "&" marks the accelerator letter that follows it ("&&" is an "&").
  std::u16string text;
  // Shown after the text, right-aligned, when has_shortcut is set.
  std::u16string shortcut_text;
  bool has_shortcut = false;
  bool enabled = true;
  // A separator follows the entry, unless it is the last one of its menu.
  bool separator_after = false;
  bool checked = false;
  // The entry's picture in the Pocket PC toolbar's strip; negative for none.
  std::int32_t image_index = -1;
};

}  // namespace skinner
