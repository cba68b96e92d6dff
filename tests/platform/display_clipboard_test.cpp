// The displays' clipboard text: cut to a number of bytes without splitting a UTF-8
// sequence, and the headless display's clipboard, which behaves as the system's does.
#include <gtest/gtest.h>

#include <string>

#include "platform/display/headless/display_headless.h"
#include "platform/display/utf8_prefix.h"

namespace display_clipboard_test {

using platform::utf8_prefix;

TEST(DisplayClipboard, APrefixNeverEndsInsideASequence) {
  struct Case {
    std::string text;
    std::size_t max;
    std::string prefix;
  } cases[] = {
      {"", 0, ""},
      {"abc", 0, ""},
      {"abc", 2, "ab"},
      {"abc", 9, "abc"},
      {"a\xE2\x82\xAC", 2, "a"},                   // cut after the lead byte
      {"a\xE2\x82\xAC", 3, "a"},                   // cut after the first continuation byte
      {"a\xE2\x82\xAC" "b", 4, "a\xE2\x82\xAC"},   // the cut falls after the sequence
      {"\xF0\x9F\x98\x80" "x", 3, ""},             // a four-byte sequence cut short
      {"ab\xC3", 3, "ab\xC3"},                     // what fits is not checked
      {"\x80\x80\x80\x80\x80\x80", 4, "\x80\x80\x80\x80"},  // no lead byte near: cut anywhere
  };
  for (const Case& c : cases) EXPECT_EQ(std::string(utf8_prefix(c.text, c.max)), c.prefix) << c.text << " @" << c.max;
}

TEST(DisplayClipboard, TheHeadlessClipboardKeepsTextLikeTheSystems) {
  platform::DisplayHeadless display(10, 10);
  EXPECT_EQ(display.clipboard_text(100), "");
  EXPECT_TRUE(display.set_clipboard_text("gr\xC3\xBC\xC3\x9F" "e"));
  EXPECT_EQ(display.clipboard_text(100), "gr\xC3\xBC\xC3\x9F" "e");
  EXPECT_EQ(display.clipboard_text(3), "gr");
  EXPECT_TRUE(display.set_clipboard_text(std::string("before\0after", 12)));  // as a C string
  EXPECT_EQ(display.clipboard_text(100), "before");
}

}  // namespace
