#include "skinner/menus/menu_manager_impl.h"

namespace skinner {
namespace {
MenuManagerFactory& factory_slot() {
  static MenuManagerFactory factory;
  return factory;
}
}  // namespace

void set_menu_manager_factory(MenuManagerFactory factory) { factory_slot() = std::move(factory); }

const MenuManagerFactory& menu_manager_factory() { return factory_slot(); }

}  // namespace skinner
