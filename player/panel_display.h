#pragma once
// The play panel's display ("panelDisplay"): the title ("frmTitle"), the format line
// ("frmInfo") and the clock ("btnClock"). A tap on the clock, or Return while the panel
// has the focus, raises "DisplayEnter" (elapsed / remaining time); Left and Right raise
// "DisplayLeft" and "DisplayRight" (the previous and the next file). The actions climb
// to the form.
//
// Threads: main thread only.
#include "skinner/controls/control_button.h"
#include "skinner/controls/control_frame.h"
#include "skinner/controls/control_panel.h"

namespace player {

class PanelDisplay : public skinner::ControlPanel {
 public:
  PanelDisplay(skinner::Container& parent, std::u16string_view name, skinner::SkinBinding binding);
  ~PanelDisplay() override;

  bool on_click(skinner::Control& sender, const skinner::ClickInfo& info) override;
  bool on_key_down(skinner::Key key) override;

  skinner::ControlFrame& title() { return title_; }
  skinner::ControlFrame& info() { return info_; }
  skinner::ControlButton& clock() { return clock_; }

 private:
  skinner::ControlFrame title_;
  skinner::ControlFrame info_;
  skinner::ControlButton clock_;
};

}  // namespace player
