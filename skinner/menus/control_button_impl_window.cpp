/*
 * Implements the window variants. Captions push the button's text to the window title, and the
 * Pocket PC close button posts a close request. The older Pocket PC OK asks the host for the top
 * bar's OK while it lives and clicks the button on the OK command.
 */
#include "skinner/menus/control_button_impl_window.h"

#include "foundation/log.h"
#include "skinner/controls/control_button_base.h"
#include "skinner/menus/control_button_impl_menu.h"

namespace skinner {

ControlButtonImplCaptionPocket::ControlButtonImplCaptionPocket(ControlButtonBase& button, MenuHost& host)
    : ControlButtonImpl(button, true, true), host_(host) {
  // The text was read before the variant existed: it is the first title.
  if (!button.text().empty()) host_.set_title(button.text());
}

// Each later text change replaces the title.
void ControlButtonImplCaptionPocket::on_text_changed(std::u16string_view text) { host_.set_title(text); }

ControlButtonImplCaptionSmartphone::ControlButtonImplCaptionSmartphone(ControlButtonBase& button, MenuHost& host)
    : ControlButtonImpl(button, true, true), host_(host) {
  // Goes through on_text_changed, so the first title is logged too.
  if (!button.text().empty()) on_text_changed(button.text());
}

void ControlButtonImplCaptionSmartphone::on_text_changed(std::u16string_view text) {
  liba::log() << u"Setting gext of hwnd=" << host_.window_id() << u" to {" << text << u"\n";
  host_.set_title(text);
}

ControlButtonImplClosePocket::ControlButtonImplClosePocket(ControlButtonBase& button, MenuHost& host)
    : ControlButtonImpl(button, true, true), host_(host) {}

void ControlButtonImplClosePocket::on_click(const ClickInfo&) {
  liba::log() << u"ControlButtonImplClosePocket WM_CLOSE sent\n";
  host_.post_close();
}

ControlButtonImplOKPocket::ControlButtonImplOKPocket(ControlButtonBase& button, MenuHost& host)
    : ControlButtonImpl(button, true, true), host_(host) {
  host_.set_ok_button(true);
  host_.watch_commands(*this);
}

ControlButtonImplOKPocket::~ControlButtonImplOKPocket() {
  host_.unwatch_commands(*this);
  host_.set_ok_button(false);
}

bool ControlButtonImplOKPocket::on_window_command(std::uint32_t command) {
  // A disabled button lets the OK command pass on to the other watchers.
  return command == ok_command && click_button(button());
}

}  // namespace skinner
