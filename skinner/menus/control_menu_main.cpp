/*
 * Builds the form's main-menu control, which takes no focus. Only when the form's services have a
 * menu host does it create the device implementation (if none was given) and register with the
 * host.
 */
#include "skinner/menus/control_menu_main.h"

#include "skinner/controls/container.h"
#include "skinner/controls/form_services.h"
#include "skinner/menus/menu_host.h"
#include "skinner/menus/menu_manager.h"

namespace skinner {

ControlMenuMain::ControlMenuMain(Container& form, std::u16string_view name, SkinBinding binding,
                                 std::unique_ptr<MenuManagerImpl> impl)
    : Control(form, name, binding), host_(form.services().menu_host()), impl_(std::move(impl)) {
  set_want_focus(false);
  if (!host_) return;
  if (!impl_) impl_ = make_menu_manager_impl(*host_);
  host_->register_menu_main(*this);
}

ControlMenuMain::~ControlMenuMain() {
  if (host_) host_->unregister_menu_main(*this);
  impl_.reset();
}

}  // namespace skinner
