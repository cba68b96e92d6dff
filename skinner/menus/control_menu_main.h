#pragma once
// The control that stands for a form's main menu: it registers with the form as its menu
// main (one per form) and owns the device's implementation (MenuManagerImpl), which shows
// the form's menu items in the bottom bar. It draws nothing and never takes the focus;
// its skin entry (Named binding, usually "MenuMain") holds only the common values.
//
// Threads: main thread only.
#include <memory>
#include <string_view>

#include "skinner/controls/control.h"
#include "skinner/menus/menu_manager_impl.h"

namespace skinner {

class MenuHost;

class ControlMenuMain : public Control {
 public:
  // Without `impl`, the implementation for the form's device. On services without a
  // form behind them there is no menu and nothing is registered.
  ControlMenuMain(Container& form, std::u16string_view name, SkinBinding binding = SkinBinding::named,
                  std::unique_ptr<MenuManagerImpl> impl = nullptr);
  // Unregisters, then deletes the implementation.
  ~ControlMenuMain() override;

  // Null without a form behind the services.
  MenuManagerImpl* impl() const { return impl_.get(); }

 private:
  MenuHost* host_;
  std::unique_ptr<MenuManagerImpl> impl_;
};

}  // namespace skinner
