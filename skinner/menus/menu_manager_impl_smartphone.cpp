/*
 * Implements the Smartphone menu bar, whose rebuild needs only visibility and a pending request,
 * and the Back key: on_key_down decides whether nobody took the press and keeps that in go_back_,
 * and on_key_up acts on it.
 */
#include "skinner/menus/menu_manager_impl_smartphone.h"

#include "foundation/log.h"
#include "skinner/menus/menu_host.h"

namespace skinner {

MenuManagerImplSmartphone::MenuManagerImplSmartphone(MenuHost& host) : host_(host), soft_keys_(host, commands_) {}

MenuManagerImplSmartphone::~MenuManagerImplSmartphone() { host_.set_menu_bar({}); }

void MenuManagerImplSmartphone::on_command(std::uint32_t command) { commands_.choose(command); }

void MenuManagerImplSmartphone::request_rebuild() { host_.menus().request_rebuild(); }

void MenuManagerImplSmartphone::rebuild_if_needed() {
  // The short-circuit leaves the request pending while hidden, so set_visible(true) still finds
  // it.
  if (!visible_ || !host_.menus().take_rebuild()) return;
  commands_.clear();
  soft_keys_.rebuild();
}

void MenuManagerImplSmartphone::set_visible(bool visible) {
  visible_ = visible;
  if (!visible) {
    host_.set_menu_bar({});
    return;
  }
  request_rebuild();
}

void MenuManagerImplSmartphone::on_soft_key(int index) { soft_keys_.press(index); }

bool MenuManagerImplSmartphone::on_key_down(Key key) {
  if (key != Key::escape && key != Key::backspace) return false;
  // Reset at every press, so a release goes back only after a press that found no taker.
  go_back_ = false;
  if (host_.focused_key_down(Key::backspace)) {
    liba::log() << u"SHSendBackToFocusWindow\n";
    return true;
  }
  const bool escape = host_.form_key_down(Key::escape);
  const bool backspace = host_.form_key_down(Key::backspace);
  if (!escape && !backspace) {
    go_back_ = true;
    liba::log() << u"want_to_go_back = true\n";
  }
  // The key counts as taken even when nobody took it, so the form never handles Back on its own.
  return true;
}

bool MenuManagerImplSmartphone::on_key_up(Key key) {
  if (key != Key::escape && key != Key::backspace) return false;
  if (go_back_) {
    go_back_ = false;
    host_.go_back();
  }
  return true;
}

}  // namespace skinner
