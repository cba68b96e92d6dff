/*
 * Picks the implementation from the host's device: the Smartphone one, else the Pocket PC one,
 * with the toolbar whenever is_pocket_pc_5 is false.
 */
#include "skinner/menus/menu_manager_impl.h"

#include "skinner/menus/menu_host.h"
#include "skinner/menus/menu_manager_impl_pocket.h"
#include "skinner/menus/menu_manager_impl_smartphone.h"

namespace skinner {

std::unique_ptr<MenuManagerImpl> make_menu_manager_impl(MenuHost& host) {
  if (host.device() == DeviceKind::smartphone) return std::make_unique<MenuManagerImplSmartphone>(host);
  return std::make_unique<MenuManagerImplPocket>(host, !host.is_pocket_pc_5());
}

}  // namespace skinner
