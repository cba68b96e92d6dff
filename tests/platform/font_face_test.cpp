// Fonts through fontconfig and FreeType: the glyph cache under a line longer than it.
#include <gtest/gtest.h>

#include <string>

#include "platform/font/font_face.h"

namespace font_face_test {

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

// A file name's byte that is not UTF-8 travels as U+DC80..U+DCFF; on screen it is the
// replacement character, the same glyph as U+FFFD, and the rest of the name is unharmed.
TEST(FontFace, EscapedBytesOfANameShowAsTheReplacementCharacter) {
  std::unique_ptr<FontFace> face = FontFace::open({.face = "", .height = -12});
  ASSERT_TRUE(face);
  for (char16_t escaped : {char16_t{0xDC80}, char16_t{0xDCE9}, char16_t{0xDCFF}}) {
    const std::u16string name = u"caf" + std::u16string(1, escaped) + u".mp3";
    const platform::font::Coverage shown = face->render(name);
    const platform::font::Coverage expected = face->render(u"caf\uFFFD.mp3");
    EXPECT_EQ(shown.width, expected.width);
    EXPECT_EQ(shown.alpha, expected.alpha);
    EXPECT_EQ(face->measure(name).width, face->measure(u"caf\uFFFD.mp3").width);
  }
  // After a character outside the basic plane (a surrogate pair) the escape still shows.
  EXPECT_EQ(face->render(u"\U0001F3B5\xDCE9").alpha, face->render(u"\U0001F3B5\uFFFD").alpha);
}

}  // namespace
