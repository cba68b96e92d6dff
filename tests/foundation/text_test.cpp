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
