// The canvas: its clip stack, fills, text placement and the ellipsis.
#include "skinner/graphics/canvas_impl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "skinner/graphics/font.h"

namespace canvas_test {

using skinner::Bitmap;
using skinner::CanvasImpl;
using skinner::Color;
using skinner::PixelRect;
using skinner::Point;

constexpr std::uint32_t background = 0xFF000000;
constexpr Color white{255, 255, 255, 0};

// The smallest rectangle holding every pixel that differs from the background.
PixelRect ink(const Bitmap& b) {
  PixelRect r{b.width(), b.height(), 0, 0};
  for (int y = 0; y < b.height(); ++y)
    for (int x = 0; x < b.width(); ++x)
      if (b.pixel(x, y) != background) {
        r.left = std::min(r.left, x);
        r.top = std::min(r.top, y);
        r.right = std::max(r.right, x + 1);
        r.bottom = std::max(r.bottom, y + 1);
      }
  return r.empty() ? PixelRect{} : r;
}

TEST(CanvasClip, StackIntersectsAndRestores) {
  Bitmap bitmap(100, 80, background);
  CanvasImpl canvas(bitmap, {10, 10}, {50, 40});
  EXPECT_EQ(canvas.clip(), (PixelRect{10, 10, 60, 50}));

  canvas.push_clip({40, 0}, {100, 20});
  EXPECT_EQ(canvas.clip(), (PixelRect{40, 10, 60, 20}));
  // Outside the current clip: empty, its bottom-right set to its top-left.
  canvas.push_clip({0, 60}, {5, 5});
  EXPECT_EQ(canvas.clip(), (PixelRect{40, 60, 40, 60}));
  EXPECT_TRUE(canvas.clip().empty());
  canvas.fill_rect({0, 0}, {100, 80}, white);
  EXPECT_EQ(ink(bitmap), PixelRect{});

  canvas.pop_clip();
  EXPECT_EQ(canvas.clip(), (PixelRect{40, 10, 60, 20}));
  canvas.fill_rect({0, 0}, {100, 80}, white);
  EXPECT_EQ(ink(bitmap), (PixelRect{40, 10, 60, 20}));

  canvas.pop_clip();
  EXPECT_EQ(canvas.clip(), (PixelRect{10, 10, 60, 50}));
  // An unbalanced pop keeps the constructor's rectangle.
  canvas.pop_clip();
  EXPECT_EQ(canvas.clip_depth(), 1u);
  EXPECT_EQ(canvas.clip(), (PixelRect{10, 10, 60, 50}));
}

TEST(CanvasClip, FillUsesTheFirstThreeColourBytesInsideTheClip) {
  Bitmap bitmap(8, 8, background);
  CanvasImpl canvas(bitmap, {0, 0}, {8, 8});
  canvas.push_clip({2, 2}, {4, 4});
  canvas.fill_rect({-5, 3}, {100, 1}, Color{0x12, 0x34, 0x56, 0x78});
  EXPECT_EQ(ink(bitmap), (PixelRect{2, 3, 6, 4}));
  EXPECT_EQ(bitmap.pixel(2, 3), 0xFF123456u);
  // Rectangles past the 32-bit range or of negative size are no trouble.
  canvas.fill_rect({2147483000, 0}, {2147483000, 8}, white);
  canvas.fill_rect({4, 4}, {-3, -3}, white);
  EXPECT_EQ(ink(bitmap), (PixelRect{2, 3, 6, 4}));
  EXPECT_EQ(canvas.cursor(), skinner::Cursor::none);
  canvas.set_cursor(skinner::Cursor::hand);
  EXPECT_EQ(canvas.cursor(), skinner::Cursor::hand);
}

class CanvasText : public ::testing::Test {
 protected:
  void SetUp() override {
    font_.set_description(u"9 0 0 0 Tahoma");
    ASSERT_TRUE(font_.has_rep());
  }
  // The ink of one text drawn into a 200 x 60 rectangle at (20, 10) of a 240 x 80 bitmap.
  PixelRect drawn(std::u16string_view text, int horizontal, int vertical, bool ellipsis = false,
                  Point size = {200, 60}) {
    Bitmap bitmap(240, 80, background);
    CanvasImpl canvas(bitmap, {0, 0}, {240, 80});
    if (ellipsis)
      canvas.draw_text_ellipsis(font_, text, white, {20, 10}, size, horizontal, vertical);
    else
      canvas.draw_text(font_, text, white, {20, 10}, size, horizontal, vertical);
    last_ = bitmap;
    return ink(bitmap);
  }
  skinner::Font font_{1};
  Bitmap last_;
};

TEST_F(CanvasText, AlignsInTheRectangleWithoutBackground) {
  const Point extent = font_.measure_text(u"Wg");
  const PixelRect left_top = drawn(u"Wg", 0, 0);
  ASSERT_FALSE(left_top.empty());
  EXPECT_NEAR(left_top.left, 20, 1);
  EXPECT_GE(left_top.top, 10);
  EXPECT_LE(left_top.bottom, 10 + extent.y);
  // Only glyph pixels change: most of the line box stays as it was.
  EXPECT_LT(left_top.width(), extent.x + 2);

  const PixelRect centre = drawn(u"Wg", 1, 1);
  EXPECT_NEAR(centre.left - 20, (200 - extent.x) / 2, 2);
  EXPECT_NEAR(centre.top - left_top.top, (60 - extent.y) / 2, 1);

  const PixelRect right_bottom = drawn(u"Wg", 2, 2);
  EXPECT_NEAR(right_bottom.right, 220, 2);
  EXPECT_NEAR(right_bottom.top - left_top.top, 60 - extent.y, 1);
  EXPECT_EQ(right_bottom.height(), left_top.height());
}

TEST_F(CanvasText, ClipsToTheRectangleAndDrawsNothingWithoutAFont) {
  const PixelRect cut = drawn(u"A long line of text that does not fit", 0, 0, false, {30, 6});
  EXPECT_GE(cut.left, 20);
  EXPECT_LE(cut.right, 50);
  EXPECT_LE(cut.bottom, 16);

  Bitmap bitmap(50, 20, background);
  CanvasImpl canvas(bitmap, {0, 0}, {50, 20});
  skinner::Font broken(1);
  broken.set_description(u"9 1 Tahoma");
  canvas.draw_text(broken, u"text", white, {0, 0}, {50, 20}, 0, 0);
  canvas.draw_text_ellipsis(broken, u"text", white, {0, 0}, {5, 20}, 0, 0);
  EXPECT_EQ(ink(bitmap), PixelRect{});
}

TEST(CanvasEllipsis, BisectionKeepsTheLongestPrefixBelowTheWidth) {
  // Monospaced: 10 pixels a character, the ellipsis 7.
  auto width = [](std::size_t n) { return static_cast<std::int32_t>(10 * n); };
  struct Case {
    std::size_t length;
    std::int32_t limit;
    std::size_t want;
  } cases[] = {
      {10, 100, 9},  // 90 + 7 < 100
      {10, 97, 8},   // 90 + 7 is not below 97
      {10, 98, 9},
      {10, 17, 0},   // 10 + 7 is not below 17
      {10, 18, 1},
      {10, 5, 0},
      {1, 10, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(skinner::ellipsis_prefix(c.length, 7, c.limit, width), c.want) << c.length << " " << c.limit;
  // Against the longest fitting prefix found by counting, for uneven widths, wherever the
  // whole text does not fit (the only case the ellipsis asks about).
  auto uneven = [](std::size_t n) { return static_cast<std::int32_t>(n * n + 3 * n); };
  for (std::int32_t limit = 0; limit <= uneven(12); ++limit) {
    std::size_t expected = 0;
    for (std::size_t n = 0; n <= 12; ++n)
      if (uneven(n) + 5 < limit) expected = n;
    EXPECT_EQ(skinner::ellipsis_prefix(12, 5, limit, uneven), expected) << limit;
  }
}

TEST_F(CanvasText, EllipsisShortensATextAsWideAsTheRectangle) {
  const std::u16string text = u"Playlist of the evening";
  const Point extent = font_.measure_text(text);

  // Wider than the text: drawn as it is.
  drawn(text, 0, 0, true, {extent.x + 1, 20});
  const Bitmap whole = last_;
  drawn(text, 0, 0, false, {extent.x + 1, 20});
  EXPECT_EQ(whole.pixels(), last_.pixels());

  // Exactly as wide: shortened, and what is drawn is the kept prefix and U+2026.
  drawn(text, 0, 0, true, {extent.x, 20});
  const Bitmap shortened = last_;
  const std::int32_t ellipsis_width = font_.measure_text(u"\u2026").x;
  const std::size_t keep = skinner::ellipsis_prefix(
      text.size(), ellipsis_width, extent.x, [&](std::size_t n) { return font_.measure_text(text.substr(0, n)).x; });
  ASSERT_LT(keep, text.size());
  EXPECT_LT(font_.measure_text(text.substr(0, keep)).x + ellipsis_width, extent.x);
  drawn(text.substr(0, keep) + u"\u2026", 0, 0, false, {extent.x, 20});
  EXPECT_EQ(shortened.pixels(), last_.pixels());
  EXPECT_NE(shortened.pixels(), whole.pixels());
}

}  // namespace

namespace canvas_test {

// A right-to-left line that does not fit keeps its logical start, which is drawn at the
// right, and ends in the ellipsis at its logical end, which is drawn at the left.
TEST_F(CanvasText, EllipsisOfARightToLeftLineGoesAtItsLogicalEnd) {
  const std::u16string text = u"שיר השירים אשר לשלמה";
  const Point extent = font_.measure_text(text);
  const Point size{extent.x / 2, 20};
  drawn(text, 0, 0, true, size);
  const Bitmap shortened = last_;
  const std::int32_t ellipsis_width = font_.measure_text(u"\u2026").x;
  const std::size_t keep = skinner::ellipsis_prefix(
      text.size(), ellipsis_width, size.x, [&](std::size_t n) { return font_.measure_text(text.substr(0, n)).x; });
  ASSERT_GT(keep, 0u);
  ASSERT_LT(keep, text.size());
  // The same line as drawn, left to right under an explicit override: the ellipsis, then
  // the kept letters from the last to the first.
  std::u16string visual = text.substr(0, keep) + u"\u2026";
  std::reverse(visual.begin(), visual.end());
  drawn(u"\u202D" + visual + u"\u202C", 0, 0, false, size);
  EXPECT_EQ(shortened.pixels(), last_.pixels());
}

}  // namespace

namespace canvas_test {

// The ellipsis never cuts a character outside the basic plane in half (which would show
// the replacement character before the ellipsis): the kept prefix ends before the pair.
TEST_F(CanvasText, EllipsisKeepsSurrogatePairsWhole) {
  std::u16string text;
  for (int i = 0; i < 12; ++i) text += u"\U0001F3B5\U00020000";  // an emoji and an ideograph
  const std::int32_t ellipsis_width = font_.measure_text(u"\u2026").x;
  for (std::int32_t width = ellipsis_width; width < font_.measure_text(text).x; width += 3) {
    SCOPED_TRACE(width);
    const Point size{width, 20};
    drawn(text, 0, 0, true, size);
    const Bitmap shortened = last_;
    // Whole characters only: the longest run of pairs that fits with the ellipsis.
    std::size_t keep = 0;
    while (keep + 2 <= text.size() && font_.measure_text(text.substr(0, keep + 2)).x + ellipsis_width < width)
      keep += 2;
    drawn(text.substr(0, keep) + u"\u2026", 0, 0, false, size);
    EXPECT_EQ(shortened.pixels(), last_.pixels());
  }
}

}  // namespace
