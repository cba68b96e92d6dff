/*
 * Hands out Pocket PC menu-bar ids from two static pools that are filled on first use and shared
 * by all forms.
 */
#include "skinner/menus/menu_bar_ids.h"

#include <algorithm>
#include <vector>

#include "foundation/log.h"

namespace skinner {
namespace {

// Soft-key bars take ids from 1000, toolbars from 2000.
constexpr std::int32_t soft_key_base = 1000, toolbar_base = 2000;

std::vector<std::int32_t> fresh_pool(std::int32_t base) {
  std::vector<std::int32_t> ids;
  // Filled from the top down so that back() is the base: take gives 1000, then 1001, and so on.
  for (int i = MenuBarIds::pool_size - 1; i >= 0; --i) ids.push_back(base + i);
  return ids;
}

std::vector<std::int32_t>& pool(bool toolbar) {
  static std::vector<std::int32_t> pools[2] = {fresh_pool(soft_key_base), fresh_pool(toolbar_base)};
  return pools[toolbar ? 1 : 0];
}

}  // namespace

std::int32_t MenuBarIds::take(bool toolbar) {
  std::vector<std::int32_t>& ids = pool(toolbar);
  if (ids.empty()) liba::fatal_error(u"ControlMenuMainImpl", u"Add more tolbar ids to the resource file! :)");
  const std::int32_t id = ids.back();
  ids.pop_back();
  return id;
}

void MenuBarIds::give_back(std::int32_t id) {
  // Ids from 2000 up go to the toolbar pool. An id already in its pool is not added twice, and a
  // returned id is the next one taken.
  std::vector<std::int32_t>& ids = pool(id >= toolbar_base);
  if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
}

int MenuBarIds::available(bool toolbar) { return static_cast<int>(pool(toolbar).size()); }

}  // namespace skinner
