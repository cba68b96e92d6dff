/*
 * Picks the field's behaviour for the device: a Smartphone gets the multi-tap phone
 * implementation, every other device kind the desktop-style skin-drawn one.
 */
#include "skinner/controls/control_edit_impl.h"

#include "skinner/controls/control_edit_phone_impl.h"
#include "skinner/controls/control_edit_skin_drawn_impl.h"

namespace skinner {

std::unique_ptr<ControlEditImpl> make_control_edit_impl(ControlEdit& edit, DeviceKind device) {
  if (device == DeviceKind::smartphone) return std::make_unique<ControlEditPhoneImpl>(edit);
  return std::make_unique<ControlEditSkinDrawnImpl>(edit);
}

}  // namespace skinner
