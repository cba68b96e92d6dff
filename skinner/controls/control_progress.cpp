/*
 * Holds a fraction between 0 and 1 in a base class that handles stylus drags and notifications,
 * with a four-direction bar on top of it. A drag only reports a proposed value through value_at
 * and on_value_changing. set_value stores the value, reports the change, and repaints only when
 * looks_the_same says the pixels differ. ControlProgress turns the value into lengths with the
 * shared truncating helper, so painting, the thumb and the repaint test all agree to the pixel.
 * Orientations 0 and 2 run vertically and 1 and 3 horizontally.
 */
#include "skinner/controls/control_progress.h"

#include <algorithm>
#include <cmath>

#include "skinner/graphics/canvas_impl.h"

namespace skinner {

ControlProgressBase::ControlProgressBase(Container& parent, std::u16string_view name, SkinBinding binding)
    : Control(parent, name, binding) {
  // A detached binding skips this read, which leaves the pictures empty until set_pictures.
  read_base_skin_values();
}

ControlProgressBase::~ControlProgressBase() = default;

void ControlProgressBase::on_pointer_down(Point point, bool flag) {
  if (flag) return;  // the down of a double tap
  dragging_ = true;
  // Dragging starts on the press, so a tap alone already proposes a value.
  raise_value_changing(value_at(point));
}

void ControlProgressBase::on_pointer_move(Point point) {
  // value_at clamps, so dragging beyond the bar proposes 0 or 1 rather than a value out of range.
  if (dragging_) raise_value_changing(value_at(point));
}

// Ends the drag wherever the stylus is lifted; no value is proposed on release.
void ControlProgressBase::on_pointer_up(Point /*point*/, bool /*flag*/) { dragging_ = false; }

void ControlProgressBase::refresh_skin() {
  Control::refresh_skin();
  read_base_skin_values();
}

void ControlProgressBase::raise_value_changing(double value) { on_value_changing(*this, value); }

void ControlProgressBase::raise_value_changed() { on_value_changed(*this); }

void ControlProgressBase::set_value(double value) {
  // NaN (a position over an unknown length) would make every size computed from the
  // value undefined.
  if (std::isnan(value)) value = 0.0;
  // Example: 1.3 becomes 1.0; if 1.0 is already stored, it returns with no notification and no
  // repaint.
  value = std::clamp(value, 0.0, 1.0);
  if (value == value_) return;
  // The comparison runs before value_ is overwritten, because it needs the old value.
  const bool repaint = !looks_the_same(value_, value);
  value_ = value;
  raise_value_changed();
  if (repaint) invalidate();
}

void ControlProgressBase::set_value_in_range(double x, double lo, double hi) {
  // Example: x 30, lo 10, hi 50 gives 0.5; an empty or inverted range gives 0.0 rather than a
  // division by zero.
  if (hi <= lo)
    set_value(0.0);
  else
    set_value((x - lo) / (hi - lo));
}

void ControlProgressBase::set_pictures(const Picture& background, const Picture& track,
                                       const Picture& track_disabled) {
  background_ = background;
  track_ = track;
  track_disabled_ = track_disabled;
  invalidate();
}

void ControlProgressBase::read_base_skin_values() {
  // The skin keys default to the current pictures, so a missing key keeps what was there before.
  if (binding() == SkinBinding::detached) return;  // driven by code
  background_ = skin_picture(u"Background", background_);
  track_ = skin_picture(u"Track", track_);
  track_disabled_ = skin_picture(u"TrackDisabled", track_disabled_);
}

ControlProgress::ControlProgress(Container& parent, std::u16string_view name, SkinBinding binding)
    : ControlProgressBase(parent, name, binding) {
  read_progress_skin_values();
}

ControlProgress::~ControlProgress() = default;

namespace {

// A product of a length and a fraction, truncated as the geometry wants.
std::int32_t part(std::int32_t length, double fraction) { return static_cast<std::int32_t>(length * fraction); }

}  // namespace

std::int32_t ControlProgress::free_length() const {
  // Example: orientation 0 with height 100 and track size 10 gives a free length of 90.
  const bool vertical = orientation_ == 0 || orientation_ == 2;
  return (vertical ? size().y : size().x) - track_size_;
}

bool ControlProgress::thumb_rect(Point& at, Point& extent) const {
  const Point p = position(), s = size();
  const std::int32_t d = free_length();
  const double v = value();
  // The thumb moves from top to bottom in orientation 0, from right to left in 1, from bottom to
  // top in 2, and from left to right in 3. Example: orientation 3, width 110, track 10 and value
  // 0.5 put the thumb at p.x + 50 with a width of 10.
  switch (orientation_) {
    case 0: at = {p.x, p.y + part(d, v)}, extent = {s.x, track_size_}; return true;
    case 1: at = {p.x + part(d, 1.0 - v), p.y}, extent = {track_size_, s.y}; return true;
    case 2: at = {p.x, p.y + part(d, 1.0 - v)}, extent = {s.x, track_size_}; return true;
    case 3: at = {p.x + part(d, v), p.y}, extent = {track_size_, s.y}; return true;
    default: return false;
  }
}

bool ControlProgress::looks_the_same(double a, double b) const {
  // paint and thumb_rect use the value only through this length: from the start edge for
  // orientations 0 and 3, from the far edge for 1 and 2.
  const std::int32_t d = free_length();
  switch (orientation_) {
    case 0:
    // Example: with D 90, the values 0.500 and 0.505 both give part 45, so a change between them
    // causes no repaint.
    case 3: return part(d, a) == part(d, b);
    case 1:
    case 2: return part(d, 1.0 - a) == part(d, 1.0 - b);
    default: return true;  // nothing of the value is drawn
  }
}

void ControlProgress::paint(CanvasImpl& canvas, Point /*dirty_position*/, Point /*dirty_size*/) {
  const Point p = position(), s = size();
  const std::int32_t d = free_length();
  const double v = value();
  // The progress picture shows from the start edge up to the thumb in every direction.
  switch (orientation_) {
    // Orientations 0 and 3 draw the background first and then the fill, starting at the top or
    // left corner.
    case 0:
      canvas.draw_picture(background(), p, s);
      canvas.draw_picture(progress_, p, {s.x, part(d, v)});
      break;
    case 3:
      canvas.draw_picture(background(), p, s);
      canvas.draw_picture(progress_, p, {part(d, v), s.y});
      break;
    // Orientations 2 and 1 fill the whole bar first and then cover the part before the thumb with
    // the background. Example: orientation 2 with D 90 and value 0.25 leaves the top 67 pixels as
    // background.
    case 2:
      canvas.draw_picture(progress_, p, s);
      canvas.draw_picture(background(), p, {s.x, part(d, 1.0 - v)});
      break;
    case 1:
      canvas.draw_picture(progress_, p, s);
      canvas.draw_picture(background(), p, {part(d, 1.0 - v), s.y});
      break;
    default:
      canvas.draw_picture(background(), p, s);
      break;
  }
  Point thumb_at, thumb_size;
  if (thumb_rect(thumb_at, thumb_size))
    canvas.draw_picture(is_enabled() ? track() : track_disabled(), thumb_at, thumb_size);
  if (is_focused()) canvas.draw_picture(focus_picture(), p, s);
}

void ControlProgress::refresh_skin() {
  ControlProgressBase::refresh_skin();
  read_progress_skin_values();
}

double ControlProgress::value_at(Point point) const {
  const double x = position().x, y = position().y, w = size().x, h = size().y;
  // The stylus point maps to the thumb's centre, so the offset is half the track. Example:
  // orientation 3, x 0, width 110, track 10 and point.x 55 give (55 - 5 - 0) / 100 = 0.5.
  const double half_track = track_size_ / 2;  // integer division
  const double t = track_size_;
  double numerator = 0.0, denominator = 0.0;
  switch (orientation_) {
    case 0: numerator = point.y - half_track - y, denominator = h - t; break;
    case 1: numerator = x + w - half_track - point.x, denominator = w - t; break;
    case 2: numerator = y + h - half_track - point.y, denominator = h - t; break;
    case 3: numerator = point.x - half_track - x, denominator = w - t; break;
    default: return 0.0;
  }
  // A bar exactly as long as its track has no free length, and every point maps to 0.
  if (denominator == 0.0) return 0.0;
  return std::clamp(numerator / denominator, 0.0, 1.0);
}

void ControlProgress::set_orientation(std::int32_t orientation, std::int32_t track_size) {
  orientation_ = orientation;
  track_size_ = track_size;
  invalidate();
}

void ControlProgress::set_progress_picture(const Picture& progress) {
  progress_ = progress;
  invalidate();
}

void ControlProgress::read_progress_skin_values() {
  if (binding() == SkinBinding::detached) return;  // driven by code
  // Orientation and track size reset to 3 and 0 when their keys are missing; only "Progress" keeps
  // its current picture.
  orientation_ = skin_int(u"Orientation", 3);
  progress_ = skin_picture(u"Progress", progress_);
  track_size_ = skin_scaled_int(u"TrackSize", 0);
}

}  // namespace skinner
