/*
 * Draws one picture inside a button-derived control that does not ask for focus when constructed.
 * drawn_rect works out the scaled size and the aligned position, and paint draws into that
 * rectangle only. Alignment and the picture come from the skin unless the binding is detached, and
 * set_picture and set_picture_alignment override them.
 */
#include "skinner/controls/control_picture.h"

#include <algorithm>

#include "skinner/graphics/canvas_impl.h"

namespace skinner {

ControlPicture::ControlPicture(Container& parent, std::u16string_view name, SkinBinding binding)
    : ControlButton(parent, name, binding) {
  set_want_focus(false);
  read_picture_skin_values();
}

void ControlPicture::paint(CanvasImpl& canvas, Point /*dirty_position*/, Point /*dirty_size*/) {
  Point at, extent;
  drawn_rect(at, extent);
  // A missing or empty picture gives a zero extent, so nothing is drawn, not even the button's own
  // looks.
  if (extent.x > 0 && extent.y > 0) canvas.draw_picture(picture_, at, extent);
}

void ControlPicture::refresh_skin() {
  ControlButton::refresh_skin();
  read_picture_skin_values();
}

void ControlPicture::set_picture(const Picture& picture) {
  picture_ = picture;
  invalidate();
}

void ControlPicture::set_picture_alignment(HAlignment horizontal, VAlignment vertical) {
  picture_horizontal_ = horizontal;
  picture_vertical_ = vertical;
  invalidate();
}

void ControlPicture::drawn_rect(Point& at, Point& extent) const {
  at = position();
  extent = {};
  const Point natural = picture_.size();
  if (!picture_.has_bitmap() || natural.x <= 0 || natural.y <= 0) return;
  double sx = 1.0, sy = 1.0;
  // The scale factors only ever fall below 1, so the picture shrinks but never grows. Example: a
  // picture of 200×100 in a control of 100×80 gives sx 0.5 and sy 0.8; the smaller one, 0.5, keeps
  // the aspect ratio and yields 100×50.
  if (size().x < natural.x) sx = static_cast<double>(size().x) / natural.x;
  if (size().y < natural.y) sy = static_cast<double>(size().y) / natural.y;
  const double s = std::min(sx, sy);
  extent = {static_cast<std::int32_t>(natural.x * s), static_cast<std::int32_t>(natural.y * s)};
  // Positions the scaled extent within the control's span on each axis according to the stored
  // alignment.
  at = {align_start(position().x, size().x, extent.x, static_cast<std::int32_t>(picture_horizontal_)),
        align_start(position().y, size().y, extent.y, static_cast<std::int32_t>(picture_vertical_))};
}

void ControlPicture::read_picture_skin_values() {
  // Detached pictures keep whatever set_picture and set_picture_alignment gave them across
  // refreshes.
  if (binding() == SkinBinding::detached) return;  // driven by code
  // Unlike the picture, the alignments fall back to centred, not to their current values, when the
  // keys are missing.
  picture_horizontal_ = horizontal_alignment_from_text(skin_text(u"PictureHAlignment", u""), HAlignment::center);
  picture_vertical_ = vertical_alignment_from_text(skin_text(u"PictureVAlignment", u""), VAlignment::vcenter);
  picture_ = skin_picture(u"Picture", picture_);
}

}  // namespace skinner
