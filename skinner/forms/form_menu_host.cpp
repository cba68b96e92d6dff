/*
 * Gives the menu code what it needs from the form and its window: the title, the OK button in the
 * top bar, the menu bar, popup areas and key routing. It also passes window commands on to the
 * buttons that watch for them. Menu rebuild notices are merged into one posted
 * form_msg::menus_changed, and FormImpl's handle passes that message back through
 * menus_notice_arrived.
 */
#include "skinner/forms/form_menu_host.h"

#include <algorithm>

#include "platform/display/display.h"
#include "skinner/forms/device_screen.h"
#include "skinner/forms/form.h"
#include "skinner/forms/form_window.h"
#include "skinner/forms/menu_overlay.h"

namespace skinner {

static_assert(ok_command == platform::command_ok, "the top bar's OK is one command everywhere");

FormMenuHost::FormMenuHost(Form& form, FormWindow& window) : form_(form), window_(window) {
  // While notice_posted_ stays set, later notices post nothing, so a burst of menu changes queues
  // a single message.
  menus_.set_rebuild_notice([this] {
    if (notice_posted_) return;
    notice_posted_ = true;
    window_.post(form_msg::menus_changed);
  });
}

void FormMenuHost::register_menu_main(Control& control) { form_.register_menu_main(control); }

void FormMenuHost::unregister_menu_main(Control& control) { form_.unregister_menu_main(control); }

DeviceKind FormMenuHost::device() const { return window_.screen().device(); }

bool FormMenuHost::is_pocket_pc_5() const { return FormImpl::is_pocket_pc_5(window_.screen()); }

Properties& FormMenuHost::properties() { return form_.properties(); }

const Font& FormMenuHost::default_font() const { return form_.default_font(); }

std::uint32_t FormMenuHost::window_id() const { return static_cast<std::uint32_t>(window_.target()); }

bool FormMenuHost::window_visible() const { return window_.is_visible(); }

void FormMenuHost::set_title(std::u16string_view title) { window_.set_title(title); }

void FormMenuHost::set_ok_button(bool shown) {
  // The count goes up when a caller shows the button and down when one hides it, and it never
  // drops below 0. The button stays shown while any caller still wants it. For example, two shows
  // and one hide leave a count of 1, so the button is shown.
  ok_buttons_ = std::max(ok_buttons_ + (shown ? 1 : -1), 0);
  window_.set_ok_button(ok_buttons_ > 0);
}

void FormMenuHost::post_close() { window_.post(platform::msg::close); }

void FormMenuHost::set_menu_bar(const MenuBar& bar) { window_.set_menu_bar(bar); }

const MenuBar& FormMenuHost::menu_bar() const { return window_.menu_bar(); }

PixelRect FormMenuHost::menu_bar_button(int index) const {
  const std::vector<PixelRect> rects = window_.screen().shell().bar_buttons(window_.menu_bar());
  // An index outside the shell's bar buttons gives an empty rectangle.
  return index >= 0 && static_cast<std::size_t>(index) < rects.size() ? rects[static_cast<std::size_t>(index)]
                                                                      : PixelRect{};
}

PixelRect FormMenuHost::popup_area(bool above_bar) const {
  const DeviceScreen& screen = window_.screen();
  PixelRect area{0, 0, screen.size().x, screen.size().y};
  // Above the bar, the area ends where the shell's bottom bar begins, and it never ends above 0.
  if (above_bar) area.bottom = std::max(screen.shell().bottom_bar().top, 0);
  return area;
}

void FormMenuHost::run_popup(PopupMenu& popup) { MenuOverlay(window_.screen(), window_, popup).run(); }

bool FormMenuHost::form_key_down(Key key) { return form_.on_key_down(key); }

bool FormMenuHost::focused_key_down(Key key) {
  Control* focused = form_.focused();
  // A key goes to the focused control only while the form is active.
  return focused && form_.is_active() && focused->on_key_down(key);
}

void FormMenuHost::go_back() {
  // The main form has no window of the program to go back to.
  if (form_.parent_form()) post_close();
}

void FormMenuHost::watch_commands(CommandWatcher& watcher) {
  // Each watcher is kept once, however often it registers.
  if (std::find(watchers_.begin(), watchers_.end(), &watcher) == watchers_.end()) watchers_.push_back(&watcher);
}

void FormMenuHost::unwatch_commands(CommandWatcher& watcher) { std::erase(watchers_, &watcher); }

bool FormMenuHost::offer_command(std::uint32_t command) {
  // A copy: a click may rebuild the buttons that watch.
  const std::vector<CommandWatcher*> snapshot = watchers_;
  // Watchers are offered the command newest first, and the first one that takes it ends the
  // search. A watcher removed during an earlier watcher's click is skipped.
  for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
    if (std::find(watchers_.begin(), watchers_.end(), *it) == watchers_.end()) continue;
    if ((*it)->on_window_command(command)) return true;
  }
  return false;
}

}  // namespace skinner
