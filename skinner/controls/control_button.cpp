/*
 * Gives the push button its platform variant. The form services may supply one for the button's
 * action; otherwise the device's default is made. The variant is rebuilt after every skin refresh,
 * so a changed "Action" takes effect.
 */
#include "skinner/controls/control_button.h"

#include "skinner/controls/container.h"
#include "skinner/controls/form_services.h"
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
  std::unique_ptr<ControlButtonImpl> variant = parent().services().button_variant(*this, action(), false);
  if (!variant) variant = make_button_impl(*this, action(), properties().impl().device());
  set_variant(std::move(variant));
  // want_focus() consults the new variant, so reapplying the stored wish here makes a focused
  // button give up focus when the new variant forbids it.
  set_want_focus(want_focus_flag());
}

}  // namespace skinner
