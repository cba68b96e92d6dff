/*
 * Implements the canvas operations over a stack of clip rectangles. Every fill and text draw
 * intersects its rectangle with the top clip before touching the bitmap, and pictures draw
 * themselves back through this canvas. Text is placed by its measured extent and the alignments,
 * then rendered by the font's rep. draw_text_ellipsis measures once and bisects only when the line
 * is too wide; it then draws the shortened text through draw_text, which measures it again.
 */
#include "skinner/graphics/canvas_impl.h"

#include <algorithm>

#include "skinner/graphics/font.h"
#include "skinner/graphics/font_rep.h"
#include "skinner/graphics/picture.h"

namespace skinner {

namespace {

constexpr char16_t ellipsis = u'\u2026';

// Where a line of the given extent starts in the rectangle for the alignments.
Point aligned(Point position, Point size, Point extent, int horizontal, int vertical) {
  // Sums are taken in 64 bits so a far position or a negative leftover cannot overflow; for
  // example size.x 100 with extent 140, centred, moves x by (100 - 140) / 2 = -20.
  std::int64_t x = position.x, y = position.y;
  if (horizontal == 1)
    x += (std::int64_t{size.x} - extent.x) / 2;
  else if (horizontal == 2)
    x += std::int64_t{size.x} - extent.x;
  if (vertical == 1)
    y += (std::int64_t{size.y} - extent.y) / 2;
  else if (vertical == 2)
    y += std::int64_t{size.y} - extent.y;
  const PixelRect p = PixelRect::from_position_size(x, y, 0, 0);
  return {p.left, p.top};
}

}  // namespace

CanvasImpl::CanvasImpl(Bitmap& bitmap, Point origin, Point size) : bitmap_(bitmap) {
  PixelRect first = PixelRect::from_position_size(origin.x, origin.y, size.x, size.y);
  // A negative size would give an inverted rectangle; it is collapsed to an empty one at its
  // top-left, so every later intersection is empty too.
  if (first.right < first.left) first.right = first.left;
  if (first.bottom < first.top) first.bottom = first.top;
  clips_.push_back(first);
}

void CanvasImpl::push_clip(Point position, Point size) {
  // Each clip is the intersection with the one below, so nested clips only shrink and popping
  // restores the outer one exactly.
  clips_.push_back(clips_.back().intersect(PixelRect::from_position_size(position.x, position.y, size.x, size.y)));
}

void CanvasImpl::pop_clip() {
  // The constructor's rectangle is kept so clip() always has a top to read.
  if (clips_.size() > 1) clips_.pop_back();
}

void CanvasImpl::fill_rect(Point position, Point size, Color colour) {
  bitmap_.fill(PixelRect::from_position_size(position.x, position.y, size.x, size.y).intersect(clip()),
               colour.argb());
}

void CanvasImpl::draw_picture(const Picture& picture, Point position, Point size) {
  // The picture does its own drawing against this canvas.
  picture.draw_picture(*this, position, size);
}

void CanvasImpl::draw_text(const Font& font, std::u16string_view text, Color colour, Point position, Point size,
                           int horizontal, int vertical) {
  // Without a usable font or with empty text nothing is measured or drawn.
  if (!font.has_rep() || text.empty()) return;
  draw_measured_text(font, text, font.measure_text(text), colour, position, size, horizontal, vertical);
}

void CanvasImpl::draw_measured_text(const Font& font, std::u16string_view text, Point extent, Color colour,
                                    Point position, Point size, int horizontal, int vertical) {
  const Point start = aligned(position, size, extent, horizontal, vertical);
  const PixelRect area = PixelRect::from_position_size(position.x, position.y, size.x, size.y).intersect(clip());
  // The start point may lie outside the area; the rep clips each glyph pixel to it.
  if (area.empty()) return;
  font.rep()->draw(bitmap_, area, start.x, start.y, text, colour.argb());
}

void CanvasImpl::draw_text_ellipsis(const Font& font, std::u16string_view text, Color colour, Point position,
                                    Point size, int horizontal, int vertical) {
  if (!font.has_rep() || text.empty()) return;
  // The text is measured once: a line that fits is drawn with that extent.
  if (const Point extent = font.measure_text(text); extent.x < size.x) {
    draw_measured_text(font, text, extent, colour, position, size, horizontal, vertical);
    return;
  }
  // The ellipsis is measured alone so its width can be reserved during the bisection.
  const std::int32_t ellipsis_width = font.measure_text(std::u16string_view(&ellipsis, 1)).x;
  // A prefix never ends inside a surrogate pair, which would show as a replacement
  // character before the ellipsis.
  const auto whole = [&](std::size_t n) {
    return n > 0 && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF ? n - 1 : n;
  };
  // whole() is applied inside the measure and to the result, so the width tested is that of the
  // prefix kept. With an ellipsis width of 8 and a rectangle 50 wide, the bisection seeks the
  // longest prefix narrower than 42.
  const std::size_t keep = whole(ellipsis_prefix(
      text.size(), ellipsis_width, size.x, [&](std::size_t n) { return font.measure_text(text.substr(0, whole(n))).x; }));
  std::u16string shortened(text.substr(0, keep));
  shortened += ellipsis;
  // draw_text measures the shortened text again for its alignment.
  draw_text(font, shortened, colour, position, size, horizontal, vertical);
}

}  // namespace skinner
