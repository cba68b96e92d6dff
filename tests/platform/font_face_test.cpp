// Fonts through fontconfig and FreeType: the glyph cache under a line longer than it.
#include <gtest/gtest.h>

#include <string>

#include "platform/font/font_face.h"

namespace {

using platform::font::FontFace;

// A line of more distinct characters than the glyph cache holds: every glyph it placed
// stays valid while the line is rendered (a cache emptied mid-line would leave the
// layout pointing at freed glyphs), and rendering it again gives the same pixels.
TEST(FontFace, ALineLongerThanTheGlyphCacheRendersWhole) {
  std::unique_ptr<FontFace> face = FontFace::open({.face = "", .height = -12});
  ASSERT_TRUE(face);
  std::u16string line;
  for (char16_t c = 0x4E00; c < 0x4E00 + 5000; ++c) line += c;  // CJK ideographs
  line += u"Tunewell";
  const platform::font::Coverage first = face->render(line);
  EXPECT_GE(first.width, face->measure(line).width);
  const platform::font::Coverage again = face->render(line);
  EXPECT_EQ(again.alpha, first.alpha);
}

}  // namespace
