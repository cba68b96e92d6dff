#pragma once
// Filling menus from the form's items: one entry per item, a submenu filled by its owner
// (on_menu_popup) each time it is described, appended whole or flattened into the menu
// that receives it; and the contents of the two soft keys.
//
// Threads: main thread only.
#include <string>
#include <vector>

#include "skinner/controls/menu_entry.h"
#include "skinner/menus/menu_manager.h"

namespace skinner {

class Properties;

// The roles soft keys look for.
inline constexpr std::u16string_view role_ok = u"#smartphone_ok#";
inline constexpr std::u16string_view role_menu = u"#smartphone_menu#";
inline constexpr std::u16string_view role_tab = u"#smartphone_tab#";

// The item's entry; a submenu's owner first receives on_menu_popup to fill the children.
// Children filled without an owner get the submenu's: whoever filled them hears of them.
MenuEntry describe_item(const MenuManager::Item& item);
// Gives the entry's owner to every entry below it that has none.
void adopt_children(MenuEntry& entry);

// Appends the item's entry to target.children; flattened, its children go there in its
// place and its text becomes the target's when the target has none.
void append_item(MenuEntry& target, const MenuManager::Item& item, bool flatten);

// The two soft keys, left and right. A key with no entry is empty (no text, no id); a key
// with one entry is that entry (its text, id and owner; a submenu keeps its children); a
// key with several has them as its children and, unless flattening gave it a text, the
// language text of "menuSoftButtonOk" ("Action") on the left or "menuSoftButtonMenu"
// ("Menu") on the right.
struct SoftKeyContents {
  MenuEntry keys[2];
};
SoftKeyContents soft_key_contents(const std::vector<MenuManager::Item*>& items, const Properties& language);

// A key opens a menu when it has children; a key without children runs its entry.
inline bool key_is_empty(const MenuEntry& key) { return key.text.empty() && key.id.empty() && key.children.empty(); }

}  // namespace skinner
