/*
 * Builds the position panel's two buttons and bar from the skin and turns stylus drags, button
 * clicks and the side keys into changes of the bar. The side keys reach the buttons as Enter
 * presses and releases, so the buttons' own click handling decides when a click happens.
 */
#include "player/panel_position.h"

namespace player {

using skinner::SkinBinding;

PanelPosition::PanelPosition(skinner::Container& parent, std::u16string_view name, SkinBinding binding)
    : ControlPanel(parent, name, binding),
      back_(inner(), u"btnLeft", SkinBinding::named),
      forward_(inner(), u"btnRight", SkinBinding::named),
      position_(inner(), u"pbPosition", SkinBinding::named) {}

PanelPosition::~PanelPosition() = default;

bool PanelPosition::on_value_changing(skinner::Control& sender, double value) {
  if (&sender != &position_) return ControlPanel::on_value_changing(sender, value);
  position_.set_value(value);
  return true;
}

bool PanelPosition::on_click(skinner::Control& sender, const skinner::ClickInfo& info) {
  if (&sender == &back_) {
    // A click steps the bar by 0.1, e.g. from 0.45 back to 0.35.
    position_.set_value(position_.value() - button_step);
    return true;
  }
  if (&sender == &forward_) {
    position_.set_value(position_.value() + button_step);
    return true;
  }
  return ControlPanel::on_click(sender, info);
}

bool PanelPosition::on_key_down(skinner::Key key) {
  // Left and Right become Enter on the matching button; other keys go to the base panel.
  if (skinner::ControlButton* button = button_of(key)) return button->on_key_down(skinner::Key::enter);
  return ControlPanel::on_key_down(key);
}

bool PanelPosition::on_key_up(skinner::Key key) {
  if (skinner::ControlButton* button = button_of(key)) return button->on_key_up(skinner::Key::enter);
  return ControlPanel::on_key_up(key);
}

void PanelPosition::on_focus_lost(skinner::Control* new_focus, bool flag) {
  // A button ends a key press without a click when it loses the focus.
  back_.on_focus_lost(new_focus, flag);
  forward_.on_focus_lost(new_focus, flag);
  // The buttons are told first, so a held key press ends before the base panel handles the focus
  // change.
  ControlPanel::on_focus_lost(new_focus, flag);
}

skinner::ControlButton* PanelPosition::button_of(skinner::Key key) {
  if (key == skinner::Key::left) return &back_;
  if (key == skinner::Key::right) return &forward_;
  return nullptr;
}

}  // namespace player
