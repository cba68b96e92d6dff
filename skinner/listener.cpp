/*
 * Default bodies of the Listener notification handlers: each of the fifteen asks next_listener()
 * for the following link and returns exactly what that link's handler of the same name returns,
 * passing the sender and arguments on unchanged. So a true from any link further up reaches the
 * original caller, and a chain in which no link answers gives false.
 */
#include "skinner/listener.h"

namespace skinner {

// Each default hands the notification to the next listener up the chain; the end of the
// chain answers false.

bool Listener::on_click(Control& sender, const ClickInfo& info) {
  Listener* next = next_listener();
  // The && short-circuits, so with no next listener nothing is called and the answer is false.
  return next != nullptr && next->on_click(sender, info);
}

bool Listener::on_cell_clicked(Control& sender, const CellEvent& event) {
  Listener* next = next_listener();
  return next != nullptr && next->on_cell_clicked(sender, event);
}

bool Listener::on_cell_context(Control& sender, const CellEvent& event) {
  Listener* next = next_listener();
  return next != nullptr && next->on_cell_context(sender, event);
}

bool Listener::on_cell_edited(Control& sender, const EditResult& result) {
  Listener* next = next_listener();
  return next != nullptr && next->on_cell_edited(sender, result);
}

bool Listener::on_scroll(Control& sender) {
  Listener* next = next_listener();
  return next != nullptr && next->on_scroll(sender);
}

bool Listener::on_action(std::u16string_view command) {
  Listener* next = next_listener();
  // The command view is handed on as is, so the text it points at must stay alive until the whole
  // chain has answered.
  return next != nullptr && next->on_action(command);
}

bool Listener::on_value_changing(Control& sender, double value) {
  Listener* next = next_listener();
  return next != nullptr && next->on_value_changing(sender, value);
}

bool Listener::on_value_changed(Control& sender) {
  Listener* next = next_listener();
  return next != nullptr && next->on_value_changed(sender);
}

bool Listener::on_text_changed(Control& sender) {
  Listener* next = next_listener();
  return next != nullptr && next->on_text_changed(sender);
}

bool Listener::on_header_clicked(Control& sender, const CellEvent& event) {
  Listener* next = next_listener();
  return next != nullptr && next->on_header_clicked(sender, event);
}

bool Listener::on_header_context(Control& sender, const CellEvent& event) {
  Listener* next = next_listener();
  return next != nullptr && next->on_header_context(sender, event);
}

bool Listener::on_selection_changed(Control& sender) {
  Listener* next = next_listener();
  return next != nullptr && next->on_selection_changed(sender);
}

bool Listener::on_highlight_changed(Control& sender) {
  Listener* next = next_listener();
  return next != nullptr && next->on_highlight_changed(sender);
}

bool Listener::on_focus_request() {
  Listener* next = next_listener();
  return next != nullptr && next->on_focus_request();
}

bool Listener::on_menu_popup(MenuItem& item) {
  // The menu item is passed by reference through every link, so a change one listener makes to it
  // is seen by any later link it reaches.
  Listener* next = next_listener();
  return next != nullptr && next->on_menu_popup(item);
}

}  // namespace skinner
