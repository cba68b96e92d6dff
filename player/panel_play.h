#pragma once
// The play panel ("panelPlay"), shown while a file is loaded: it holds the display, the
// position and the levels panels, built from its template's sections, and nothing else.
//
// Threads: main thread only.
#include "player/panel_display.h"
#include "player/panel_levels.h"
#include "player/panel_position.h"
#include "skinner/controls/control_panel.h"

namespace player {

class PanelPlay : public skinner::ControlPanel {
 public:
  PanelPlay(skinner::Container& parent, std::u16string_view name, skinner::SkinBinding binding);
  ~PanelPlay() override;

  PanelDisplay& display_panel() { return display_; }
  PanelLevels& levels_panel() { return levels_; }
  PanelPosition& position_panel() { return position_; }

 private:
  PanelDisplay display_;
  PanelLevels levels_;
  PanelPosition position_;
};

}  // namespace player
