// The nine-part layout checked pixel by pixel on small pictures: corner reduction, tiling
// and stretching, one-skin-pixel strips, the hard mask and the alpha arithmetic.
#include "skinner/graphics/nine_part.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace nine_part_test {

using skinner::Bitmap;
using skinner::NinePartSource;
using skinner::PixelRect;
using skinner::Point;

// Pixels spelled as letters: a letter c is the colour 0xFF0000cc, '.' the background.
std::uint32_t letter(char c) { return c == '.' ? 0xFF000000u : 0xFF000000u | static_cast<unsigned char>(c); }

Bitmap from_rows(const std::vector<std::string>& rows) {
  Bitmap b(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
  for (int y = 0; y < b.height(); ++y)
    for (int x = 0; x < b.width(); ++x) b.set_pixel(x, y, letter(rows[y][x]));
  return b;
}

std::vector<std::string> rows_of(const Bitmap& b) {
  std::vector<std::string> rows;
  for (int y = 0; y < b.height(); ++y) {
    std::string row;
    for (int x = 0; x < b.width(); ++x) {
      const std::uint32_t p = b.pixel(x, y) & 0xFFFFFF;
      row += p == 0 ? '.' : p < 128 ? static_cast<char>(p) : '?';
    }
    rows.push_back(row);
  }
  return rows;
}

// Draws the source with its points into a fresh target of `canvas` size filled with '.'.
std::vector<std::string> draw(const Bitmap& colour, Point p1, Point p2, Point p3, Point p4, int fill_mode,
                              Point canvas, Point position, Point size, int scale = 1, const Bitmap* mask = nullptr,
                              PixelRect clip = {0, 0, 1000, 1000}) {
  Bitmap target(canvas.x, canvas.y, letter('.'));
  NinePartSource source;
  source.colour = &colour;
  source.mask = mask;
  source.p1 = p1;
  source.p2 = p2;
  source.p3 = p3;
  source.p4 = p4;
  source.fill_mode = fill_mode;
  source.scale = scale;
  skinner::draw_nine_part(target, clip, source, position, size);
  return rows_of(target);
}

using Rows = std::vector<std::string>;

TEST(NinePart, CornerReduction) {
  struct Case {
    std::int64_t first, last, length, want_first, want_last;
  } cases[] = {
      {10, 10, 16, 8, 8},  // t = 4
      {10, 4, 12, 9, 3},   // t = 2
      {1, 10, 4, 0, 4},    // t = 7: first -2 becomes 0, last 6 - 2
      {10, 1, 4, 4, 0},    // the mirror image
      {3, 3, 10, 3, 3},    // fits: unchanged
      {5, 5, 1, 1, 0},     // t = 9: 5 - 4 and 5 - 5
      {0, 7, 3, 0, 3},
  };
  for (const Case& c : cases) {
    std::int64_t first = c.first, last = c.last;
    skinner::reduce_corners(first, last, c.length);
    EXPECT_EQ(first, c.want_first) << c.first << " " << c.last << " into " << c.length;
    EXPECT_EQ(last, c.want_last) << c.first << " " << c.last << " into " << c.length;
  }
}

const Bitmap square = from_rows({"abcd", "efgh", "ijkl", "mnop"});

TEST(NinePart, TilesFromTheStripStartAndCutsTheLastCopy) {
  EXPECT_EQ(draw(square, {0, 0}, {1, 1}, {3, 3}, {4, 4}, 0, {8, 7}, {1, 1}, {6, 5}),
            (Rows{"........",  //
                  ".abcbcd.",  //
                  ".efgfgh.",  //
                  ".ijkjkl.",  //
                  ".efgfgh.",  //
                  ".mnonop.",  //
                  "........"}));
}

TEST(NinePart, StretchesEdgesAndMiddle) {
  EXPECT_EQ(draw(square, {0, 0}, {1, 1}, {3, 3}, {4, 4}, 1, {6, 5}, {0, 0}, {6, 5}),
            (Rows{"abbccd",  //
                  "effggh",  //
                  "effggh",  //
                  "ijjkkl",  //
                  "mnnoop"}));
  // Shrinking picks source pixels the same way.
  EXPECT_EQ(draw(from_rows({"abcdefgh"}), {0, 0}, {1, 0}, {7, 1}, {8, 1}, 1, {5, 1}, {0, 0}, {5, 1}),
            (Rows{"abdfh"}));
}

TEST(NinePart, CornersShrinkIntoSmallTargets) {
  // Corners of 3 and 2 into a width of 3: t = 2, left 2, right 1 (the outer pixels).
  const Bitmap row = from_rows({"abcxyz"});
  EXPECT_EQ(draw(row, {0, 0}, {3, 0}, {4, 1}, {6, 1}, 0, {3, 1}, {0, 0}, {3, 1}), (Rows{"abz"}));
  // A source region inside a larger bitmap: the points choose it.
  const Bitmap sheet = from_rows({"......", ".abcd.", ".efgh.", "......"});
  EXPECT_EQ(draw(sheet, {1, 1}, {2, 1}, {4, 3}, {5, 3}, 0, {6, 2}, {0, 0}, {6, 2}),
            (Rows{"abcbcd", "efgfgh"}));
}

TEST(NinePart, ClipAndCanvasBoundsLimitTheDrawing) {
  EXPECT_EQ(draw(square, {0, 0}, {1, 1}, {3, 3}, {4, 4}, 0, {8, 7}, {1, 1}, {6, 5}, 1, nullptr, {2, 2, 5, 4}),
            (Rows{"........",  //
                  "........",  //
                  "..fgf...",  //
                  "..jkj...",  //
                  "........",  //
                  "........",  //
                  "........"}));
  // Partly off the target on every side, and an absurd size: only what is on it is drawn.
  EXPECT_EQ(draw(square, {0, 0}, {1, 1}, {3, 3}, {4, 4}, 0, {3, 2}, {-1, -1}, {4, 3}),
            (Rows{"fgh", "nop"}));
  EXPECT_EQ(draw(square, {0, 0}, {1, 1}, {3, 3}, {4, 4}, 0, {3, 2}, {0, 0}, {2000000000, 2000000000}),
            (Rows{"abc", "efg"}));
  // Nothing for a size that is not positive both ways.
  EXPECT_EQ(draw(square, {0, 0}, {1, 1}, {3, 3}, {4, 4}, 0, {2, 1}, {0, 0}, {0, 5}), (Rows{".."}));
}

TEST(NinePart, PointsOutsideTheBitmapDrawOnlyWhatExists) {
  // A skin may carry any points: source pixels that do not exist are simply not drawn.
  EXPECT_EQ(draw(square, {-2, 0}, {-1, 0}, {9, 1}, {10, 1}, 1, {6, 1}, {0, 0}, {6, 1}), (Rows{"..b..."}));
  // Points in the wrong order: a negative corner or middle counts as empty.
  EXPECT_EQ(draw(square, {3, 3}, {1, 1}, {0, 0}, {2, 2}, 0, {3, 2}, {0, 0}, {3, 2}), (Rows{".ab", ".ef"}));
}

// A picture of one skin pixel magnified twice, except that the pixels after the first of
// each strip differ, so that a fill is told apart from a tile.
const Bitmap one_pixel_strips = from_rows({"aaBbcc",  //
                                           "aabbcc",  //
                                           "DdFfhh",  //
                                           "ddffhh",  //
                                           "iikkmm",  //
                                           "iikkmm"});

TEST(NinePart, OneSkinPixelStripsAreSolidFills) {
  // Top edge 2x2 from (2,0), left edge 2x2 from (0,2), middle 2x2 from (2,2): each a fill
  // in its first pixel's colour; the corners are copied as they are.
  EXPECT_EQ(draw(one_pixel_strips, {0, 0}, {2, 2}, {4, 4}, {6, 6}, 0, {7, 6}, {0, 0}, {7, 6}, 2),
            (Rows{"aaBBBcc",  //
                  "aaBBBcc",  //
                  "DDFFFhh",  //
                  "DDFFFhh",  //
                  "iikkkmm",  //
                  "iikkkmm"}));
  // At scale 1 the same strips are not one skin pixel: tiled as usual.
  EXPECT_EQ(draw(one_pixel_strips, {0, 0}, {2, 2}, {4, 4}, {6, 6}, 0, {7, 6}, {0, 0}, {7, 6}, 1),
            (Rows{"aaBbBcc",  //
                  "aabbbcc",  //
                  "DdFfFhh",  //
                  "ddfffhh",  //
                  "iikkkmm",  //
                  "iikkkmm"}));
  // Into a width of 3 the corners become 2 and 1: the left edge (2 wide, one skin pixel)
  // is a fill, the right edge (1 wide on the target) is copied.
  EXPECT_EQ(draw(one_pixel_strips, {0, 0}, {2, 2}, {4, 4}, {6, 6}, 0, {3, 6}, {0, 0}, {3, 6}, 2),
            (Rows{"aac", "aac", "DDh", "DDh", "iim", "iim"}));
}

TEST(NinePart, HardMaskKeepsTheTargetWhereTheMaskIsBlack) {
  // '#' white (opaque), '.' black (transparent), 'g' grey (not black: opaque).
  auto mask_of = [](const std::vector<std::string>& rows) {
    Bitmap m(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
    for (int y = 0; y < m.height(); ++y)
      for (int x = 0; x < m.width(); ++x)
        m.set_pixel(x, y, rows[y][x] == '#' ? 0xFFFFFFFFu : rows[y][x] == 'g' ? 0xFF808080u : 0xFF000000u);
    return m;
  };
  const Bitmap mask = mask_of({"#.#g", "....", "####", "#..#"});
  EXPECT_EQ(draw(square, {0, 0}, {0, 0}, {4, 4}, {4, 4}, 0, {4, 4}, {0, 0}, {4, 4}, 1, &mask),
            (Rows{"a.cd", "....", "ijkl", "m..p"}));

  // One-skin-pixel strips under a mask are drawn only where the mask is white there.
  const Bitmap strips_mask = mask_of({"######",  //
                                      "######",  //
                                      "##g###",  //
                                      "######",  //
                                      "######",  //
                                      "######"});
  EXPECT_EQ(draw(one_pixel_strips, {0, 0}, {2, 2}, {4, 4}, {6, 6}, 0, {7, 6}, {0, 0}, {7, 6}, 2, &strips_mask),
            (Rows{"aaBBBcc",  //
                  "aaBBBcc",  //
                  "DD...hh",  //
                  "DD...hh",  //
                  "iikkkmm",  //
                  "iikkkmm"}));
}

// Independent statement of the blend: per channel, target + floor(alpha * (source -
// target) / 256).
std::uint32_t reference_blend(std::uint32_t t, std::uint32_t s) {
  const int a = static_cast<int>(s >> 24);
  std::uint32_t out = 0xFF000000u;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int tc = (t >> shift) & 0xFF, sc = (s >> shift) & 0xFF;
    const int v = tc + static_cast<int>(std::floor(a * (sc - tc) / 256.0));
    out |= static_cast<std::uint32_t>(v) << shift;
  }
  return out;
}

TEST(NinePart, AlphaBlendArithmetic) {
  struct Case {
    std::uint32_t target, source, want;
  } cases[] = {
      {0xFF000000, 0x80FFFFFF, 0xFF7F7F7F},  // half white over black
      {0xFFFFFFFF, 0x80000000, 0xFF7F7F7F},  // half black over white: the shift rounds down
      {0xFF000000, 0xFFFFFFFF, 0xFFFEFEFE},  // 255 is not quite opaque
      {0xFF123456, 0x00FFFFFF, 0xFF123456},  // 0 leaves the target
      {0xFF10FF00, 0x40FF00FF, 0xFF4BBF3F},
  };
  for (const Case& c : cases) EXPECT_EQ(skinner::blend_alpha(c.target, c.source), c.want) << std::hex << c.target;
  for (std::uint32_t a : {0u, 1u, 77u, 128u, 200u, 255u})
    for (std::uint32_t t : {0x000000u, 0x0000FFu, 0xFF0000u, 0x7F3FC0u, 0xFFFFFFu, 0x01FE01u})
      for (std::uint32_t s : {0x000000u, 0xFFFFFFu, 0x00FF00u, 0xFF00FFu, 0x813C02u})
        EXPECT_EQ(skinner::blend_alpha(0xFF000000u | t, a << 24 | s), reference_blend(t, a << 24 | s))
            << std::hex << a << " " << t << " " << s;
}

TEST(NinePart, AlphaMaskCompositesTheLayout) {
  // Colour 2x1 (white, red), mask blue values 128 and 255, tiled over a 3x1 target of
  // black; the mask's red and green are ignored.
  Bitmap colour(2, 1);
  colour.set_pixel(0, 0, 0xFFFFFFFF);
  colour.set_pixel(1, 0, 0xFFFF0000);
  Bitmap mask(2, 1);
  mask.set_pixel(0, 0, 0xFFFFFF80);
  mask.set_pixel(1, 0, 0xFF0000FF);
  Bitmap target(4, 1, 0xFF000000);
  target.set_pixel(3, 0, 0xFF00FF00);
  NinePartSource source;
  source.colour = &colour;
  source.mask = &mask;
  source.alpha = true;
  source.p3 = source.p4 = {2, 1};
  skinner::draw_nine_part(target, {0, 0, 100, 100}, source, {0, 0}, {4, 1});
  EXPECT_EQ(target.pixel(0, 0), 0xFF7F7F7Fu);
  EXPECT_EQ(target.pixel(1, 0), 0xFFFE0000u);
  EXPECT_EQ(target.pixel(2, 0), 0xFF7F7F7Fu);
  EXPECT_EQ(target.pixel(3, 0), reference_blend(0x00FF00, 0xFFFF0000u));

  // Clipped: pixels outside the clip keep their value.
  Bitmap clipped(4, 1, 0xFF000000);
  skinner::draw_nine_part(clipped, {1, 0, 2, 1}, source, {0, 0}, {4, 1});
  EXPECT_EQ(clipped.pixel(0, 0), 0xFF000000u);
  EXPECT_EQ(clipped.pixel(1, 0), 0xFFFE0000u);
  EXPECT_EQ(clipped.pixel(2, 0), 0xFF000000u);
}

TEST(NinePart, AlphaCompositeOfALargeClippedTargetMatchesThePlainLayouts) {
  // The same nine-part layout of the colour and of the mask, drawn plainly, blended by the
  // reference: what the alpha path must produce, band after band.
  Bitmap colour(7, 9), mask(7, 9);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 7; ++x) {
      colour.set_pixel(x, y, 0xFF000000u | static_cast<std::uint32_t>(x * 37 + y * 11) << 8 | (y * 29));
      mask.set_pixel(x, y, 0xFF000000u | static_cast<std::uint32_t>((x * 53 + y * 17) & 0xFF));
    }
  NinePartSource source;
  source.colour = &colour;
  source.p1 = {0, 0};
  source.p2 = {2, 3};
  source.p3 = {5, 7};
  source.p4 = {7, 9};
  const PixelRect clip{3, 5, 40, 97};
  for (int fill_mode : {0, 1}) {
    source.fill_mode = fill_mode;
    Bitmap colour_layout(45, 100, 0), mask_layout(45, 100, 0), target(45, 100, 0xFF336699);
    source.mask = nullptr;
    skinner::draw_nine_part(colour_layout, clip, source, {-4, 2}, {47, 101});
    source.colour = &mask;
    skinner::draw_nine_part(mask_layout, clip, source, {-4, 2}, {47, 101});
    source.colour = &colour;
    source.mask = &mask;
    source.alpha = true;
    skinner::draw_nine_part(target, clip, source, {-4, 2}, {47, 101});
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 45; ++x) {
        const bool inside = x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
        const std::uint32_t want =
            inside ? reference_blend(0x336699, (mask_layout.pixel(x, y) << 24) | (colour_layout.pixel(x, y) & 0xFFFFFF))
                   : 0xFF336699u;
        ASSERT_EQ(target.pixel(x, y), want) << x << "," << y << " fill " << fill_mode;
      }
    source.alpha = false;
  }
}

TEST(NinePart, SourceCoordinateMapping) {
  // Source x: left corner 0..2, middle 2..7, right corner 7..10; target 100..120.
  auto at = [](std::int64_t point, bool stretch) {
    return skinner::source_coordinate(point, 100, 20, 0, 2, 7, 10, stretch);
  };
  struct Case {
    std::int64_t point;
    std::optional<std::int64_t> tile, stretch;
  } cases[] = {
      {99, std::nullopt, std::nullopt}, {120, std::nullopt, std::nullopt},
      {100, 0, 0}, {101, 1, 1}, {102, 2, 2},  // up to and including the corner width
      {103, 3, 2}, {105, 5, 3}, {107, 2, 3}, {108, 3, 4}, {116, 6, 6},
      {117, 7, 7}, {118, 8, 8}, {119, 9, 9},  // the last three: the right corner
  };
  for (const Case& c : cases) {
    EXPECT_EQ(at(c.point, false), c.tile) << c.point;
    EXPECT_EQ(at(c.point, true), c.stretch) << c.point;
  }
  // An empty source middle maps every middle pixel to its start.
  EXPECT_EQ(skinner::source_coordinate(105, 100, 20, 0, 2, 2, 5, false), 2);
}

}  // namespace
