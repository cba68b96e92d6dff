/*
 * Keeps the table of menu numbers as a vector indexed by number, whose first 100 places stay
 * empty.
 */
#include "skinner/menus/menu_commands.h"

#include "skinner/controls/listener.h"

namespace skinner {

void MenuCommands::clear() {
  commands_.clear();
  commands_.resize(first);
}

std::uint32_t MenuCommands::add(const MenuEntry& entry) {
  commands_.push_back({entry.id, entry.owner, entry.enabled});
  // The new entry's place is its number, so the first add after clear gives 100.
  return static_cast<std::uint32_t>(commands_.size() - 1);
}

void MenuCommands::add_tree(const MenuEntry& entry) {
  add(entry);
  // The parent is numbered before its children, so a submenu with two entries takes 100, 101 and
  // 102.
  for (const MenuEntry& child : entry.children) add_tree(child);
}

bool MenuCommands::contains(std::uint32_t number) const { return number >= first && number < commands_.size(); }

std::u16string MenuCommands::id_of(std::uint32_t number) const {
  return contains(number) ? commands_[number].id : std::u16string();
}

bool MenuCommands::choose(std::uint32_t number) const {
  if (!contains(number)) return false;
  // A copy: the action may rebuild the menus, which empties this table.
  const Command command = commands_[number];
  return command.enabled && command.owner != nullptr && command.owner->on_action(command.id);
}

}  // namespace skinner
