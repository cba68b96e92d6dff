#pragma once
// The surface forms and controls paint on for one paint: a bitmap of ours with a stack of
// clip rectangles, and the operations to fill, draw pictures and draw text. Coordinates
// are the bitmap's; every operation touches only pixels inside the top clip rectangle.
//
// Threads: main thread only; a CanvasImpl lives for one paint.
#include <cstdint>
#include <string_view>
#include <vector>

#include "foundation/nocopy.h"
#include "skinner/graphics/bitmap.h"
#include "skinner/graphics/color.h"
#include "skinner/graphics/cursor.h"
#include "skinner/graphics/point.h"

namespace skinner {

class Font;
class Picture;

class CanvasImpl : liba::Nocopy {
 public:
  // Pushes the rectangle (origin, origin + size) as the first clip, which is never popped.
  CanvasImpl(Bitmap& bitmap, Point origin, Point size);

  // Pushes the intersection of the top rectangle with (position, position + size); an
  // empty intersection becomes an empty rectangle at its top-left corner.
  void push_clip(Point position, Point size);
  // Removes the top rectangle; the constructor's rectangle stays.
  void pop_clip();
  PixelRect clip() const { return clips_.back(); }
  std::size_t clip_depth() const { return clips_.size(); }

  void fill_rect(Point position, Point size, Color colour);
  void draw_picture(const Picture& picture, Point position, Point size);

  // One line of text in the rectangle, transparent background, no prefix processing.
  // Horizontal alignment 0 left, 1 centre, 2 right; vertical 0 top, 1 centre, 2 bottom.
  // The text is clipped to the rectangle. Nothing is drawn with a font that has no rep.
  void draw_text(const Font& font, std::u16string_view text, Color colour, Point position, Point size,
                 int horizontal, int vertical);
  // As draw_text, but a text at least as wide as the rectangle is cut to the longest
  // prefix that fits with a following U+2026, found by bisection; the prefix ends between
  // characters, never inside a surrogate pair. The ellipsis is at the logical end: on the
  // left of a right-to-left line.
  void draw_text_ellipsis(const Font& font, std::u16string_view text, Color colour, Point position, Point size,
                          int horizontal, int vertical);

  // Records the cursor to show (Cursor::none: the standard arrow); the display reads it
  // after the paint.
  void set_cursor(Cursor cursor) { cursor_ = cursor; }
  Cursor cursor() const { return cursor_; }

  Bitmap& bitmap() { return bitmap_; }

 private:
  // draw_text for a text whose extent is known.
  void draw_measured_text(const Font& font, std::u16string_view text, Point extent, Color colour, Point position,
                          Point size, int horizontal, int vertical);

  Bitmap& bitmap_;
  std::vector<PixelRect> clips_;
  Cursor cursor_ = Cursor::none;
};

// The prefix length that draw_text_ellipsis keeps of a text of `length` units: the
// bisection over [0, length] for the longest prefix whose width plus `ellipsis_width` is
// below `limit`. `width_of(n)` is the width of the first n units.
template <class WidthOf>
std::size_t ellipsis_prefix(std::size_t length, std::int32_t ellipsis_width, std::int32_t limit, WidthOf width_of) {
  std::size_t lo = 0, hi = length;
  for (;;) {
    const std::size_t mid = (lo + hi) / 2;
    if (width_of(mid) + ellipsis_width >= limit) {
      if (hi == mid) break;
      hi = mid;
    } else {
      if (lo == mid) break;
      lo = mid;
    }
  }
  return lo;
}

}  // namespace skinner
