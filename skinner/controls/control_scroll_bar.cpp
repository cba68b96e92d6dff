/*
 * Builds a scroll bar as a panel whose inner container holds five buttons: step buttons at both
 * ends, a page area on each side of the thumb, and the thumb ("track"). Pressing a button calls
 * act on the bar. A held button repeats through its timer after a short delay, and dragging the
 * thumb goes through drag_track. Each change ends in set_position, which keeps min, max, page and
 * value consistent, reports on_scroll and reruns layout_buttons. layout_buttons sizes the page
 * areas and the thumb from the free length and the value and page fractions.
 */
#include "skinner/controls/control_scroll_bar.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "skinner/graphics/bitmap.h"
#include "skinner/controls/look.h"

namespace skinner {

namespace {

double clamp01(double value) { return std::clamp(value, 0.0, 1.0); }

}  // namespace

// ---------------------------------------------------------------------------------------
// Button

ControlScrollBar::Button::Button(ControlScrollBar& bar, Part part, std::u16string_view kind)
    : ControlButton(bar.inner(), kind, SkinBinding::template_), bar_(bar), part_(part) {
  // The parts react to the stylus but never take keyboard focus from the content.
  set_want_focus(false);
}

void ControlScrollBar::Button::on_pointer_down(Point point, bool flag) {
  ControlButton::on_pointer_down(point, flag);
  // Stores where inside the thumb the stylus landed, so that dragging keeps that point under the
  // stylus.
  drag_offset_ = point - position();
  bar_.act(part_);
  if (repeat_interval_ != 0.0) {
    // Example: with a countdown of 5 the first five ticks only count down, the sixth repeats the
    // action, and every tick after that repeats it too.
    repeat_countdown_ = 5;
    start_timer(repeat_interval_);
  }
}

void ControlScrollBar::Button::on_pointer_move(Point point) {
  ControlButton::on_pointer_move(point);
  // Only the thumb follows moves, and only while the stylus that pressed it is still down.
  if (part_ == Part::track && pressed_by_stylus()) bar_.drag_track(point - drag_offset_);
}

void ControlScrollBar::Button::on_pointer_up(Point point, bool flag) {
  // Stopped before the base handler runs, so no repeat tick can arrive after the release.
  stop_timer();
  ControlButton::on_pointer_up(point, flag);
}

void ControlScrollBar::Button::on_timer(std::int32_t /*id*/) {
  if (!pressed_by_stylus()) return;
  // Held at -1 once the delay is over, so a press of any length never wraps the count.
  if (repeat_countdown_ >= 0) --repeat_countdown_;
  if (repeat_countdown_ < 0 && is_enabled()) bar_.act(part_);
}

// Reports every click as not handled; the part already acted on the press.
bool ControlScrollBar::Button::click(const ClickInfo& /*info*/) { return false; }

// ---------------------------------------------------------------------------------------
// ControlScrollBar

ControlScrollBar::ControlScrollBar(Container& parent, std::u16string_view name, SkinBinding binding)
    : ControlPanel(parent, name, binding),
      min_button_(*this, Part::min_button, skin_text(u"KindMin", u"")),
      max_button_(*this, Part::max_button, skin_text(u"KindMax", u"")),
      page_before_(*this, Part::page_before, skin_text(u"KindSpace", u"")),
      page_after_(*this, Part::page_after, skin_text(u"KindSpace", u"")),
      track_(*this, Part::track, skin_text(u"KindTrack", u"")) {
  // The values are read before the first layout, and the bar's rectangle was already set by the
  // panel constructor.
  read_bar_skin_values();
  layout_buttons();
}

ControlScrollBar::~ControlScrollBar() = default;

void ControlScrollBar::set_rect(Point position, Point size) {
  ControlPanel::set_rect(position, size);
  layout_buttons();
}

void ControlScrollBar::refresh_skin() {
  ControlPanel::refresh_skin();
  read_bar_skin_values();
}

void ControlScrollBar::raise_scroll() { on_scroll(*this); }

void ControlScrollBar::set_position(std::int32_t value, bool force) {
  // Normalises the state first: max is at least min, and the page lies between 0 and max - min.
  // Example: min 0, max 100, page 20 and a requested 95 store 80.
  if (max_ < min_) max_ = min_;
  const std::int64_t range = std::int64_t{max_} - min_;
  if (page_ > range) page_ = static_cast<std::int32_t>(range);
  if (page_ < 0) page_ = 0;
  std::int64_t v = value;
  if (v < min_) v = min_;
  if (v > std::int64_t{max_} - page_) v = std::int64_t{max_} - page_;
  // A change notifies before the thumb moves; force relayouts even when the value is unchanged,
  // because a new range or page resizes the thumb.
  if (v != value_) {
    value_ = static_cast<std::int32_t>(v);
    raise_scroll();
    layout_buttons();  // the bar keeps its rectangle; only the thumb moves
  } else if (force) {
    layout_buttons();
  }
}

void ControlScrollBar::set_range(std::int32_t min, std::int32_t max) {
  if (min == min_ && max == max_) return;
  min_ = min;
  max_ = max;
  set_position(value_, true);
  // set_position relayouts only the buttons, and this also repaints the bar itself.
  invalidate();
}

void ControlScrollBar::set_page(std::int32_t page) {
  if (page == page_) return;
  page_ = page;
  set_position(value_, true);
}

// The 64-bit arithmetic with clamp32 keeps a step near the int32 limits from wrapping before
// set_position clamps it into the range.
void ControlScrollBar::step_back() { set_position(clamp32(std::int64_t{value_} - step_)); }
void ControlScrollBar::step_forward() { set_position(clamp32(std::int64_t{value_} + step_)); }
void ControlScrollBar::page_back() { set_position(clamp32(std::int64_t{value_} - page_)); }
void ControlScrollBar::page_forward() { set_position(clamp32(std::int64_t{value_} + page_)); }

void ControlScrollBar::drag_track(Point corner) {
  const std::int32_t free = free_length();
  double fraction = 0.0;
  if (free != 0)
    fraction = static_cast<double>(std::int64_t{along(corner)} - along(min_button_size_) - along(position())) / free;
  fraction = clamp01(fraction);
  const double range = static_cast<double>(std::int64_t{max_} - min_);
  set_position(clamp32(min_ + static_cast<std::int64_t>(range * fraction)));
}

void ControlScrollBar::act(Part part) {
  switch (part) {
    case Part::min_button: step_back(); break;
    case Part::max_button: step_forward(); break;
    case Part::page_before: page_back(); break;
    case Part::page_after: page_forward(); break;
    // Does nothing for the thumb, since thumb moves come from drag_track.
    case Part::track: break;  // it is dragged
  }
}

std::int32_t ControlScrollBar::free_length() const {
  const std::int64_t free = std::int64_t{along(size())} - along(max_button_size_) - track_natural_length() -
                            along(min_button_size_);
  return clamp32(std::max<std::int64_t>(free, 0));
}

std::int32_t ControlScrollBar::track_natural_length() const {
  // The thumb's minimum length is the length of its normal-state picture.
  return along(look_of(track_.looks(), LookState::normal).picture.size());
}

void ControlScrollBar::read_bar_skin_values() {
  vertical_ = skin_int(u"Vertical", 0) != 0;
  const std::int32_t min_size = skin_scaled_int(u"MinButtonSize", along(min_button_size_));
  // Stored square at first; layout_buttons replaces the cross-axis side with the bar's width.
  min_button_size_ = {min_size, min_size};
  const std::int32_t max_size = skin_scaled_int(u"MaxButtonSize", along(max_button_size_));
  max_button_size_ = {max_size, max_size};
  min_ = skin_int(u"Min", min_);
  max_ = skin_int(u"Max", max_);
  page_ = skin_int(u"Page", page_);
  // Forced, so the state is normalised and the buttons are relaid out after every read.
  set_position(value_, true);
}

void ControlScrollBar::layout_buttons() {
  // Worked along the bar's axis ("length") and across it ("width"); the vertical bar's
  // length is its height.
  const auto make = [this](std::int64_t length, std::int64_t width) {
    return vertical_ ? Point{clamp32(width), clamp32(length)} : Point{clamp32(length), clamp32(width)};
  };
  const Point bar_position = position(), bar_size = size();
  const std::int64_t x = vertical_ ? bar_position.x : bar_position.y;  // across
  const std::int64_t y = along(bar_position);
  const std::int64_t w = vertical_ ? bar_size.x : bar_size.y;
  const std::int64_t h = along(bar_size);
  const std::int64_t min_length = along(min_button_size_), max_length = along(max_button_size_);
  min_button_size_ = make(min_length, w);
  max_button_size_ = make(max_length, w);

  // pf is the value's position within the range and gf is the page's share of it; an empty range
  // gives a thumb that covers the whole free length.
  double pf = 0.0, gf = 1.0;
  if (max_ != min_) {
    const double range = static_cast<double>(std::int64_t{max_} - min_);
    pf = clamp01(static_cast<double>(std::int64_t{value_} - min_) / range);
    gf = clamp01(page_ / range);
  }
  const std::int64_t free = free_length();

  min_button_.set_rect(make(y, x), make(min_length, w));
  max_button_.set_rect(make(y + h - max_length, x), make(max_length, w));
  // The thumb's length works out to its picture length plus free × gf. Example: length 100,
  // buttons 10, picture 20 (so free 60), range 0 to 100, value 25 and page 50 give pf 0.25 and gf
  // 0.5: page_before covers 10 to 25, the thumb 25 to 75 (20 + 30), and page_after 75 to 90.
  const std::int64_t track_start = y + min_length + static_cast<std::int64_t>(free * pf);
  page_before_.set_rect(make(y + min_length, x), make(track_start - y - min_length, w));
  // Floored at 0, so a page and value that together exceed the range do not give page_after a
  // negative length.
  const std::int64_t after = std::max<std::int64_t>(static_cast<std::int64_t>(free * (1.0 - pf - gf)), 0);
  page_after_.set_rect(make(y + h - max_length - after, x), make(after, w));
  track_.set_rect(make(track_start, x), make(y + h - max_length - after - track_start, w));
}

}  // namespace skinner
