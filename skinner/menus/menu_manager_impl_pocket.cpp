/*
 * Drives the Pocket PC menu bar. rebuild_if_needed waits for a pending rebuild, visibility and,
 * the first time, a visible window, then takes a bar id and refills the command table, through
 * SoftKeyMenus or as one toolbar button per registered item. commands_ is shared with the soft
 * keys and maps the numbers sent back to entries, so both on_command and button presses choose
 * through it. button_numbers_ is parallel to the registry's items by index, so a press finds the
 * item and its number at the same index.
 */
#include "skinner/menus/menu_manager_impl_pocket.h"

#include "foundation/log.h"
#include "skinner/menus/bar_popup.h"
#include "skinner/menus/menu_bar_ids.h"
#include "skinner/menus/menu_filling.h"
#include "skinner/menus/menu_host.h"
#include "skinner/menus/menu_text.h"

namespace skinner {

MenuManagerImplPocket::MenuManagerImplPocket(MenuHost& host, bool toolbar)
    : host_(host), toolbar_(toolbar), soft_keys_(host, commands_) {}

MenuManagerImplPocket::~MenuManagerImplPocket() {
  // Only a bar that was made holds an id to give back and a bar to clear.
  if (bar_id_ == 0) return;
  liba::log() << u"~MenuManagerImplPocket() returning id\n";
  MenuBarIds::give_back(bar_id_);
  host_.set_menu_bar({});
}

void MenuManagerImplPocket::on_command(std::uint32_t command) { commands_.choose(command); }

void MenuManagerImplPocket::request_rebuild() { host_.menus().request_rebuild(); }

void MenuManagerImplPocket::rebuild_if_needed() {
  if (!host_.menus().rebuild_requested() || !visible_) return;
  if (bar_id_ == 0) {
    // Before the window shows nothing is made; the request stays pending because take_rebuild has
    // not run, and a later call tries again.
    if (!host_.window_visible()) return;
    bar_id_ = MenuBarIds::take(toolbar_);
  }
  host_.menus().take_rebuild();
  // Clearing first means numbers from the previous fill no longer choose anything.
  commands_.clear();
  if (toolbar_)
    rebuild_toolbar();
  else
    soft_keys_.rebuild();
}

void MenuManagerImplPocket::rebuild_toolbar() {
  MenuBar bar;
  bar.toolbar = true;
  button_numbers_.clear();
  const auto& items = host_.menus().items();
  for (std::size_t i = 0; i < items.size(); ++i) {
    // The bar shows the item as it is; a drop-down's entries are filled when it opens.
    MenuEntry entry;
    items[i]->describe(entry);
    if (entry.image_index >= 0)
      liba::log() << u"ERROR: invalid toolbar image requested. wince_bug_resource_id=" << entry.image_index << u"\n";
    MenuBarButton button;
    button.text = text_without_markers(entry.text);
    button.enabled = entry.enabled;
    button.opens_menu = items[i]->is_submenu();
    // The last button never gets a separator, since nothing follows it.
    button.separator_after = entry.separator_after && i + 1 < items.size();
    bar.buttons.push_back(std::move(button));
    button_numbers_.push_back(commands_.add(entry));
  }
  host_.set_menu_bar(bar);
}

void MenuManagerImplPocket::set_visible(bool visible) {
  liba::log() << u"MenuManagerImplPocket::set_visible=" << static_cast<std::int32_t>(visible ? 1 : 0) << u"\n";
  visible_ = visible;
  if (!visible) {
    host_.set_menu_bar({});
    return;
  }
  // Hiding cleared the bar, so showing it again needs a refill.
  request_rebuild();
}

void MenuManagerImplPocket::on_soft_key(int index) {
  if (toolbar_)
    press_toolbar_button(index);
  else
    soft_keys_.press(index);
}

void MenuManagerImplPocket::on_soft_key_pressed(int side) {
  if (!toolbar_) {
    soft_keys_.press(side);
    return;
  }
  // F1 is the toolbar's first button, F2 its last.
  const int count = static_cast<int>(button_numbers_.size());
  if (count > 0) press_toolbar_button(side == 0 ? 0 : count - 1);
}

void MenuManagerImplPocket::press_toolbar_button(int index) {
  const auto& items = host_.menus().items();
  // Both sizes are checked because the items may have changed since the buttons were last built.
  if (index < 0 || static_cast<std::size_t>(index) >= button_numbers_.size() ||
      static_cast<std::size_t>(index) >= items.size())
    return;
  const MenuManager::Item& item = *items[static_cast<std::size_t>(index)];
  if (!item.is_submenu()) {
    commands_.choose(button_numbers_[static_cast<std::size_t>(index)]);
    return;
  }
  // A drop-down: its owner fills it now.
  MenuEntry entry = describe_item(item);
  if (!entry.enabled) return;
  run_bar_popup(host_, commands_, std::move(entry.children), index, false);
}

}  // namespace skinner
