/*
 * Builds the levels panel's bars and marks from the skin and shows just one of the two marks,
 * chosen by `vas`. Both marks are kept checked as volume_on_ says, whatever a tap or a skin reload
 * does to them. The volume bar moves by stylus or by the side keys.
 */
#include "player/panel_levels.h"

namespace player {

using skinner::SkinBinding;

PanelLevels::PanelLevels(skinner::Container& parent, std::u16string_view name, SkinBinding binding, bool vas)
    : ControlPanel(parent, name, binding),
      left_(inner(), u"pbLeft", SkinBinding::named),
      right_(inner(), u"pbRight", SkinBinding::named),
      volume_(inner(), u"pbVolume", SkinBinding::named),
      volume_mark_(inner(), u"chkVolume", SkinBinding::named),
      vas_mark_(inner(), u"chkVAS", SkinBinding::named),
      vas_(vas) {
  show_marks();
}

PanelLevels::~PanelLevels() = default;

bool PanelLevels::on_value_changing(skinner::Control& sender, double value) {
  if (&sender != &volume_) return ControlPanel::on_value_changing(sender, value);
  // The stylus value is taken as it is, and the change is reported handled.
  volume_.set_value(value);
  return true;
}

bool PanelLevels::on_click(skinner::Control& sender, const skinner::ClickInfo& info) {
  if (&sender != &volume_mark_ && &sender != &vas_mark_) return ControlPanel::on_click(sender, info);
  // The click flipped the mark; it only ever shows the volume.
  set_volume_on(volume_on_);
  return true;
}

bool PanelLevels::on_key_down(skinner::Key key) {
  switch (key) {
    // E.g. 0.35 becomes 0.25; any limit is left to the bar.
    case skinner::Key::left: volume_.set_value(volume_.value() - key_step); return true;
    case skinner::Key::right: volume_.set_value(volume_.value() + key_step); return true;
    default: return ControlPanel::on_key_down(key);
  }
}

void PanelLevels::refresh_skin() {
  ControlPanel::refresh_skin();
  // Run after the base refresh, so visibility and the checked state are applied again on top of
  // it.
  show_marks();
  set_volume_on(volume_on_);
}

void PanelLevels::set_volume_on(bool on) {
  volume_on_ = on;
  volume_mark_.set_checked(on, false);
  vas_mark_.set_checked(on, false);
}

void PanelLevels::show_marks() {
  volume_mark_.set_visible(!vas_);
  vas_mark_.set_visible(vas_);
}

}  // namespace player
