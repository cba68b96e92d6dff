#pragma once
// The menu items of one form: every control that contributes an entry to the form's main
// menu (its soft keys, or its toolbar) registers one Item here. The registry keeps them
// sorted stably by their order (the owning control's z order), and every change marks the
// menus for a rebuild, which the form's menu implementation performs after the message it
// is handling (MenuManagerImpl::rebuild_if_needed). The notice set by the form hears of
// every request, so that the form makes sure a message comes even when nothing else
// happens.
//
// Threads: main thread only.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "skinner/controls/menu_entry.h"

namespace skinner {

class MenuManager {
 public:
  // One contributor of the form's menu.
  class Item {
   public:
    virtual ~Item() = default;
    // Fills the description of the item's entry. A submenu leaves its children to its
    // owner's on_menu_popup (describe_item in menu_filling.h asks for them).
    virtual void describe(MenuEntry& entry) const = 0;
    virtual bool is_submenu() const = 0;
    // What the soft keys look for: the item's role when it has one, else its id.
    virtual std::u16string role() const = 0;
    // The sort key: the owning control's z order.
    virtual std::int32_t order() const = 0;
  };

  MenuManager() = default;
  MenuManager(const MenuManager&) = delete;
  MenuManager& operator=(const MenuManager&) = delete;

  // After every item of the same or a lower order; nothing when already registered.
  void register_item(Item& item);
  // Nothing when not registered.
  void unregister_item(Item& item);
  bool is_registered(const Item& item) const;
  const std::vector<Item*>& items() const { return items_; }

  // Marks the menus for a rebuild (registration changes do it themselves).
  void request_rebuild();
  void set_rebuild_notice(std::function<void()> notice) { notice_ = std::move(notice); }
  bool rebuild_requested() const { return rebuild_; }
  // True when a rebuild was requested; clears the request.
  bool take_rebuild();
  // Counts the items that left; a menu open meanwhile may hold entries whose owners are
  // gone, so its choice is dropped.
  std::uint64_t departures() const { return departures_; }

 private:
  std::vector<Item*> items_;
  bool rebuild_ = true;
  std::uint64_t departures_ = 0;
  std::function<void()> notice_;
};

}  // namespace skinner
