#pragma once
// The play panel's position ("panelPosition"): the position bar ("pbPosition") between
// the buttons "btnLeft" and "btnRight". The bar takes the values the stylus proposes; a
// click on a button moves it a tenth back or forth (the bar holds itself to 0..1). Left
// and Right, while the panel has the focus, press the button on key down and release it
// on key up, so that a keystroke clicks it; losing the focus releases both without a
// click. Every change of the bar reaches the form as on_value_changed (a seek).
//
// Threads: main thread only.
#include "skinner/controls/control_button.h"
#include "skinner/controls/control_panel.h"
#include "skinner/controls/control_progress.h"

namespace player {

class PanelPosition : public skinner::ControlPanel {
 public:
  static constexpr double button_step = 0.1;

  PanelPosition(skinner::Container& parent, std::u16string_view name, skinner::SkinBinding binding);
  ~PanelPosition() override;

  bool on_value_changing(skinner::Control& sender, double value) override;
  bool on_click(skinner::Control& sender, const skinner::ClickInfo& info) override;
  bool on_key_down(skinner::Key key) override;
  bool on_key_up(skinner::Key key) override;
  void on_focus_lost(skinner::Control* new_focus, bool flag) override;

  skinner::ControlButton& back() { return back_; }
  skinner::ControlButton& forward() { return forward_; }
  skinner::ControlProgress& bar() { return position_; }

 private:
  // The button a side key stands for; null for other keys.
  skinner::ControlButton* button_of(skinner::Key key);

  skinner::ControlButton back_;
  skinner::ControlButton forward_;
  skinner::ControlProgress position_;
};

}  // namespace player
