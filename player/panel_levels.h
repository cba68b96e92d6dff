#pragma once
// The play panel's levels ("panelLevels"): the volume bar ("pbVolume"), the two channels'
// levels ("pbLeft", "pbRight") and the volume mark ("chkVolume", checked while the volume
// is above 0; a tap on it changes nothing). A second mark, "chkVAS", takes its place when
// the panel is built with `vas` set; the player builds it without.
//
// The volume bar takes the values the stylus proposes; Left and Right, while the panel
// has the focus, lower and raise it by a tenth. Every change of the bar reaches the form
// as on_value_changed.
//
// Threads: main thread only.
#include "skinner/controls/control_check_box.h"
#include "skinner/controls/control_panel.h"
#include "skinner/controls/control_progress.h"

namespace player {

class PanelLevels : public skinner::ControlPanel {
 public:
  static constexpr double key_step = 0.1;

  PanelLevels(skinner::Container& parent, std::u16string_view name, skinner::SkinBinding binding, bool vas = false);
  ~PanelLevels() override;

  bool on_value_changing(skinner::Control& sender, double value) override;
  bool on_click(skinner::Control& sender, const skinner::ClickInfo& info) override;
  bool on_key_down(skinner::Key key) override;
  void refresh_skin() override;

  // The mark shows whether the volume is above 0.
  void set_volume_on(bool on);

  skinner::ControlProgress& left() { return left_; }
  skinner::ControlProgress& right() { return right_; }
  skinner::ControlProgress& volume() { return volume_; }
  skinner::ControlCheckBox& volume_mark() { return volume_mark_; }
  skinner::ControlCheckBox& vas_mark() { return vas_mark_; }

 private:
  void show_marks();

  skinner::ControlProgress left_;
  skinner::ControlProgress right_;
  skinner::ControlProgress volume_;
  skinner::ControlCheckBox volume_mark_;
  skinner::ControlCheckBox vas_mark_;
  bool vas_;
  bool volume_on_ = false;
};

}  // namespace player
