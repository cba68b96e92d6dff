// Text in every script, judged by its pixels: characters the chosen face lacks are drawn
// by an installed face that has them (never as missing-glyph boxes), Arabic letters join,
// marks sit on their letters, right-to-left text reads from the right, and the coverage
// query agrees with what is drawn.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/font/font_face.h"

namespace font_scripts_test {

using platform::font::Coverage;
using platform::font::FontFace;

// Code points no installed face has (the last private-use characters of plane 16).
constexpr char16_t unknown_pair[] = u"\U0010FFFD";

std::string codes(std::u16string_view text) {
  std::string out;
  for (char16_t c : text) out += std::to_string(static_cast<unsigned>(c)) + " ";
  return out;
}

// The first row with any ink, from the top of the line box.
int ink_top(const Coverage& c) {
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x)
      if (c.alpha[static_cast<std::size_t>(y) * c.width + x] != 0) return c.top + y;
  return c.top + c.height;
}

class FontScripts : public ::testing::Test {
 protected:
  void SetUp() override {
    face_ = FontFace::open({.face = "Tahoma", .height = -16});
    ASSERT_TRUE(face_);
  }
  bool same_pixels(std::u16string_view a, std::u16string_view b) {
    const Coverage x = face_->render(a), y = face_->render(b);
    return x.left == y.left && x.top == y.top && x.width == y.width && x.height == y.height && x.alpha == y.alpha;
  }
  std::unique_ptr<FontFace> face_;
};

// One line in each script the player's library may hold. Every character is covered, and
// none of them is drawn as the box a character no face has is drawn with.
TEST_F(FontScripts, EveryScriptIsDrawnWithRealGlyphs) {
  ASSERT_FALSE(face_->covers(U'\U0010FFFD'));
  const std::u16string box(unknown_pair);
  const struct {
    const char* script;
    std::u16string text;
  } lines[] = {
      {"Chinese", u"月亮代表我的心"},
      {"Japanese", u"さくらサクラ桜"},
      {"Korean", u"아리랑"},
      {"Hebrew", u"שיר השירים"},
      {"Arabic", u"أم كلثوم"},
      {"Devanagari", u"संगीत"},
      {"Thai", u"เพลงไทย"},
      {"Cyrillic and Greek", u"Песня Ωδή"},
      {"emoji", u"\U0001F3B5\U0001F3B6\u266B"},
  };
  for (const auto& line : lines) {
    SCOPED_TRACE(line.script);
    const Coverage drawn = face_->render(line.text);
    EXPECT_GT(face_->measure(line.text).width, 0);
    EXPECT_FALSE(drawn.alpha.empty());
    for (std::size_t i = 0; i < line.text.size(); ++i) {
      char32_t c = line.text[i];
      std::u16string one(1, line.text[i]);
      if (c >= 0xD800 && c <= 0xDBFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (line.text[i + 1] - 0xDC00);
        one += line.text[++i];
      }
      if (c == U' ') continue;
      EXPECT_TRUE(face_->covers(c)) << std::hex << static_cast<unsigned>(c);
      EXPECT_FALSE(same_pixels(one, box)) << std::hex << static_cast<unsigned>(c) << " is drawn as a box";
    }
    // The same number of characters no face has: boxes, which the real line is not.
    std::u16string boxes;
    for (std::size_t i = 0; i < line.text.size(); ++i) boxes += box;
    EXPECT_FALSE(same_pixels(line.text, boxes));
  }
}

// Measuring uses the faces drawing uses: a fallback character's width is its glyph's, the
// line's width is the sum, and what is drawn fits the measured width.
TEST_F(FontScripts, MeasuringAgreesWithDrawingAcrossFaces) {
  const std::u16string mixed = u"Tunewell 音乐 Музыка";
  const int width = face_->measure(mixed).width;
  EXPECT_EQ(width, face_->measure(u"Tunewell ").width + face_->measure(u"音乐").width +
                       face_->measure(u" Музыка").width);
  // An ideograph is about an em wide, not a box's width.
  EXPECT_NEAR(face_->measure(u"音").width, 16, 2);
  const Coverage drawn = face_->render(mixed);
  EXPECT_LE(drawn.left + drawn.width, width + 2);
  EXPECT_GE(drawn.left, -2);
  // Drawing only what lies before a limit keeps the start of the line as it was.
  const Coverage cut = face_->render(mixed, face_->measure(u"Tunewell ").width);
  EXPECT_LT(cut.width, drawn.width);
  EXPECT_EQ(cut.alpha.size(), static_cast<std::size_t>(cut.width) * cut.height);
}

// Shaping: Arabic letters take their joined forms, and zero-width non-joiners between them
// (which draw nothing) leave them isolated; a combining accent sits on its letter without
// widening the text; Devanagari and Thai marks do not add width of their own.
TEST_F(FontScripts, ShapingJoinsLettersAndPlacesMarks) {
  const std::u16string joined = u"سلام";
  const std::u16string isolated = u"س\u200Cل\u200Cا\u200Cم";
  EXPECT_FALSE(same_pixels(joined, isolated));
  // Isolated forms are wider than the joined ones.
  EXPECT_GT(face_->measure(isolated).width, face_->measure(joined).width);

  EXPECT_EQ(face_->measure(u"e\u0301").width, face_->measure(u"e").width);
  EXPECT_LT(ink_top(face_->render(u"e\u0301")), ink_top(face_->render(u"e")));  // the accent is above

  // A vowel sign above a Thai consonant, and a Devanagari virama joining two consonants.
  EXPECT_EQ(face_->measure(u"\u0E01\u0E34").width, face_->measure(u"\u0E01").width);
  EXPECT_FALSE(same_pixels(u"\u0915\u094D\u0937", u"\u0915\u094D\u200C\u0937"));
}

// Right-to-left text reads from the right: under an explicit left-to-right override a
// Hebrew word typed backwards draws exactly as the word itself. The paragraph direction
// comes from the first strong character, and numbers stay left to right inside it.
TEST_F(FontScripts, RightToLeftTextIsReordered) {
  const struct {
    std::u16string logical;
    std::u16string visual;  // as drawn, from left to right
  } cases[] = {
      {u"שלום", u"םולש"},
      {u"שיר השירים", u"םירישה ריש"},
      {u"abc שלום def", u"abc םולש def"},
      {u"שלום abc", u"abc םולש"},
      {u"שיר 42", u"42 ריש"},
      {u"(שלום)", u"(םולש)"},  // brackets are mirrored in a right-to-left run
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(codes(c.logical));
    EXPECT_TRUE(same_pixels(c.logical, u"\u202D" + c.visual + u"\u202C"));
    EXPECT_FALSE(same_pixels(c.logical, u"\u202D" + c.logical + u"\u202C"));
    EXPECT_EQ(face_->measure(c.logical).width, face_->measure(c.visual).width);
  }
}

// Hostile text: unpaired surrogates, explicit embeddings nested far past the limit, lone
// marks and joiners, and very long lines are drawn or measured without trouble.
TEST_F(FontScripts, HostileTextIsDrawnWithoutTrouble) {
  std::u16string deep;
  for (int i = 0; i < 300; ++i) deep += i % 2 ? u"\u202B" : u"\u202E";
  deep += u"שלום abc";
  std::u16string long_mixed;
  for (int i = 0; i < 2000; ++i) long_mixed += u"a音ש\u0301\u200D";
  for (const std::u16string& text :
       {deep, long_mixed, std::u16string(u"\u0301\u200C\u202C\u2069"), std::u16string(u"\xDC00\xD800 \xD800")}) {
    SCOPED_TRACE(codes(text.substr(0, 8)));
    const int width = face_->measure(text).width;
    EXPECT_GE(width, 0);
    const Coverage c = face_->render(text, 500);
    EXPECT_EQ(c.alpha.size(), static_cast<std::size_t>(c.width) * c.height);
  }
}

}  // namespace
