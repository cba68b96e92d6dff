#pragma once
// The numbers of the entries a form's menus show. Entries are numbered from 100 upwards
// in the order they are added; numbers below 100 belong to the device (the top bar's OK
// is 1) and are never entries. Each number keeps the entry's id and owner, so choosing a
// number raises on_action (id) on the owner. The table is emptied at every rebuild of the
// menus.
//
// Threads: main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "skinner/controls/menu_entry.h"

namespace skinner {

class MenuCommands {
 public:
  static constexpr std::uint32_t first = 100;

  MenuCommands() { clear(); }
  // Forgets every number; the next one added is 100 again.
  void clear();
  // The entry's number.
  std::uint32_t add(const MenuEntry& entry);
  // Numbers the entry and all its children, depth first.
  void add_tree(const MenuEntry& entry);
  // True when the number belongs to an entry.
  bool contains(std::uint32_t number) const;
  // The id of a number's entry; empty for numbers without an entry.
  std::u16string id_of(std::uint32_t number) const;
  // Raises on_action (id) on the owner of the number's entry and returns its answer;
  // numbers below 100, numbers without an entry, grayed entries and entries without an
  // owner are ignored (false).
  bool choose(std::uint32_t number) const;
  // The count of numbered entries.
  std::size_t size() const { return commands_.size() - first; }

 private:
  struct Command {
    std::u16string id;
    Listener* owner = nullptr;
    bool enabled = true;
  };
  std::vector<Command> commands_;  // indexed by number; the first 100 places are reserved
};

}  // namespace skinner
