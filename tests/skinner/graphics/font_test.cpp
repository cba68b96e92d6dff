// Fonts: parsing descriptions, the point-to-pixel rule, the cache and measuring.
#include <gtest/gtest.h>

#include <optional>

#include "skinner/graphics/font.h"
#include "skinner/graphics/font_rep.h"

namespace font_test {

using skinner::FontDescription;
using skinner::Point;

// The four integers become the size and three flags, where any nonzero flag is true (5 gives
// true). The face is the rest of the text after one separator, with trailing spaces kept and cut
// to 31 characters. Leading spaces, tabs and a '+' sign are accepted. Sizes must fit in 32 signed
// bits. A wrong count of integers, a non-digit, a comma, or a name joined to the last integer all
// fail.
TEST(FontDescription, Parsing) {
  struct Case {
    std::u16string text;
    std::optional<FontDescription> want;
  } cases[] = {
      {u"9 1 0 0 Tahoma", FontDescription{9, true, false, false, u"Tahoma"}},
      {u"  -12\t0 5 1   DejaVu Sans  ", FontDescription{-12, false, true, true, u"DejaVu Sans  "}},
      {u"+8 0 0 0 A", FontDescription{8, false, false, false, u"A"}},
      {u"9 1 0 0", FontDescription{9, true, false, false, u""}},  // no face: the default one
      {u"9 1 0 0 ", FontDescription{9, true, false, false, u""}},
      {u"9 0 0 0 " + std::u16string(40, u'x'), FontDescription{9, false, false, false, std::u16string(31, u'x')}},
      {u"2147483647 0 0 0 F", FontDescription{2147483647, false, false, false, u"F"}},
      {u"-2147483648 0 0 0 F", FontDescription{-2147483647 - 1, false, false, false, u"F"}},
      {u"9 1 0", std::nullopt},  // an integer missing
      {u"", std::nullopt},
      {u"Tahoma 9 1 0 0", std::nullopt},
      {u"9 x 0 0 Tahoma", std::nullopt},
      {u"9,1 0 0 Tahoma", std::nullopt},
      {u"9 1 0 0Tahoma", std::nullopt},
      {u"9 - 0 0 Tahoma", std::nullopt},
      {u"2147483648 0 0 0 F", std::nullopt},  // beyond 32 bits
      {u"99999999999999999999 0 0 0 F", std::nullopt},
  };
  // A mismatch in whether a value came back stops the test, since comparing the values would then
  // be meaningless. Each char16_t is narrowed for the message, which suits these ASCII texts.
  for (const Case& c : cases) {
    const std::optional<FontDescription> got = skinner::parse_font_description(c.text);
    ASSERT_EQ(got.has_value(), c.want.has_value()) << std::string(c.text.begin(), c.text.end());
    if (got) {
      EXPECT_EQ(*got, *c.want) << std::string(c.text.begin(), c.text.end());
    }
  }
}

// Every case fits pixels = -(points * scale * 4 / 3), truncated toward zero. For example, 8 points
// at scale 1 gives 10.67, kept as 10, so -10. A negative size gives a positive height. 2147483647
// at scale 4 needs a 64-bit product.
TEST(FontDescription, PointsToPixels) {
  struct Case {
    std::int32_t points;
    int scale;
    std::int64_t want;
  } cases[] = {
      {9, 1, -12}, {9, 2, -24}, {8, 1, -10},  // 10.67 truncated
      {10, 3, -40}, {-9, 1, 12}, {0, 4, 0}, {7, 1, -9},
      {2147483647, 4, -11453246117},  // no overflow on the way
  };
  for (const Case& c : cases)
    EXPECT_EQ(skinner::font_pixel_height(c.points, c.scale), c.want) << c.points << " x" << c.scale;
}

// The constructor argument is the scale, which multiplies the pixel height: -12 at scale 1 and -24
// at scale 2. measure_text returns the width in x and the line height in y.
TEST(Font, MeasuresWithTheCharacterHeightRule) {
  skinner::Font small(1), large(2), bold(1);
  small.set_description(u"9 0 0 0 Tahoma");  // Tahoma falls back to a sans face
  large.set_description(u"9 0 0 0 Tahoma");
  bold.set_description(u"9 1 0 0 Tahoma");
  ASSERT_TRUE(small.has_rep());
  ASSERT_TRUE(large.has_rep());
  ASSERT_TRUE(bold.has_rep());
  EXPECT_EQ(small.rep()->pixel_height(), -12);
  EXPECT_EQ(large.rep()->pixel_height(), -24);

  const Point s = small.measure_text(u"Hello, world");
  const Point l = large.measure_text(u"Hello, world");
  const Point b = bold.measure_text(u"Hello, world");
  // A 12-pixel character height: the line is a little taller than the em.
  EXPECT_GE(s.y, 12);
  EXPECT_LE(s.y, 18);
  EXPECT_GT(s.x, 40);
  // Doubling the scale must roughly double both dimensions, within a few pixels.
  EXPECT_NEAR(l.x, 2 * s.x, 6);
  EXPECT_NEAR(l.y, 2 * s.y, 3);
  // Bold text comes out wider but keeps the same line height.
  EXPECT_GT(b.x, s.x);
  EXPECT_EQ(b.y, s.y);

  // Empty text: width 0, the line's height.
  EXPECT_EQ(small.measure_text(u""), Point(0, s.y));
  // Widths add up.
  EXPECT_EQ(small.measure_text(u"ab").x, small.measure_text(u"a").x + small.measure_text(u"b").x);
  // A lone surrogate measures like any unknown character instead of breaking the text.
  EXPECT_GT(small.measure_text(u"a\xD800" u"b").x, small.measure_text(u"ab").x);
}

// "100000 0 0 0 Tahoma" parses as a description, yet still gives no rep, so Font refuses sizes
// beyond the parser's own range checks.
TEST(Font, DescriptionsThatMakeNoFont) {
  for (const char16_t* text : {u"9 1 0", u"", u"bold Tahoma", u"100000 0 0 0 Tahoma"}) {
    skinner::Font font(1);
    font.set_description(text);
    EXPECT_FALSE(font.has_rep()) << std::u16string_view(text).size();
    // Without a rep, even empty text measures (0, 0), not a line height.
    EXPECT_EQ(font.measure_text(u"text"), Point(0, 0));
    EXPECT_EQ(font.measure_text(u""), Point(0, 0));
  }
  skinner::Font unset(1);
  EXPECT_FALSE(unset.has_rep());
  EXPECT_EQ(unset.measure_text(u"x"), Point(0, 0));
  // Four numbers and no face name: the system's default face.
  skinner::Font no_face(1);
  no_face.set_description(u"9 0 0 0");
  EXPECT_TRUE(no_face.has_rep());
}

// Reps are shared by scale and description. The same pair gives the same pointer, through copies
// and after assignment too. A different scale or a different last flag gives another rep.
TEST(Font, CacheSharesOneRepPerScaleAndDescription) {
  skinner::Font a(1), b(1), c(2), d(1);
  a.set_description(u"9 0 0 0 Tahoma");
  b.set_description(u"9 0 0 0 Tahoma");
  c.set_description(u"9 0 0 0 Tahoma");
  d.set_description(u"9 0 0 1 Tahoma");
  skinner::Font copy = a;
  EXPECT_EQ(a.rep(), b.rep());
  EXPECT_EQ(a.rep(), copy.rep());
  EXPECT_NE(a.rep(), c.rep());
  EXPECT_NE(a.rep(), d.rep());
  EXPECT_EQ(copy.description(), u"9 0 0 0 Tahoma");
  EXPECT_EQ(c.scale(), 2);
  copy = d;
  EXPECT_EQ(copy.rep(), d.rep());
}

}  // namespace
