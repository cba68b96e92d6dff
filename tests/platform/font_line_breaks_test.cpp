// Where lines may break between characters without a space: between ideographs and kana,
// between Thai words (by dictionary), never before closing punctuation or inside a word
// of a script that uses spaces, never inside a surrogate pair.
#include "platform/font/line_breaks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace font_line_breaks_test {

TEST(LineBreaks, BetweenCharactersOfScriptsWithoutSpaces) {
  const struct {
    std::u16string text;
    std::vector<std::size_t> breaks;
  } cases[] = {
      {u"中文歌", {1, 2}},
      {u"中文。歌", {1, 3}},              // not before the full stop
      {u"「中文」歌", {2, 4}},             // not after the opening bracket, not before the closing one
      {u"さくらサクラ", {1, 2, 3, 4, 5}},
      {u"Tunewell播放器", {8, 9, 10}},     // the Latin word stays whole
      {u"中 文", {}},                      // a space is the caller's break
      {u"Wide-wide Ωδή Песня", {}},       // no break after a hyphen, none in Greek or Cyrillic
      {u"\U00020000\U00020001", {2}},     // ideographs outside the basic plane
      {u"เพลงไทย", {4}},                  // two Thai words
      {u"", {}},
  };
  for (const auto& c : cases) {
    const std::vector<bool> got = platform::font::breaks_between_characters(c.text);
    ASSERT_EQ(got.size(), c.text.size() + 1);
    std::vector<std::size_t> at;
    for (std::size_t i = 0; i < got.size(); ++i)
      if (got[i]) at.push_back(i);
    EXPECT_EQ(at, c.breaks) << std::string(c.text.begin(), c.text.end()).size();
  }
}

}  // namespace
