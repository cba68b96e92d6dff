/*
 * Fits a single content control inside the panel's borders, with a vertical and a horizontal
 * scroll bar that the panel owns inside its inner container. A subclass calls fit_content first:
 * it stores the content origin and size and decides which bars are visible. place_bars then places
 * both bars from those stored values. All border and bar sizes come from the skin, and they are
 * reread on each refresh_skin.
 */
#include "skinner/controls/control_panel_auto_scroll.h"

#include <algorithm>
#include <limits>

#include "skinner/graphics/bitmap.h"

namespace skinner {

ControlPanelAutoScroll::ControlPanelAutoScroll(Container& parent, std::u16string_view name, SkinBinding binding)
    : ControlPanel(parent, name, binding),
      vertical_bar_(inner(), skin_text(u"KindScroll", u""), SkinBinding::template_),
      horizontal_bar_(inner(), skin_text(u"KindHScroll", u""), SkinBinding::template_) {
  // The bars still react to the stylus, but keyboard focus stays with the content.
  vertical_bar_.set_want_focus(false);
  horizontal_bar_.set_want_focus(false);
  read_auto_scroll_skin_values();
}

ControlPanelAutoScroll::~ControlPanelAutoScroll() = default;

void ControlPanelAutoScroll::refresh_skin() {
  ControlPanel::refresh_skin();
  read_auto_scroll_skin_values();
}

void ControlPanelAutoScroll::fit_content(Control& content, Point required) {
  const Point p = position(), s = size();
  // The sums are widened to 64 bits and clamped back, so extreme skin borders cannot overflow
  // int32.
  content_origin_ = {clamp32(std::int64_t{p.x} + border_min_.x), clamp32(std::int64_t{p.y} + border_min_.y)};
  std::int64_t w = std::int64_t{s.x} - border_min_.x - border_max_.x;
  std::int64_t h = std::int64_t{s.y} - border_min_.y - border_max_.y;
  const std::int64_t bar_width = std::int64_t{scroll_border_min_.x} + scroll_border_max_.x + scroll_width_;
  const std::int64_t bar_height = std::int64_t{scroll_border_min_.y} + scroll_border_max_.y + scroll_height_;
  bool vertical = false, horizontal = false;
  // Example: an area of 190×90 inside the borders, bars 10 thick, and a required size of (195,
  // 85): no vertical bar at first; 190 < 195 adds the horizontal bar and cuts h to 80; then 80 <
  // 85 adds the vertical bar and cuts w to 180.
  if (h < required.y) {
    w -= bar_width;
    vertical = true;
  }
  if (w < required.x) {
    h -= bar_height;
    horizontal = true;
  }
  if (!vertical && h < required.y) {
    w -= bar_width;
    vertical = true;
  }
  // May be zero or negative when the bars and borders exceed the panel; the value is passed on
  // clamped but not floored.
  content_size_ = {clamp32(w), clamp32(h)};
  content.set_rect(content_origin_, content_size_);
  vertical_bar_.set_visible(vertical);
  horizontal_bar_.set_visible(horizontal);
}

void ControlPanelAutoScroll::place_bars() {
  // Reads the origin and size stored by fit_content, so it must run after it; both bars are placed
  // whether or not they are visible.
  const std::int64_t x = content_origin_.x, y = content_origin_.y, w = content_size_.x, h = content_size_.y;
  vertical_bar_.set_rect({clamp32(x + w + scroll_border_min_.x), clamp32(y + scroll_border_min_.y)},
                         {scroll_width_, clamp32(h - scroll_border_min_.y - scroll_border_max_.y)});
  horizontal_bar_.set_rect({clamp32(x + scroll_border_min_.x), clamp32(y + h + scroll_border_min_.y)},
                           {clamp32(w - scroll_border_min_.x - scroll_border_max_.x), scroll_height_});
}

void ControlPanelAutoScroll::read_auto_scroll_skin_values() {
  // Each key defaults to the current value, so a key missing from the skin keeps the value from
  // the previous read across refreshes.
  scroll_width_ = skin_scaled_int(u"ScrollWidth", scroll_width_);
  scroll_height_ = skin_scaled_int(u"ScrollHeight", scroll_width_);
  border_min_ = skin_point(u"BorderMin", border_min_);
  border_max_ = skin_point(u"BorderMax", border_min_);
  scroll_border_min_ = skin_point(u"ScrollBorderMin", scroll_border_min_);
  scroll_border_max_ = skin_point(u"ScrollBorderMax", scroll_border_min_);
}

}  // namespace skinner
