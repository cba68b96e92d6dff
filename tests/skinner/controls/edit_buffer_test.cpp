// The text model of edit fields: what a one-line field keeps of any text, caret moves by
// characters and words (never into a surrogate pair), word selection, replacing the
// selection within the length limit, and deleting.
#include "skinner/controls/control_edit_buffer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace edit_buffer_test {

using skinner::ControlEditBuffer;
using namespace std::literals;

std::string show(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) {
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      // Room for backslash, 'u', four hex digits and the terminator; a char16_t never needs more
      // than four digits.
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\u%04X", static_cast<unsigned>(c));
      out += buffer;
    }
  }
  return out;
}

// Builds a buffer with the text and then the selection; set_text selects all of a changed text, so
// select must come after it to win.
ControlEditBuffer with(std::u16string_view text, std::int32_t anchor, std::int32_t caret) {
  ControlEditBuffer buffer;
  buffer.set_text(text);
  buffer.select(anchor, caret);
  return buffer;
}

// Line and paragraph breaks and tab, vertical tab and form feed become one space each (a "\r\n"
// pair gives a single space), other control characters and the noncharacters U+FFFE and U+FFFF are
// dropped, and each unpaired surrogate becomes U+FFFD while a valid pair is kept.
TEST(EditBuffer, CleanKeepsOneLineOfDrawableText) {
  struct Case {
    std::u16string in, out;
  } cases[] = {
      {u"plain text", u"plain text"},
      {u"two\r\nlines\nand\rthree", u"two lines and three"},
      {u"tab\there\vand\fthere", u"tab here and there"},
      {u"para\u2028graph\u2029end", u"para graph end"},
      {std::u16string(u"nul\0bell\a esc\x1B del\x7F c1\x85!"sv), u"nulbell esc del c1!"},
      {u"non\uFFFE\uFFFFchars", u"nonchars"},
      {u"pair \U0001F600 kept", u"pair \U0001F600 kept"},
      {u"lone \xD800 high, lone \xDC00 low, swapped \xDE00\xD83D",
       u"lone \uFFFD high, lone \uFFFD low, swapped \uFFFD\uFFFD"},
      {u"tail high \xD83D", u"tail high \uFFFD"},
  };
  // Both sides go through show so a mismatch prints escapes rather than raw units.
  for (const Case& c : cases) EXPECT_EQ(show(ControlEditBuffer::clean(c.in)), show(c.out)) << show(c.in);
}

TEST(EditBuffer, SettingATextSelectsAllOfItOnlyWhenItChanges) {
  ControlEditBuffer buffer;
  // An empty buffer given empty text reports no change.
  EXPECT_FALSE(buffer.set_text(u""));
  EXPECT_TRUE(buffer.set_text(u"hello\nworld"));
  EXPECT_EQ(buffer.text(), u"hello world");
  EXPECT_EQ(buffer.anchor(), 0);
  // The newline became one space, so the cleaned text has 11 units and all of it is selected.
  EXPECT_EQ(buffer.caret(), 11);
  EXPECT_EQ(buffer.selected_text(), u"hello world");
  buffer.move_to(3, false);
  EXPECT_FALSE(buffer.set_text(u"hello\nworld"));  // the same once cleaned: nothing moves
  EXPECT_EQ(buffer.caret(), 3);
  EXPECT_FALSE(buffer.has_selection());
}

TEST(EditBuffer, TextIsCutAtTheLimitWithoutSplittingAPair) {
  const std::int32_t max = ControlEditBuffer::max_length;
  ControlEditBuffer buffer;
  buffer.set_text(std::u16string(max + 100, u'x'));
  EXPECT_EQ(buffer.length(), max);
  // max - 1 units plus two for the pair would be max + 1, so the whole pair is dropped and not
  // just its low half.
  buffer.set_text(std::u16string(max - 1, u'x') + u"\U0001F600");  // the pair would end one past the limit
  EXPECT_EQ(buffer.length(), max - 1);

  buffer.set_text(std::u16string(max - 3, u'x'));
  buffer.move_to(2, false);
  // room is max_length minus the length once the selection is taken out: max - (max - 3) = 3 here.
  EXPECT_EQ(buffer.room(), 3);
  // "ab" uses 2 of the 3 units and the pair needs 2 more, so the insert stops there: "cd" after
  // the pair is not added either, the length reaches max - 1 and the caret moves from 2 to 4.
  EXPECT_TRUE(buffer.replace_selection(u"ab\U0001F600cd"));  // room for "ab" and not the whole pair
  EXPECT_EQ(buffer.length(), max - 1);
  EXPECT_EQ(buffer.text().substr(0, 5), u"xxabx");
  EXPECT_EQ(buffer.caret(), 4);
  buffer.select(0, 10);  // replacing a selection frees its room
  // Selecting 10 units frees them: max - (max - 1) + 10 = 11.
  EXPECT_EQ(buffer.room(), 11);
  buffer.move_to(0, false);
  buffer.set_text(std::u16string(max, u'y'));
  buffer.move_to(5, false);
  // No room and nothing selected, so the call returns false and the caret stays put.
  EXPECT_FALSE(buffer.replace_selection(u"z"));  // full: nothing changes
  EXPECT_EQ(buffer.caret(), 5);
}

TEST(EditBuffer, CaretMovesByCharactersAndWordsAndNeverIntoAPair) {
  // o0 n1 e2 ,3 _4 t5 w6 [pair 7 8] o9 3(10) _11 _12 f13 o14 u15 r16, length 17
  ControlEditBuffer buffer;
  buffer.set_text(u"one, tw\U0001F600o3  four");
  using Move = std::int32_t (ControlEditBuffer::*)(std::int32_t) const;
  // Member function pointers let one table drive all four moves.
  const Move next = &ControlEditBuffer::next_char, previous = &ControlEditBuffer::previous_char,
             next_word = &ControlEditBuffer::next_word, previous_word = &ControlEditBuffer::previous_word;
  struct Case {
    const char* what;
    Move move;
    std::int32_t from, to;
  } cases[] = {
      {"next char", next, 0, 1},
      {"next char over a pair", next, 7, 9},
      {"next char from inside a pair", next, 8, 9},
      {"next char at the end", next, 17, 17},
      {"next char beyond the end", next, 99, 17},
      {"previous char over a pair", previous, 9, 7},
      {"previous char from inside a pair", previous, 8, 6},
      {"previous char at the start", previous, 0, 0},
      {"previous char before the start", previous, -5, 0},
      {"next word: over the word and the separators", next_word, 0, 5},
      {"next word: a pair and digits are word characters", next_word, 5, 13},
      {"next word from a separator", next_word, 3, 5},
      {"next word at the last word", next_word, 13, 17},
      {"previous word from the end", previous_word, 17, 13},
      {"previous word: back over separators, then the word", previous_word, 13, 5},
      {"previous word to the start", previous_word, 5, 0},
      {"previous word inside a word", previous_word, 2, 0},
  };
  // Each case shows that the start position is clamped into 0..17 and that a start inside the pair
  // moves out to its edge.
  for (const Case& c : cases) EXPECT_EQ((buffer.*c.move)(c.from), c.to) << c.what;
}

TEST(EditBuffer, MovingKeepsOrDropsTheAnchor) {
  ControlEditBuffer buffer = with(u"abcdef", 1, 1);
  buffer.move_to(4, true);
  EXPECT_EQ(buffer.selected_text(), u"bcd");
  // selection_start and selection_end are the smaller and the larger of anchor and caret,
  // whichever way round they are.
  buffer.move_to(0, true);  // the caret may pass the anchor
  EXPECT_EQ(buffer.selected_text(), u"a");
  EXPECT_EQ(buffer.selection_start(), 0);
  EXPECT_EQ(buffer.selection_end(), 1);
  buffer.move_to(3, false);
  EXPECT_FALSE(buffer.has_selection());
  EXPECT_EQ(buffer.anchor(), 3);
  buffer.select(-4, 40);  // clamped into the text
  EXPECT_EQ(buffer.anchor(), 0);
  EXPECT_EQ(buffer.caret(), 6);
}

// A word is taken with the separators that follow it, so 0 and 1 both give "one, "; on a separator
// (4) only the run of separators is taken, and at the end (17) the last word is.
TEST(EditBuffer, AWordIsSelectedWithTheSeparatorsAfterIt) {
  struct Case {
    std::int32_t at;
    std::u16string selected;
  } cases[] = {
      {1, u"one, "}, {0, u"one, "}, {6, u"tw\U0001F600o3  "}, {15, u"four"}, {17, u"four"}, {4, u" "},
  };
  for (const Case& c : cases) {
    ControlEditBuffer buffer = with(u"one, tw\U0001F600o3  four", 0, 0);
    buffer.select_word(c.at);
    EXPECT_EQ(show(std::u16string(buffer.selected_text())), show(c.selected)) << "at " << c.at;
    // The caret always ends at the far end of the selection.
    EXPECT_EQ(buffer.caret(), buffer.selection_end());
  }
}

TEST(EditBuffer, ReplacingTheSelectionCleansTheTextAndPutsTheCaretAfterIt) {
  ControlEditBuffer buffer = with(u"hello world", 6, 11);
  // "\r\n" becomes one space and \x01 is dropped: 6 + 9 units puts the caret at 15.
  EXPECT_TRUE(buffer.replace_selection(u"there\r\n\x01you"));
  EXPECT_EQ(buffer.text(), u"hello there you");
  EXPECT_EQ(buffer.caret(), 15);
  EXPECT_FALSE(buffer.has_selection());
  buffer.select(0, 5);
  // Same text: false, yet the selection still collapses with the caret after it.
  EXPECT_FALSE(buffer.replace_selection(u"hello"));  // the same text: no change, caret after it
  EXPECT_EQ(buffer.caret(), 5);
  EXPECT_FALSE(buffer.has_selection());
  buffer.move_to(0, false);
  // The text cleans to nothing, so there is no change.
  EXPECT_FALSE(buffer.replace_selection(u"\x02\x03"));  // nothing left to insert
  EXPECT_EQ(buffer.text(), u"hello there you");
}

// Each case starts from "ab" then the two units of the pair (2 and 3) then "b", 5 units in all;
// backspace from 4 or delete from 2 removes both halves of the pair.
TEST(EditBuffer, DeletingTakesTheSelectionOrOneCharacter) {
  struct Case {
    const char* what;
    bool forward;
    std::int32_t anchor, caret;
    std::u16string text;
    std::int32_t caret_after;
    bool changed;
  } cases[] = {
      {"backspace", false, 2, 2, u"a\U0001F600b", 1, true},
      {"backspace over a pair", false, 4, 4, u"abb", 2, true},
      {"backspace at the start", false, 0, 0, u"ab\U0001F600b", 0, false},
      {"backspace takes the selection", false, 4, 1, u"ab", 1, true},
      {"delete", true, 0, 0, u"b\U0001F600b", 0, true},
      {"delete over a pair", true, 2, 2, u"abb", 2, true},
      {"delete at the end", true, 5, 5, u"ab\U0001F600b", 5, false},
      {"delete takes the selection", true, 1, 4, u"ab", 1, true},
  };
  for (const Case& c : cases) {
    ControlEditBuffer buffer = with(u"ab\U0001F600b", c.anchor, c.caret);
    EXPECT_EQ(c.forward ? buffer.delete_forward() : buffer.delete_backward(), c.changed) << c.what;
    EXPECT_EQ(show(buffer.text()), show(c.text)) << c.what;
    EXPECT_EQ(buffer.caret(), c.caret_after) << c.what;
    // Whether or not anything was deleted, no selection remains.
    EXPECT_FALSE(buffer.has_selection()) << c.what;
  }
}

}  // namespace
