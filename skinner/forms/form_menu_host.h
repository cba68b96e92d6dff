#pragma once
// The forms' side of a form's menus (MenuHost): the registry of the form's menu items,
// the window's title, top-bar OK, close request and bottom bar, popups run over the
// device screen, the form's keys, and the watchers of the window's commands. Owned by
// the FormImpl, so it outlives every control of the form.
//
// Threads: main thread only.
#include <vector>

#include "skinner/menus/menu_host.h"
#include "skinner/menus/menu_manager.h"

namespace skinner {

class Form;
class FormWindow;

namespace form_msg {
// Posted to the form's window when its menus ask for a rebuild, so that one follows soon
// (the form rebuilds after every message it handles).
constexpr std::uint32_t menus_changed = 0x0422;
}  // namespace form_msg

class FormMenuHost final : public MenuHost {
 public:
  FormMenuHost(Form& form, FormWindow& window);

  MenuManager& menus() override { return menus_; }
  void register_menu_main(Control& control) override;
  void unregister_menu_main(Control& control) override;
  DeviceKind device() const override;
  bool is_pocket_pc_5() const override;
  Properties& properties() override;
  const Font& default_font() const override;
  std::uint32_t window_id() const override;
  bool window_visible() const override;
  void set_title(std::u16string_view title) override;
  void set_ok_button(bool shown) override;
  void post_close() override;
  void set_menu_bar(const MenuBar& bar) override;
  const MenuBar& menu_bar() const override;
  PixelRect menu_bar_button(int index) const override;
  PixelRect popup_area(bool above_bar) const override;
  void run_popup(PopupMenu& popup) override;
  bool form_key_down(Key key) override;
  bool focused_key_down(Key key) override;
  void go_back() override;
  void watch_commands(CommandWatcher& watcher) override;
  void unwatch_commands(CommandWatcher& watcher) override;

  // Offers a window command to the watchers, the most recent first; true when one took it.
  bool offer_command(std::uint32_t command);
  // form_msg::menus_changed arrived.
  void menus_notice_arrived() { notice_posted_ = false; }

 private:
  Form& form_;
  FormWindow& window_;
  MenuManager menus_;
  std::vector<CommandWatcher*> watchers_;
  int ok_buttons_ = 0;
  bool notice_posted_ = false;
};

}  // namespace skinner
