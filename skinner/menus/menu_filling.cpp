/*
 * Builds menu entries from the form's items and assembles the two soft keys. describe_item is the
 * one place where submenus are filled, so every path through append_item and soft_key_contents
 * asks the submenu's owner anew.
 */
#include "skinner/menus/menu_filling.h"

#include "skinner/controls/listener.h"
#include "skinner/skin/properties.h"

namespace skinner {

void adopt_children(MenuEntry& entry) {
  for (MenuEntry& child : entry.children) {
    // Runs top down, so a grandchild without an owner gets the owner its parent inherited.
    if (!child.owner) child.owner = entry.owner;
    adopt_children(child);
  }
}

MenuEntry describe_item(const MenuManager::Item& item) {
  MenuEntry entry;
  item.describe(entry);
  if (item.is_submenu()) {
    // Emptied before on_menu_popup so that describing the same submenu twice does not pile up its
    // children.
    entry.children.clear();
    if (entry.owner) entry.owner->on_menu_popup(entry);
    adopt_children(entry);
  }
  return entry;
}

void append_item(MenuEntry& target, const MenuManager::Item& item, bool flatten) {
  MenuEntry entry = describe_item(item);
  if (!flatten || !item.is_submenu()) {
    target.children.push_back(std::move(entry));
    return;
  }
  for (MenuEntry& child : entry.children) target.children.push_back(std::move(child));
  // The first flattened submenu that has a text names a target that has none.
  if (target.text.empty()) target.text = entry.text;
}

namespace {

bool special_role(std::u16string_view role) { return role == role_ok || role == role_menu || role == role_tab; }

// A key of several entries opens them as a menu; one entry is the key itself.
MenuEntry finish_key(MenuEntry key, const Properties& language, std::u16string_view text_key,
                     std::u16string_view default_text) {
  if (key.children.empty()) return {};
  if (key.children.size() == 1) {
    MenuEntry only = std::move(key.children.front());
    // A lone entry becomes the key itself, so its separator is dropped.
    only.separator_after = false;
    return only;
  }
  if (key.text.empty()) key.text = language.translate(text_key, default_text);
  return key;
}

}  // namespace

SoftKeyContents soft_key_contents(const std::vector<MenuManager::Item*>& items, const Properties& language) {
  MenuEntry left, right;
  for (const MenuManager::Item* item : items)
    if (item->role() == role_ok) append_item(left, *item, true);
  for (const MenuManager::Item* item : items)
    if (!special_role(item->role())) append_item(right, *item, false);
  for (const MenuManager::Item* item : items)
    if (item->role() == role_menu) append_item(right, *item, true);
  // Tab items go last, each one flattened between separators: the entry before it gets
  // separator_after, and so does the last entry the tab added, if it added any.
  for (const MenuManager::Item* item : items) {
    if (item->role() != role_tab) continue;
    if (!right.children.empty()) right.children.back().separator_after = true;
    const std::size_t before = right.children.size();
    append_item(right, *item, true);
    if (right.children.size() > before) right.children.back().separator_after = true;
  }
  SoftKeyContents contents;
  // With two ordinary items and no ok item, the left key is empty and the right key is an entry
  // with the Menu text holding both items.
  contents.keys[0] = finish_key(std::move(left), language, u"menuSoftButtonOk", u"Action");
  contents.keys[1] = finish_key(std::move(right), language, u"menuSoftButtonMenu", u"Menu");
  return contents;
}

}  // namespace skinner
