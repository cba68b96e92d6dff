/*
 * Gives each Listener entry the same default: forward the call with its arguments to
 * next_listener() and return that listener's answer. An override stops the walk unless it calls
 * the base, and a null next listener ends the chain with false.
 */
#include "skinner/controls/listener.h"

#include <utility>

namespace skinner {

// Each default hands the notification to the next listener up the chain; the end of the
// chain answers false.
template <class... Params, class... Args>
bool Listener::pass_on(bool (Listener::*entry)(Params...), Args&&... args) {
  // next_listener() is asked on every call, so the chain follows the current container. The member
  // pointer dispatches virtually, so the next listener's override runs, and its own default
  // forwards further.
  Listener* next = next_listener();
  return next != nullptr && (next->*entry)(std::forward<Args>(args)...);
}

// Each entry passes its own member pointer, so the call stays the same notification all the way
// up.
bool Listener::on_click(Control& sender, const ClickInfo& info) { return pass_on(&Listener::on_click, sender, info); }
bool Listener::on_cell_clicked(Control& sender, const CellEvent& event) {
  return pass_on(&Listener::on_cell_clicked, sender, event);
}
bool Listener::on_cell_context(Control& sender, const CellEvent& event) {
  return pass_on(&Listener::on_cell_context, sender, event);
}
bool Listener::on_cell_edited(Control& sender, const EditResult& result) {
  return pass_on(&Listener::on_cell_edited, sender, result);
}
bool Listener::on_scroll(Control& sender) { return pass_on(&Listener::on_scroll, sender); }
bool Listener::on_action(std::u16string_view command) { return pass_on(&Listener::on_action, command); }
bool Listener::on_value_changing(Control& sender, double value) {
  return pass_on(&Listener::on_value_changing, sender, value);
}
bool Listener::on_value_changed(Control& sender) { return pass_on(&Listener::on_value_changed, sender); }
bool Listener::on_text_changed(Control& sender) { return pass_on(&Listener::on_text_changed, sender); }
bool Listener::on_header_clicked(Control& sender, const CellEvent& event) {
  return pass_on(&Listener::on_header_clicked, sender, event);
}
bool Listener::on_header_context(Control& sender, const CellEvent& event) {
  return pass_on(&Listener::on_header_context, sender, event);
}
bool Listener::on_selection_changed(Control& sender) { return pass_on(&Listener::on_selection_changed, sender); }
bool Listener::on_highlight_changed(Control& sender) { return pass_on(&Listener::on_highlight_changed, sender); }
bool Listener::on_focus_request() { return pass_on(&Listener::on_focus_request); }
bool Listener::on_menu_popup(MenuEntry& entry) { return pass_on(&Listener::on_menu_popup, entry); }

}  // namespace skinner
