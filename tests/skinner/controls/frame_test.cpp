// Text frames: breaking the text into lines (spaces, line feeds, the backslash-n marker,
// words wider than the frame, no character lost), the auto size, painting one line and
// several lines with and without the ellipsis, and frames being transparent to the
// stylus and the focus.
#include "skinner/controls/control_frame.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "tests/skinner/controls/control_test_support.h"

namespace frame_test {

using namespace controltest;
using skinner::Bitmap;
using skinner::CanvasImpl;
using skinner::Color;
using skinner::ControlFrame;
using skinner::Font;
using skinner::HAlignment;
using skinner::VAlignment;
using Lines = std::vector<std::u16string>;

constexpr Color white{255, 255, 255, 0};
constexpr std::uint32_t black = 0xFF000000u;

class FrameTest : public ControlTest {
 protected:
  FrameTest() {
    font.set_description(u"8 0 0 0 Tahoma");
    frame.set_font(font);
    frame.set_colour(white);
  }
  std::int32_t width(std::u16string_view text) const { return font.measure_text(text).x; }
  std::int32_t line_height() const { return font.measure_text(u"Xg").y; }
  // Places the frame at (10, 10) with the size and borders, wrapping.
  void place(Point size, Point border_min = {}, Point border_max = {}) {
    frame.set_borders(border_min, border_max);
    frame.set_design_rect({10, 10}, size);
    root.layout({0, 0}, {240, 320});
  }
  Bitmap paint_frame() {
    Bitmap bitmap(240, 320, black);
    CanvasImpl canvas(bitmap, {0, 0}, {240, 320});
    frame.paint(canvas, {0, 0}, {240, 320});
    return bitmap;
  }

  Font font;
  ControlFrame frame{root, u"frm", SkinBinding::detached};
};

TEST_F(FrameTest, MarkersAndLineFeedsBreakLinesOnlyWithWrap) {
  place({200, 100});
  frame.set_text(u"one\\ntwo");
  EXPECT_EQ(frame.lines(), (Lines{u"one\\ntwo"}));  // without wrap: one line, marker and all
  frame.set_flags(true, false, false);
  EXPECT_EQ(frame.lines(), (Lines{u"one", u"two"}));
  frame.set_text(u"one\\n\\ntwo");
  EXPECT_EQ(frame.lines(), (Lines{u"one", u"", u"two"}));
  frame.set_text(u"one\ntwo three");
  EXPECT_EQ(frame.lines(), (Lines{u"one", u"two three"}));
  frame.set_text(u"");
  EXPECT_EQ(frame.lines(), (Lines{u""}));
  frame.set_text(u"tail\\n");
  EXPECT_EQ(frame.lines(), (Lines{u"tail", u""}));
}

TEST_F(FrameTest, WrapsAtSpacesDroppingTheBreakCharacter) {
  place({width(u"aa aa") + 1, 100});
  frame.set_flags(true, false, false);
  frame.set_text(u"aa aa aa aa a");
  EXPECT_EQ(frame.lines(), (Lines{u"aa aa", u"aa aa", u"a"}));
  // Exactly as wide as the frame still fits.
  place({width(u"aa aa"), 100});
  frame.set_text(u"aa aa aa");
  EXPECT_EQ(frame.lines(), (Lines{u"aa aa", u"aa"}));
  // The borders narrow the width the lines must fit.
  place({width(u"aa aa") + 2, 100}, {2, 0}, {1, 0});
  frame.set_text(u"aa aa aa");
  EXPECT_EQ(frame.lines(), (Lines{u"aa", u"aa", u"aa"}));
}

TEST_F(FrameTest, ALineTooWideBeforeABreakKeepsItsLastWord) {
  // The line before the marker or the line feed overflows: it wraps at its last space
  // and the word after that space still gets a line of its own.
  place({width(u"one two"), 100});
  frame.set_flags(true, false, false);
  const struct {
    std::u16string text;
    Lines lines;
  } cases[] = {
      {u"one two three\\nfour", {u"one two", u"three", u"four"}},
      {u"one two three\nfour", {u"one two", u"three", u"four"}},
      {u"one two three\\n\\nfour", {u"one two", u"three", u"", u"four"}},
      {u"one two Supercalifragilistic\\nfour", {u"one two", u"Supercalifragilistic", u"four"}},
      {u"one two three\\n", {u"one two", u"three", u""}},
  };
  for (const auto& c : cases) {
    frame.set_text(c.text);
    EXPECT_EQ(frame.lines(), c.lines) << std::string(c.text.begin(), c.text.end());
  }
}

TEST_F(FrameTest, WrappingLosesNoCharacterButTheBreaksItTakes) {
  // Texts drawn from words, spaces, tabs, line feeds and markers: the lines, in order,
  // are the text itself with one break (a character below "!" or the marker) taken out
  // between neighbours, and a line wider than the frame is a single word (after the
  // spaces a line may start with).
  place({width(u"aa aa"), 100});
  frame.set_flags(true, false, false);
  std::mt19937 random(7);
  const std::u16string pieces[] = {u"a", u"aa", u"Wide-wide-wide", u" ", u"  ", u"\t", u"\n", u"\\n", u"\\", u"n"};
  for (int round = 0; round < 500; ++round) {
    std::u16string text;
    for (int n = std::uniform_int_distribution<int>(0, 12)(random); n > 0; --n)
      text += pieces[std::uniform_int_distribution<std::size_t>(0, std::size(pieces) - 1)(random)];
    frame.set_text(text);
    SCOPED_TRACE(std::string(text.begin(), text.end()));
    const Lines& lines = frame.lines();
    ASSERT_FALSE(lines.empty());
    std::size_t at = 0;
    for (std::size_t k = 0; k < lines.size(); ++k) {
      ASSERT_EQ(text.substr(at, lines[k].size()), lines[k]) << "line " << k;
      if (width(lines[k]) > width(u"aa aa")) {
        const std::size_t word = lines[k].find_first_not_of(u" \t");
        EXPECT_EQ(lines[k].find_first_of(u" \t", word), std::u16string::npos) << "line " << k;
      }
      at += lines[k].size();
      if (k + 1 == lines.size()) break;
      ASSERT_LT(at, text.size()) << "line " << k;
      if (text[at] <= 32) {
        ++at;
      } else {
        ASSERT_EQ(text.compare(at, 2, u"\\n"), 0) << "line " << k;
        at += 2;
      }
    }
    EXPECT_EQ(at, text.size());
  }
}

TEST_F(FrameTest, AWordWiderThanTheFrameStandsAloneWithoutLosingACharacter) {
  place({width(u"is long") + 2, 100});
  frame.set_flags(true, false, false);
  frame.set_text(u"Supercalifragilistic is long");
  EXPECT_EQ(frame.lines(), (Lines{u"Supercalifragilistic", u"is long"}));
  frame.set_text(u"a Supercalifragilistic b");
  EXPECT_EQ(frame.lines(), (Lines{u"a", u"Supercalifragilistic", u"b"}));
  frame.set_text(u"Supercalifragilistic");
  EXPECT_EQ(frame.lines(), (Lines{u"Supercalifragilistic"}));
}

// Chinese and Japanese have no spaces: they wrap between characters, closing punctuation
// never starts a line, no character is lost, and the words of a script that uses spaces
// are still broken only at spaces.
TEST_F(FrameTest, ChineseAndJapaneseWrapBetweenCharacters) {
  font.set_description(u"9 0 0 0 Tahoma");
  frame.set_font(font);
  place({width(u"月月月月月"), 100});  // five ideographs
  frame.set_flags(true, false, false);
  const struct {
    std::u16string text;
    std::size_t lines;
  } cases[] = {
      {u"月亮代表我的心你问我爱你有多深", 3},
      {u"月亮代表我的心。你问我爱你有多深", 4},  // the full stop keeps to 的心
      {u"さくらさくら、やよいの空は", 3},
      {u"我的歌\\n你的歌", 2},
      {u"一二三四五六七八九十 一二", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines);
    frame.set_text(c.text);
    const Lines& lines = frame.lines();
    EXPECT_EQ(lines.size(), c.lines);
    std::u16string joined;
    for (const std::u16string& line : lines) {
      EXPECT_LE(width(line), width(u"月月月月月"));
      EXPECT_FALSE(line.starts_with(u"。") || line.starts_with(u"、"));
      joined += line;
    }
    std::u16string expected = c.text;
    for (const std::u16string_view taken : {u"\\n", u" "})
      for (std::size_t at; (at = expected.find(taken)) != std::u16string::npos;) expected.erase(at, taken.size());
    EXPECT_EQ(joined, expected);
  }
  // Latin words inside Chinese text stay whole; an ideograph may start the next line.
  place({width(u"Tunewell 播放器"), 100});
  frame.set_text(u"Tunewell播放器 Supercalifragilistic 音乐");
  EXPECT_EQ(frame.lines(), (Lines{u"Tunewell播放器", u"Supercalifragilistic", u"音乐"}));
  place({width(u"Tunewell"), 100});
  frame.set_text(u"Tunewell播放器");
  EXPECT_EQ(frame.lines(), (Lines{u"Tunewell", u"播放器"}));
}

TEST_F(FrameTest, AutoSizeGrowsTheMinimumSize) {
  place({100, 30}, {3, 4}, {5, 6});
  frame.set_text(u"alpha\\nbeta gamma");
  frame.set_flags(true, false, false);
  EXPECT_EQ(frame.auto_size(), (Point{8, 10}));  // the borders alone
  EXPECT_EQ(frame.min_size(), (Point{100, 30}));
  frame.set_flags(true, true, false);
  const Point extent{std::max(width(u"alpha"), width(u"beta gamma")) + 8, 2 * line_height() + 10};
  EXPECT_EQ(frame.auto_size(), extent);
  EXPECT_EQ(frame.min_size(), (Point{std::max(100, extent.x), std::max(30, extent.y)}));
}

TEST_F(FrameTest, LinesFollowTheWidthTheFrameIsLaidOutAt) {
  frame.set_anchors(skinner::Anchor::both_side, skinner::Anchor::min_side);
  place({width(u"aa aa") + 1, 100});
  frame.set_flags(true, false, false);
  frame.set_text(u"aa aa aa aa");
  EXPECT_EQ(frame.lines().size(), 2u);
  root.layout({0, 0}, {240 + 200, 320});  // much wider
  EXPECT_EQ(frame.lines(), (Lines{u"aa aa aa aa"}));
}

TEST_F(FrameTest, OneLineIsAlignedInTheBorderBoxAndMayUseTheSmallerBorderWhenCentred) {
  const std::int32_t h = line_height();
  // The inner box (height h - 4) is too low for the text; centred text may use 4 more
  // pixels above and below.
  place({120, h + 4}, {5, 4}, {3, 4});
  frame.set_text(u"Hello");
  Bitmap want(240, 320, black);
  {
    CanvasImpl canvas(want, {0, 0}, {240, 320});
    canvas.draw_text(font, u"Hello", white, {15, 10}, {112, h + 4}, 1, 1);
  }
  EXPECT_EQ(paint_frame().pixels(), want.pixels());

  frame.set_alignment(HAlignment::right, VAlignment::top);  // no growth: clipped to h - 4
  Bitmap top(240, 320, black);
  {
    CanvasImpl canvas(top, {0, 0}, {240, 320});
    canvas.draw_text(font, u"Hello", white, {15, 14}, {112, h - 4}, 2, 0);
  }
  EXPECT_EQ(paint_frame().pixels(), top.pixels());

  // With the ellipsis a line too wide ends in "…".
  frame.set_flags(false, false, true);
  frame.set_text(u"A rather long line of text");
  place({width(u"A rather") + 10, h + 8}, {5, 4}, {3, 4});
  Bitmap cut(240, 320, black);
  {
    CanvasImpl canvas(cut, {0, 0}, {240, 320});
    canvas.draw_text_ellipsis(font, u"A rather long line of text", white, {15, 14}, {width(u"A rather") + 2, h}, 2, 0);
  }
  EXPECT_EQ(paint_frame().pixels(), cut.pixels());
}

TEST_F(FrameTest, LinesThatDoNotFitEndInAnEllipsisMark) {
  const std::int32_t h = line_height();
  place({150, 2 * h + h / 2 + 5}, {4, 2}, {6, 3});
  frame.set_alignment(HAlignment::left, VAlignment::top);
  frame.set_text(u"alpha\\nbeta\\ngamma\\ndelta");
  frame.set_flags(true, false, true);
  ASSERT_EQ(frame.lines().size(), 4u);
  const Point box_at{14, 12};
  const Point box_size{140, 2 * h + h / 2};
  const auto expected = [&](bool ellipsis) {
    Bitmap b(240, 320, black);
    CanvasImpl canvas(b, {0, 0}, {240, 320});
    canvas.push_clip({10, 10}, {150, 2 * h + h / 2 + 5});
    const auto line = [&](std::u16string_view text, Point at, Point size) {
      if (ellipsis)
        canvas.draw_text_ellipsis(font, text, white, at, size, 0, 0);
      else
        canvas.draw_text(font, text, white, at, size, 0, 0);
    };
    line(u"alpha", box_at, box_size);
    line(u"beta", box_at + Point{0, h}, box_size - Point{0, h});
    // The mark sits in a line-high box on the frame's bottom less the bottom border.
    if (ellipsis) canvas.draw_text(font, u"\u2026", white, {14, 10 + 2 * h + h / 2 + 5 - 3 - h}, {140, h}, 0, 0);
    canvas.pop_clip();
    return b;
  };
  EXPECT_EQ(paint_frame().pixels(), expected(true).pixels());
  frame.set_flags(true, false, false);
  EXPECT_EQ(paint_frame().pixels(), expected(false).pixels());
}

TEST_F(FrameTest, SeveralLinesAreAlignedAsABlock) {
  const std::int32_t h = line_height();
  place({150, 4 * h}, {4, 2}, {6, 3});
  frame.set_text(u"alpha\\nbeta");
  frame.set_flags(true, false, false);
  const auto expected = [&](int first_top) {
    Bitmap b(240, 320, black);
    CanvasImpl canvas(b, {0, 0}, {240, 320});
    const Point size{140, 4 * h - (first_top - 10) - 3};
    canvas.draw_text(font, u"alpha", white, {14, first_top}, size, 2, 0);
    canvas.draw_text(font, u"beta", white, {14, first_top + h}, size - Point{0, h}, 2, 0);
    return b;
  };
  frame.set_alignment(HAlignment::right, VAlignment::bottom);
  EXPECT_EQ(paint_frame().pixels(), expected(10 + 4 * h - 3 - 2 * h).pixels());
  frame.set_alignment(HAlignment::right, VAlignment::vcenter);
  EXPECT_EQ(paint_frame().pixels(), expected(10 + 2 + (4 * h - 2 * h) / 2).pixels());
  frame.set_alignment(HAlignment::right, VAlignment::top);
  EXPECT_EQ(paint_frame().pixels(), expected(12).pixels());
}

TEST_F(FrameTest, TapsFallThroughAndTheFocusPassesBy) {
  Probe below(root, u"below", {0, 0}, {100, 100});
  place({80, 80});
  frame.set_z_order(1);
  EXPECT_EQ(root.control_at({20, 20}), &below);
  root.set_active(true);
  EXPECT_EQ(root.focused(), &below);
  EXPECT_FALSE(root.on_key_down(Key::tab));
  EXPECT_EQ(root.focused(), &below);
  EXPECT_FALSE(frame.want_focus());
}

}  // namespace
