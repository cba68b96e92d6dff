/*
 * Builds the display panel's three skin-bound children and turns a clock tap, and Return, Left and
 * Right, into named actions passed to the parent; any other click or key falls through to the base
 * panel.
 */
#include "player/panel_display.h"

namespace player {

using skinner::SkinBinding;

PanelDisplay::PanelDisplay(skinner::Container& parent, std::u16string_view name, SkinBinding binding)
    : ControlPanel(parent, name, binding),
      title_(inner(), u"frmTitle", SkinBinding::named),
      info_(inner(), u"frmInfo", SkinBinding::named),
      clock_(inner(), u"btnClock", SkinBinding::named) {}

PanelDisplay::~PanelDisplay() = default;

bool PanelDisplay::on_click(skinner::Control& sender, const skinner::ClickInfo& info) {
  // Clicks on the title or info frame are left to the base panel.
  if (&sender == &clock_) return parent().on_action(u"DisplayEnter");
  return ControlPanel::on_click(sender, info);
}

bool PanelDisplay::on_key_down(skinner::Key key) {
  switch (key) {
    case skinner::Key::enter: return parent().on_action(u"DisplayEnter");
    case skinner::Key::left: return parent().on_action(u"DisplayLeft");
    case skinner::Key::right: return parent().on_action(u"DisplayRight");
    default: return ControlPanel::on_key_down(key);
  }
}

}  // namespace player
