#include "skinner/menus/bar_popup.h"

#include "foundation/log.h"
#include "skinner/menus/menu_commands.h"
#include "skinner/menus/menu_host.h"
#include "skinner/menus/menu_look.h"
#include "skinner/menus/menu_manager.h"
#include "skinner/menus/popup_menu.h"

namespace skinner {
namespace {

// The chosen entry's place in a depth-first walk of the entries, as add_tree numbers
// them; -1 when it is not among them.
long walk_index(const std::vector<MenuEntry>& entries, const MenuEntry* target, long& counter) {
  for (const MenuEntry& entry : entries) {
    if (&entry == target) return counter;
    ++counter;
    const long inside = walk_index(entry.children, target, counter);
    if (inside >= 0) return inside;
  }
  return -1;
}

}  // namespace

void run_bar_popup(MenuHost& host, MenuCommands& commands, std::vector<MenuEntry> entries, int button,
                   bool right_aligned) {
  if (entries.empty()) return;
  // The menu is filled anew: its entries get new numbers.
  const std::uint32_t first = static_cast<std::uint32_t>(MenuCommands::first + commands.size());
  for (const MenuEntry& entry : entries) commands.add_tree(entry);

  const PixelRect key = host.menu_bar_button(button);
  const PixelRect area = host.popup_area(true);
  const Point anchor{right_aligned ? key.right : key.left, area.bottom};
  const MenuLook look =
      MenuLook::from_skin(host.properties(), host.default_font(), {area.width(), host.popup_area(false).height()});
  PopupMenu popup(look, entries, anchor, right_aligned ? HAlignment::right : HAlignment::left, VAlignment::bottom,
                  area);
  popup.select_first();

  const std::uint64_t departures = host.menus().departures();
  MenuBar bar = host.menu_bar();
  bar.pressed = button;
  host.set_menu_bar(bar);
  host.run_popup(popup);
  bar = host.menu_bar();  // a rebuild may have changed it meanwhile
  bar.pressed = -1;
  host.set_menu_bar(bar);

  const MenuEntry* chosen = popup.chosen();
  if (!chosen) return;
  if (host.menus().departures() != departures) {
    liba::log() << u"menu closed: its items changed while it was open\n";
    return;
  }
  // The popup shows its own copy of the entries, laid out as the numbered ones unless an
  // owner refilled a submenu while it was open.
  long counter = 0;
  const long index = walk_index(popup.entries(0), chosen, counter);
  std::uint32_t number = first + static_cast<std::uint32_t>(index);
  if (index < 0 || commands.id_of(number) != chosen->id) number = commands.add(*chosen);
  commands.choose(number);
}

}  // namespace skinner
