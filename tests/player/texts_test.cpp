/*
 * Tests the pure text formatters for the browser and status line: file sizes, left shortening of
 * paths, clock times, the audio format line and the playing status. Width and translation come in
 * as callbacks, so each case can be traced by hand. The measure callback also counts its calls,
 * which bounds the work shortening does.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "foundation/text.h"
#include "player/browser_texts.h"
#include "player/status_texts.h"

namespace texts_test {

std::string n(std::u16string_view s) { return liba::utf16_to_utf8(s); }

TEST(FileSizeText, BytesThenWholeKibThenMibWithOneTruncatedDecimal) {
  // Sizes below 1024 are bytes, then whole KiB, then MiB truncated to one decimal after a comma:
  // 3.45 MiB shows as 3,4M and 2^64-1 as 17592186044415,9M.
  const std::vector<std::pair<std::uint64_t, std::u16string>> cases = {
      {0, u""},
      {1, u"1B"},
      {512, u"512B"},
      {1023, u"1023B"},
      {1024, u"1K"},
      {2047, u"1K"},
      {300 * 1024, u"300K"},
      {1048575, u"1023K"},
      {1048576, u"1,0M"},
      {1572864, u"1,5M"},
      {1048576 * 3 + 1048576 * 45 / 100, u"3,4M"},
      {1048576 * 2 - 1, u"1,9M"},
      {5ull << 30, u"5120,0M"},
      {std::numeric_limits<std::uint64_t>::max(), u"17592186044415,9M"},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(player::file_size_text(bytes), text) << bytes;
}

TEST(ShortenFromLeft, KeepsTheLongestTailThatFitsBehindThreeDots) {
  // Ten pixels a unit, five a dot.
  int measurements = 0;
  // Ten pixels per character and five per dot, so "..." is 15 wide.
  const player::MeasureText measure = [&](std::u16string_view text) {
    ++measurements;
    std::int32_t width = 0;
    for (char16_t c : text) width += c == u'.' ? 5 : 10;
    return width;
  };
  struct Case {
    std::u16string text;
    std::int32_t available;
    std::u16string expected;
  };
  // A text fits only when narrower than the room. "/music/rock" is 110 wide: at 110,
  // "...usic/rock" is 105; at 56, "...rock" is 55; at 55 it must drop to "...ock". The dots stay
  // even when they do not fit.
  const std::vector<Case> cases = {
      {u"/music/rock", 200, u"/music/rock"},
      {u"/music/rock", 111, u"/music/rock"},
      {u"/music/rock", 110, u"...usic/rock"},  // as wide as the room is too wide
      {u"/music/rock", 56, u"...rock"},
      {u"/music/rock", 55, u"...ock"},
      {u"/music/rock", 16, u"..."},
      {u"/music/rock", 0, u"..."},
      {u"", 0, u""},
      {u"/a/\U0001D11E\U0001D11E", 46, u"...\U0001D11E"},  // a pair is never split
      {u"/a/\U0001D11E\U0001D11E", 35, u"..."},
  };
  for (const Case& c : cases)
    EXPECT_EQ(player::shorten_from_left(c.text, c.available, measure), c.expected)
        << n(c.text) << " in " << c.available;

  // A long path costs a handful of measurements, not one per character.
  measurements = 0;
  const std::u16string long_path = u"/" + std::u16string(4000, u'x');
  // 105 is below 115, but ten x would make exactly 115.
  EXPECT_EQ(player::shorten_from_left(long_path, 115, measure), u"..." + std::u16string(9, u'x'));
  EXPECT_LT(measurements, 20);
}

TEST(TimeText, HoursMinutesSecondsOrHoursAloneFromTenHours) {
  struct Case {
    double seconds;
    bool sign;
    std::u16string expected;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  // Fractions are dropped; negative, NaN and -inf give an unsigned 0:00:00; from 36000 seconds
  // only hours show; inf and 1e300 give the same capped hour count.
  const std::vector<Case> cases = {
      {0, false, u"0:00:00"},          {0, true, u"0:00:00"},
      {0.999, true, u"0:00:00"},       {205, false, u"0:03:25"},
      {205.9, false, u"0:03:25"},      {3729, true, u"-1:02:09"},
      {35999, false, u"9:59:59"},      {36000, false, u"10 h"},
      {43200, true, u"-12 h"},         {-5, true, u"0:00:00"},
      {nan, true, u"0:00:00"},         {-inf, true, u"0:00:00"},
      {inf, false, u"277777777777 h"}, {1e300, true, u"-277777777777 h"},
  };
  for (const Case& c : cases) EXPECT_EQ(player::time_text(c.seconds, c.sign), c.expected) << c.seconds;
}

TEST(ClockText, ElapsedShowsThePositionRemainingTheRestWithASign) {
  // Remaining is duration minus position with a minus sign (300 - 95 = 205); at or past the end it
  // is an unsigned zero.
  EXPECT_EQ(player::clock_text(true, 205, 300), u"0:03:25");
  EXPECT_EQ(player::clock_text(false, 95, 300), u"-0:03:25");
  EXPECT_EQ(player::clock_text(false, 300, 300), u"0:00:00");
  EXPECT_EQ(player::clock_text(false, 310, 300), u"0:00:00");
}

TEST(FormatLine, RateBitsAndBitrateByIntegerDivision) {
  // Each figure is divided by 1000 and truncated: 44100 gives 44, and 999 gives 0kbps.
  EXPECT_EQ(player::format_line(44100, 16, 128000), u"44kHz 16bit 128kbps");
  EXPECT_EQ(player::format_line(8000, 16, 13000), u"8kHz 16bit 13kbps");
  EXPECT_EQ(player::format_line(11025, 8, 999), u"11kHz 8bit 0kbps");
}

TEST(StatusLine, IndexAndRepeatOrRandomThenTheCount) {
  // The index shown is one more than given; random replaces the index, except with one file. With
  // no translations the keys show, and Status_Play leaves no word.
  const std::map<std::u16string, std::u16string> english = {{u"Status_Play", u"Play"},
                                                            {u"Status_Random", u"Random"},
                                                            {u"Status_Repeat", u"Repeat"},
                                                            {u"Status_From", u"from"}};
  const std::map<std::u16string, std::u16string> none;
  struct Case {
    const std::map<std::u16string, std::u16string>* language;
    bool random, repeat;
    std::int32_t index, count;
    std::u16string expected;
  };
  const std::vector<Case> cases = {
      {&english, false, true, 2, 12, u"Play Repeat 3 from 12"},
      {&english, true, true, 2, 12, u"Play Random from 12"},
      {&english, true, false, 0, 2, u"Play Random from 2"},
      {&english, true, true, 0, 1, u"Play Repeat 1 from 1"},  // one file is never "random"
      {&english, false, false, 4, 5, u"Play 5 from 5"},
      {&none, false, true, 2, 12, u"Status_Repeat 3 Status_From 12"},
      {&none, true, false, 0, 3, u"Status_Random Status_From 3"},
  };
  for (const Case& c : cases) {
    // Returns the language's entry, or else the default text status_line passes in.
    const player::Translate translate = [&](std::u16string_view key, std::u16string_view default_text) {
      auto found = c.language->find(std::u16string(key));
      return found == c.language->end() ? std::u16string(default_text) : found->second;
    };
    EXPECT_EQ(player::status_line(translate, c.random, c.repeat, c.index, c.count), c.expected) << n(c.expected);
  }
}

}  // namespace
