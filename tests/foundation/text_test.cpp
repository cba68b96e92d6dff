#include "foundation/text.h"

#include <gtest/gtest.h>

using namespace liba;

TEST(Text, Utf8RoundTripAndFaults) {
  EXPECT_EQ(utf8_to_utf16("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB5"), u"a\u00e9\u20ac\U0001F3B5");
  EXPECT_EQ(utf16_to_utf8(u"a\u00e9\u20ac\U0001F3B5"), "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB5");
  // Overlong, truncated and surrogate encodings are not valid UTF-8.
  for (const char* bad : {"\xC0\xAF", "\xE2\x82", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xFF"})
    EXPECT_FALSE(is_valid_utf8(bad)) << bad;
  EXPECT_EQ(utf16_to_utf8(std::u16string(1, 0xD800)), "\xEF\xBF\xBD");
}

// File names come back byte for byte: what is not UTF-8 travels as U+DC80..U+DCFF, one
// unit per byte, and two names that differ only there stay two names.
TEST(Text, FileNamesKeepEveryByte) {
  struct Case {
    std::string bytes;
    std::u16string wide;
  };
  const Case cases[] = {
      {"caf\xC3\xA9.mp3", u"caf\u00e9.mp3"},                   // valid UTF-8 as usual
      {"caf\xE9.mp3", u"caf\xDCE9.mp3"},                        // Latin-1 from an old card
      {"caf\xFF.mp3", u"caf\xDCFF.mp3"},
      {"\xE2\x82", u"\xDCE2\xDC82"},                            // truncated: each byte kept
      {"\xC0\xAF", u"\xDCC0\xDCAF"},                            // overlong
      {"\xED\xB2\x80", u"\xDCED\xDCB2\xDC80"},                  // an encoded surrogate
      {"\xF4\x90\x80\x80", u"\xDCF4\xDC90\xDC80\xDC80"},        // past U+10FFFF
      {"\xF0\x9F\x8E\xB5\x80", u"\U0001F3B5\xDC80"},            // a pair, then a stray byte
      {"\x80\xF0\x9F\x8E\xB5", u"\xDC80\U0001F3B5"},
      {"", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(file_name_to_utf16(c.bytes), c.wide);
    EXPECT_EQ(utf16_to_file_name(c.wide), c.bytes);
  }
  // Every single byte and every pair of bytes survives the round trip.
  for (int a = 0; a < 256; ++a)
    for (int b = 0; b < 256; ++b) {
      const std::string bytes{static_cast<char>(a), static_cast<char>(b)};
      ASSERT_EQ(utf16_to_file_name(file_name_to_utf16(bytes)), bytes) << a << " " << b;
    }
  // Wide text that no file name produced: a lone surrogate outside the byte range, or a
  // high one, still becomes U+FFFD.
  EXPECT_EQ(utf16_to_file_name(std::u16string(1, 0xD800)), "\xEF\xBF\xBD");
  EXPECT_EQ(utf16_to_file_name(std::u16string(1, 0xDC7F)), "\xEF\xBF\xBD");
}

TEST(Text, NarrowTextIsUtf8ElseWindows1252) {
  EXPECT_EQ(narrow_to_wide("caf\xC3\xA9"), u"caf\u00e9");
  EXPECT_EQ(narrow_to_wide("caf\xE9 \x80"), u"caf\u00e9 \u20ac");
}

TEST(Text, CaseFolding) {
  EXPECT_TRUE(equal_ignore_case(u"B.SKIN", u"b.skin"));
  EXPECT_TRUE(equal_ignore_case(u"\u00c9T\u00c9", u"\u00e9t\u00e9"));
  EXPECT_TRUE(equal_ignore_case(u"\u0416\u0401", u"\u0436\u0451"));
  EXPECT_FALSE(equal_ignore_case(u"a", u"ab"));
}

TEST(Text, NumbersUseTheFormatsOfTheLog) {
  EXPECT_EQ(to_u16(std::int32_t{-5}), u"-5");
  EXPECT_EQ(to_u16(0.5), u"0.500000");
  EXPECT_EQ(to_u16(123456789012L), u"123456789012");
}
