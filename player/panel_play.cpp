/*
 * Builds the play panel with its display, levels and position panels, each bound by name inside
 * its inner container; it adds no behaviour of its own.
 */
#include "player/panel_play.h"

namespace player {

using skinner::SkinBinding;

PanelPlay::PanelPlay(skinner::Container& parent, std::u16string_view name, SkinBinding binding)
    : ControlPanel(parent, name, binding),
      display_(inner(), u"panelDisplay", SkinBinding::named),
      levels_(inner(), u"panelLevels", SkinBinding::named),
      position_(inner(), u"panelPosition", SkinBinding::named) {}

PanelPlay::~PanelPlay() = default;

}  // namespace player
