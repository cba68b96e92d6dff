/*
 * Keeps a form's menu items in a vector sorted by order and turns every change into a pending
 * rebuild flag plus a call of the notice.
 */
#include "skinner/menus/menu_manager.h"

#include <algorithm>

namespace skinner {

void MenuManager::register_item(Item& item) {
  if (is_registered(item)) return;
  const std::int32_t order = item.order();
  // Example: for orders 1, 3, 3, 5 a new item of order 3 goes to index 3, after both existing 3s.
  const auto at = std::upper_bound(items_.begin(), items_.end(), order,
                                   [](std::int32_t value, const Item* other) { return value < other->order(); });
  items_.insert(at, &item);
  request_rebuild();
}

void MenuManager::unregister_item(Item& item) {
  const auto it = std::find(items_.begin(), items_.end(), &item);
  if (it == items_.end()) return;
  items_.erase(it);
  ++departures_;
  request_rebuild();
}

bool MenuManager::is_registered(const Item& item) const {
  return std::find(items_.begin(), items_.end(), &item) != items_.end();
}

void MenuManager::request_rebuild() {
  rebuild_ = true;
  if (notice_) notice_();
}

bool MenuManager::take_rebuild() {
  const bool requested = rebuild_;
  rebuild_ = false;
  return requested;
}

}  // namespace skinner
