#include "skinner/controls/control_button.h"

#include "skinner/skin/properties.h"

namespace skinner {

ControlButton::ControlButton(Container& parent, std::u16string_view name, SkinBinding binding)
    : ControlButtonBase(parent, name, binding) {
  rebuild_variant();
}

void ControlButton::refresh_skin() {
  ControlButtonBase::refresh_skin();
  rebuild_variant();
}

void ControlButton::rebuild_variant() {
  set_variant(make_button_impl(*this, action(), properties().impl().device()));
  set_want_focus(want_focus_flag());
}

}  // namespace skinner
