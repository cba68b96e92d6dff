// The Pocket PC edit field driven by code: typed text and on_text_changed, keys with
// Shift and Control, read-only and password fields, the clipboard, the context menu,
// the stylus (placing, dragging, double tap), scrolling, the caret's blink and what
// painting shows of caret and selection.
#include "skinner/controls/control_edit.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "skinner/controls/control_edit_skin_drawn_impl.h"
#include "tests/skinner/controls/control_test_support.h"

namespace edit_test {

using namespace controltest;
using skinner::Bitmap;
using skinner::CanvasImpl;
using skinner::Color;
using skinner::ControlEdit;
using skinner::ControlEditBuffer;
using skinner::ControlEditSkinDrawnImpl;
using skinner::EditLooks;
using skinner::Font;
using skinner::MenuEntry;

// Every text colour in the fixture is this white, so text, caret and selection bar all paint as
// 0xFFFFFFFF on the black canvas.
constexpr Color white{255, 255, 255, 0};
constexpr std::uint32_t black = 0xFF000000u;

// Assumes Key::a to Key::z are consecutive; 'c' maps to Key::a + 2.
constexpr Key letter(char c) { return static_cast<Key>(static_cast<int>(Key::a) + (c - 'a')); }

// The top of the listener chain, counting text changes with the text each one brought.
class TextChanges : public RecordingListener {
 public:
  // Assumes every sender is an edit field, and records its text as it stands when the change is
  // raised.
  bool on_text_changed(Control& sender) override {
    texts.push_back(static_cast<ControlEdit&>(sender).text());
    return true;
  }
  std::vector<std::u16string> texts;
};

class EditTest : public ControlTest {
 protected:
  // Every look uses the same font and white colour, so the geometry helpers can measure with
  // `font` alone. Taking the focus after activation starts the blink timer and raises the input
  // panel, which several tests expect from the start.
  EditTest() {
    root.set_listener(&changes);
    font.set_description(u"8 0 0 0 Tahoma");
    EditLooks looks;
    looks.font = looks.disabled_font = looks.read_only_font = font;
    looks.colour = looks.disabled_colour = looks.read_only_colour = looks.selection_colour = white;
    edit.set_looks(looks);
    place({100, 20});
    root.set_active(true);
    edit.take_focus();
  }

  // The 2-pixel borders put the text box at (12, 12). For the default 100 x 20 field the box is 96
  // x 16, spanning x 12 to 108 and y 12 to 28, the rectangle the scrolling test checks.
  void place(Point size) {
    edit.set_borders({2, 2}, {2, 2});
    edit.set_design_rect({10, 10}, size);
    root.layout({0, 0}, {240, 320});
  }
  // Goes through the root, so the text reaches whichever control has the focus.
  bool type(std::u16string_view text) { return root.on_text(text); }
  // A key straight to the field, with the modifiers held while it goes down.
  bool key(Key k, std::initializer_list<Key> held = {}) {
    // The modifiers are held in the fake services only while on_key_down runs, then released in
    // the same order.
    for (Key h : held) services.hold(h);
    const bool handled = edit.on_key_down(k);
    for (Key h : held) services.release(h);
    return handled;
  }
  // The x where a position lies on the screen, and the middle of the text's line.
  std::int32_t x_of(std::int32_t position) const {
    // The box's left edge, less what has scrolled out of view, plus the distance of `position`
    // from the text's start.
    return edit.text_box_position().x - edit.scroll_offset() + edit.offset_of(position);
  }
  // The height of one line: the text height of an empty string.
  std::int32_t line_height() const { return font.measure_text(u"").y; }
  std::int32_t line_top() const {
    // Centres the line in the box. A 16-pixel box and a 13-pixel line would give a top one pixel
    // below the box's top, since (16 - 13) / 2 = 1.
    return edit.text_box_position().y + (edit.text_box_size().y - line_height()) / 2;
  }
  Point at(std::int32_t x) const { return {x, line_top() + line_height() / 2}; }
  // Down and up at the same point, on the tap channel, with the double-tap flag on both.
  void tap(Point p, bool double_tap = false) {
    root.pointer_down(Channel::tap, p, double_tap);
    root.pointer_up(Channel::tap, p, double_tap);
  }
  // The hold channel opens the field's context menu.
  void hold(Point p) {
    root.pointer_down(Channel::hold, p, false);
    root.pointer_up(Channel::hold, p, false);
  }
  // Paints one control onto black, so any pixel it leaves alone stays black.
  Bitmap paint(ControlEdit& which) {
    Bitmap bitmap(240, 320, black);
    CanvasImpl canvas(bitmap, {0, 0}, {240, 320});
    which.paint(canvas, {0, 0}, {240, 320});
    return bitmap;
  }
  Bitmap paint() { return paint(edit); }
  // Throws std::bad_cast if the field's implementation is not the skin-drawn one.
  ControlEditSkinDrawnImpl& impl() { return dynamic_cast<ControlEditSkinDrawnImpl&>(*edit.implementation()); }
  void select(std::int32_t anchor, std::int32_t caret) { edit.select(anchor, caret); }

  Font font;
  TextChanges changes;
  ControlEdit edit{root, u"edt", SkinBinding::detached};
  // A second control below the field, used to take the focus away from it.
  Probe other{root, u"other", {10, 60}, {100, 20}};
};

TEST_F(EditTest, TypedTextReplacesTheSelectionAndEachChangeIsRaisedOnce) {
  edit.set_text(u"hello");
  EXPECT_EQ(edit.buffer().selected_text(), u"hello");  // a new text is all selected
  EXPECT_TRUE(type(u"J"));
  EXPECT_TRUE(type(u"ump"));
  EXPECT_EQ(edit.buffer().caret(), 4);
  EXPECT_TRUE(type(u"\x01"));  // taken, but nothing to insert: no change
  edit.set_text(u"Jump");      // the same text: nothing raised
  edit.set_text(u"Jump\n");    // a new text once cleaned
  // One change for each type call ("J", then "Jump"), none for the dropped control character or
  // for the same text. The newline is cleaned to a space, which makes the text new.
  EXPECT_EQ(changes.texts, (std::vector<std::u16string>{u"hello", u"J", u"Jump", u"Jump "}));
  EXPECT_EQ(edit.buffer().selected_text(), u"Jump ");
}

TEST_F(EditTest, KeysMoveSelectAndDeleteWithShiftAndControl) {
  const Key shift = Key::shift, control = Key::control;
  struct Case {
    const char* what;
    std::int32_t anchor, caret;
    Key key;
    std::initializer_list<Key> held;
    bool handled;
    std::u16string text;
    std::int32_t anchor_after, caret_after;
  } cases[] = {
      {"left", 5, 5, Key::left, {}, true, u"one two three", 4, 4},
      {"left with a selection: the anchor follows", 2, 7, Key::left, {}, true, u"one two three", 6, 6},
      {"shift+left selects", 5, 5, Key::left, {shift}, true, u"one two three", 5, 4},
      {"right at the end", 13, 13, Key::right, {}, true, u"one two three", 13, 13},
      {"control+right: next word", 0, 0, Key::right, {control}, true, u"one two three", 4, 4},
      {"control+shift+right selects a word", 0, 0, Key::right, {control, shift}, true, u"one two three", 0, 4},
      {"control+left: word start", 13, 13, Key::left, {control}, true, u"one two three", 8, 8},
      {"shift+home", 5, 5, Key::home, {shift}, true, u"one two three", 5, 0},
      {"end", 5, 5, Key::end, {}, true, u"one two three", 13, 13},
      {"backspace", 4, 4, Key::backspace, {}, true, u"onetwo three", 3, 3},
      {"delete", 3, 3, Key::del, {}, true, u"onetwo three", 3, 3},
      {"backspace takes the selection", 0, 4, Key::backspace, {}, true, u"two three", 0, 0},
      {"control+a", 5, 5, letter('a'), {control}, true, u"one two three", 0, 13},
      {"up is the container's", 5, 5, Key::up, {}, false, u"one two three", 5, 5},
      {"return is the form's", 5, 5, Key::enter, {}, false, u"one two three", 5, 5},
      {"an unknown control key", 5, 5, letter('b'), {control}, false, u"one two three", 5, 5},
      {"a letter key types through on_text", 5, 5, letter('b'), {}, false, u"one two three", 5, 5},
  };
  for (const Case& c : cases) {
    edit.set_text(u"one two three");
    select(c.anchor, c.caret);
    EXPECT_EQ(key(c.key, c.held), c.handled) << c.what;
    EXPECT_EQ(edit.text(), c.text) << c.what;
    EXPECT_EQ(edit.buffer().anchor(), c.anchor_after) << c.what;
    EXPECT_EQ(edit.buffer().caret(), c.caret_after) << c.what;
  }
}

// Read-only refuses typing, Backspace, Delete, cut and paste, and lowers the input panel. Moving,
// selecting and copying still work. Only the first set_text raised a change.
TEST_F(EditTest, AReadOnlyFieldMovesSelectsAndCopiesButNeverChanges) {
  edit.set_text(u"locked text");
  EXPECT_TRUE(services.input_panel);
  edit.set_read_only(true);
  EXPECT_FALSE(services.input_panel);  // nothing to type into
  services.clipboard = u"pasted";
  select(0, 6);
  EXPECT_FALSE(type(u"x"));
  EXPECT_FALSE(key(Key::backspace));
  EXPECT_FALSE(key(Key::del));
  key(letter('x'), {Key::control});
  key(letter('v'), {Key::control});
  EXPECT_EQ(services.clipboard, u"pasted");  // nothing was cut either
  EXPECT_EQ(edit.text(), u"locked text");
  EXPECT_EQ(changes.texts.size(), 1u);

  // Home, then two Shift+Right, select "lo" for the copy.
  EXPECT_TRUE(key(Key::home));
  EXPECT_TRUE(key(Key::right, {Key::shift}));
  EXPECT_TRUE(key(Key::right, {Key::shift}));
  EXPECT_TRUE(key(letter('c'), {Key::control}));
  EXPECT_EQ(services.clipboard, u"lo");

  edit.set_text(u"set by code");  // code may still set it
  EXPECT_EQ(edit.text(), u"set by code");
  edit.set_read_only(false);
  EXPECT_TRUE(services.input_panel);
  // The input panel comes down once the field loses the focus.
  other.take_focus();
  EXPECT_FALSE(services.input_panel);
}

TEST_F(EditTest, APasswordCharacterHidesEveryCharacterAndRefusesCopyAndCut) {
  // Widened to 200 so both fields fit all their marks. `clear` shares edit's place and looks, and
  // each field is painted on its own, so the two pictures can be compared pixel for pixel.
  place({200, 20});
  ControlEdit clear{root, u"clear", SkinBinding::detached};
  clear.set_looks(edit.looks());
  clear.set_borders({2, 2}, {2, 2});
  clear.set_design_rect({10, 10}, {200, 20});
  root.layout({0, 0}, {240, 320});

  // Five characters in six UTF-16 units: the emoji is a surrogate pair, at positions 3 and 4.
  edit.set_text(u"iiW\U0001F600W");
  edit.set_password_char(U'*');
  clear.set_text(u"*****");  // one mark for each character, the pair included
  other.take_focus();        // no caret, no selection
  const Bitmap hidden = paint(edit);
  EXPECT_EQ(hidden.pixels(), paint(clear).pixels());
  edit.set_password_char(0);
  EXPECT_NE(hidden.pixels(), paint(edit).pixels());
  edit.set_password_char(U'*');
  const std::int32_t mark = font.measure_text(u"*").x;
  // Position 5 follows i, i, W and the pair, which is four characters, so four marks.
  EXPECT_EQ(edit.offset_of(2), 2 * mark);
  EXPECT_EQ(edit.offset_of(5), 4 * mark);  // after the pair

  edit.take_focus();
  services.clipboard = u"before";
  // With a password character, Control+C and Control+X leave the clipboard alone. Typing still
  // replaces the whole selection.
  edit.select_all();
  key(letter('c'), {Key::control});
  key(letter('x'), {Key::control});
  EXPECT_EQ(services.clipboard, u"before");
  EXPECT_EQ(edit.text(), u"iiW\U0001F600W");  // kept in clear
  type(u"new");
  EXPECT_EQ(edit.text(), u"new");
}

TEST_F(EditTest, TheContextMenuGraysWhatCannotActAndRunsTheChosenEntry) {
  struct Case {
    const char* what;
    std::u16string text;
    std::int32_t anchor, caret;
    std::u16string clipboard;
    bool read_only;
    char32_t password;
    std::vector<bool> enabled;  // cut, copy, paste, delete, select all
  } cases[] = {
      {"a selection and a clipboard", u"abc", 0, 2, u"x", false, 0, {true, true, true, true, true}},
      {"no selection", u"abc", 1, 1, u"x", false, 0, {false, false, true, false, true}},
      {"nothing at all", u"", 0, 0, u"", false, 0, {false, false, false, false, false}},
      {"a clipboard of control characters", u"", 0, 0, u"\x01\x02", false, 0, {false, false, false, false, false}},
      {"a password", u"abc", 0, 3, u"x", false, U'*', {false, false, true, true, true}},
      {"read-only", u"abc", 0, 3, u"x", true, 0, {false, true, false, false, true}},
  };
  for (const Case& c : cases) {
    edit.set_read_only(false);
    edit.set_text(c.text);
    select(c.anchor, c.caret);
    edit.set_read_only(c.read_only);
    edit.set_password_char(c.password);
    services.clipboard = c.clipboard;
    // (20, 15) lies inside the field's rectangle, (10, 10) to (110, 30). The menu must open at
    // that point.
    hold({20, 15});
    ASSERT_FALSE(services.menus.empty());
    const std::vector<MenuEntry>& entries = services.menus.back().entries;
    ASSERT_EQ(entries.size(), 5u) << c.what;
    std::vector<bool> enabled;
    for (const MenuEntry& e : entries) enabled.push_back(e.enabled);
    EXPECT_EQ(enabled, c.enabled) << c.what;
    EXPECT_EQ(services.menus.back().point, (Point{20, 15})) << c.what;
  }
  // The last menu's entries: their ids, labels, owner, and a separator after Delete only.
  const std::vector<MenuEntry>& entries = services.menus.back().entries;
  const char16_t* ids[] = {u"menuCut", u"menuCopy", u"menuPaste", u"menuDelete", u"menuSelectAll"};
  const char16_t* texts[] = {u"Cut", u"Copy", u"Paste", u"Delete", u"Select All"};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(entries[i].id, ids[i]);
    EXPECT_EQ(entries[i].text, texts[i]);
    EXPECT_EQ(entries[i].owner, &edit);
    EXPECT_EQ(entries[i].separator_after, i == 3);
  }
}

TEST_F(EditTest, AChosenEntryActsLikeItsKeyAndAGrayedOneChangesNothing) {
  struct Case {
    const char* what;
    std::u16string choice;
    char32_t password;
    std::u16string text, clipboard;
    std::int32_t anchor_after, caret_after;
  } cases[] = {
      {"cut", u"menuCut", 0, u"a ghi", u"bc def", 1, 1},
      {"copy", u"menuCopy", 0, u"abc def ghi", u"bc def", 1, 7},
      {"paste", u"menuPaste", 0, u"aclip ghi", u"clip", 5, 5},
      {"delete", u"menuDelete", 0, u"a ghi", u"clip", 1, 1},
      {"select all", u"menuSelectAll", 0, u"abc def ghi", u"clip", 0, 11},
      {"nothing chosen", u"", 0, u"abc def ghi", u"clip", 1, 7},
      {"cut, grayed by the password", u"menuCut", U'*', u"abc def ghi", u"clip", 1, 7},
      {"copy, grayed by the password", u"menuCopy", U'*', u"abc def ghi", u"clip", 1, 7},
  };
  for (const Case& c : cases) {
    edit.set_password_char(c.password);
    edit.set_text(u"abc def ghi");
    select(1, 7);
    services.clipboard = u"clip";
    services.menu_choice = c.choice;
    const Point caret = edit.caret_point();
    EXPECT_TRUE(key(Key::apps)) << c.what;  // the Apps key opens it at the caret
    EXPECT_EQ(services.menus.back().point, caret) << c.what;
    EXPECT_EQ(edit.text(), c.text) << c.what;
    EXPECT_EQ(services.clipboard, c.clipboard) << c.what;
    EXPECT_EQ(edit.buffer().anchor(), c.anchor_after) << c.what;
    EXPECT_EQ(edit.buffer().caret(), c.caret_after) << c.what;
  }
  // At the caret's x, on y 28, the bottom edge of the text box (12 + 16).
  EXPECT_EQ(edit.caret_point(), (Point{x_of(7), 28}));  // under the text box, at the caret
}

TEST_F(EditTest, PastingTakesOneCleanLineUpToTheLimit) {
  edit.set_text(u"ab");
  edit.move_caret(1, false);
  // CR LF becomes one space and the tab a space. The bell is dropped and the lone surrogate
  // becomes U+FFFD. All of it goes in at the caret, between "a" and "b".
  services.clipboard = u"one\r\ntwo\tthree\x07\xD800";
  EXPECT_TRUE(key(letter('v'), {Key::control}));
  EXPECT_EQ(edit.text(), u"aone two three\uFFFDb");

  edit.set_text(u"ab");
  // Far more than fits: the paste is cut at max_length, raises a single change and leaves the
  // caret at the end, scrolled into view.
  services.clipboard = std::u16string(40000, u'z');
  edit.move_caret(2, false);
  changes.texts.clear();
  key(letter('v'), {Key::control});
  EXPECT_EQ(edit.text().size(), static_cast<std::size_t>(ControlEditBuffer::max_length));
  EXPECT_EQ(edit.text().substr(0, 3), u"abz");
  EXPECT_EQ(changes.texts.size(), 1u);
  const std::int32_t caret = edit.buffer().caret();
  EXPECT_EQ(caret, ControlEditBuffer::max_length);
  EXPECT_LE(x_of(caret), edit.text_box_position().x + edit.text_box_size().x);  // still in view
  EXPECT_TRUE(key(letter('v'), {Key::control}));  // full: taken, nothing changes
  EXPECT_EQ(changes.texts.size(), 1u);
}

TEST_F(EditTest, TheStylusPlacesTheCaretDragsASelectionAndADoubleTapSelectsAWord) {
  place({200, 20});
  edit.set_text(u"ab cd efgh");
  // Left of a character's middle is before it, right of it after it.
  tap(at(x_of(1) + 1));
  EXPECT_EQ(edit.buffer().caret(), 1);
  EXPECT_FALSE(edit.buffer().has_selection());
  tap(at(x_of(2) - 1));
  EXPECT_EQ(edit.buffer().caret(), 2);
  tap(at(x_of(10) + 30));  // beyond the text
  EXPECT_EQ(edit.buffer().caret(), 10);
  // x 11 lies in the two-pixel border, left of the box at 12, and places the caret at 0.
  tap(at(11));             // on the border, left of the box
  EXPECT_EQ(edit.buffer().caret(), 0);

  // Dragging sets the anchor where the stylus went down and moves the caret with it. Release fixes
  // the caret at the lift point, here 7.
  root.pointer_down(Channel::tap, at(x_of(1) + 1), false);
  root.pointer_move(at(x_of(4) + 1));
  EXPECT_EQ(edit.buffer().selected_text(), u"b c");
  root.pointer_up(Channel::tap, at(x_of(7) + 1), false);
  EXPECT_EQ(edit.buffer().anchor(), 1);
  EXPECT_EQ(edit.buffer().caret(), 7);
  root.pointer_move(at(x_of(9)));  // hovering after the press moves nothing
  EXPECT_EQ(edit.buffer().caret(), 7);

  services.hold(Key::shift);  // Shift extends from the anchor
  tap(at(x_of(9) + 1));
  services.release(Key::shift);
  EXPECT_EQ(edit.buffer().selected_text(), u"b cd efg");

  tap(at(x_of(4) + 1));
  // The double tap lands on "cd" and selects the word together with the space after it.
  tap(at(x_of(4) + 1), true);
  EXPECT_EQ(edit.buffer().selected_text(), u"cd ");
  EXPECT_TRUE(edit.wants_gestures({}));
  EXPECT_EQ(changes.texts.size(), 1u);  // the stylus never changes the text
}

TEST_F(EditTest, TheTextScrollsToKeepTheCaretInTheBox) {
  std::u16string text;
  // 60 letters are far wider than the 96-pixel box, so the text must scroll.
  for (int i = 0; i < 60; ++i) text += static_cast<char16_t>(u'a' + i % 26);
  edit.set_text(text);
  const std::int32_t left = edit.text_box_position().x, right = left + edit.text_box_size().x;
  const auto in_view = [&](const char* what) {
    const std::int32_t x = x_of(edit.buffer().caret());
    EXPECT_GE(x, left) << what;
    EXPECT_LE(x + edit.caret_width(), right) << what;
  };
  EXPECT_GT(edit.scroll_offset(), 0);
  in_view("after setting the text");
  key(Key::home);
  EXPECT_EQ(edit.scroll_offset(), 0);
  for (int i = 0; i < 30; ++i) {
    key(Key::right);
    in_view("moving right");
  }
  key(Key::end);
  in_view("at the end");
  // At the end the scroll puts the caret's right edge exactly on the box's right edge.
  EXPECT_EQ(x_of(edit.buffer().length()) + edit.caret_width(), right);  // the end sits at the right
  type(u"xyz");
  in_view("typing at the end");

  // Only the box shows text: the border around it stays as the background left it.
  const Bitmap bitmap = paint();
  int lit_inside = 0;
  for (int y = 10; y < 30; ++y)
    for (int x = 10; x < 110; ++x) {
      const bool inside = x >= 12 && x < 108 && y >= 12 && y < 28;
      if (!inside) {
        EXPECT_EQ(bitmap.pixel(x, y), black) << x << "," << y;
      }
      lit_inside += inside && bitmap.pixel(x, y) != black;
    }
  EXPECT_GT(lit_inside, 50);
}

TEST_F(EditTest, TheCaretBlinksWhileFocusedAndStopsWithTheFocus) {
  // Focus was taken in the fixture, so the timer already runs at the blink period.
  const std::int32_t id = edit.timer_id();
  ASSERT_NE(id, 0);
  EXPECT_DOUBLE_EQ(services.timers[id], ControlEditSkinDrawnImpl::blink_seconds);
  const Point caret{x_of(0), line_top() + line_height() / 2};
  EXPECT_EQ(paint().pixel(caret.x, caret.y), 0xFFFFFFFFu);

  services.invalidations.clear();
  services.fire(root, id);
  EXPECT_FALSE(impl().caret_shown());
  // Only the caret's column is invalidated: its width, the full 16-pixel height of the box.
  EXPECT_TRUE(services.was_invalidated({x_of(0), 12}, {edit.caret_width(), 16}));  // the caret alone
  EXPECT_EQ(paint().pixel(caret.x, caret.y), black);
  services.fire(root, edit.timer_id());
  EXPECT_TRUE(impl().caret_shown());
  services.fire(root, edit.timer_id());
  // One fire hides the caret; typing then shows it again straight away.
  type(u"a");  // typing shows it at once
  EXPECT_TRUE(impl().caret_shown());

  // Losing the focus clears the timer id, stops the old timer, lowers the input panel and paints
  // no caret.
  other.take_focus();
  EXPECT_EQ(edit.timer_id(), 0);
  EXPECT_FALSE(services.timer_running(id));
  EXPECT_FALSE(services.input_panel);
  EXPECT_EQ(paint().pixel(x_of(1), line_top()), black);  // no caret after the "a"
}

TEST_F(EditTest, TheSelectionIsShownWhileFocusedWithThePictureOrAsABar) {
  place({200, 20});
  edit.set_text(u"WWW");
  // The top row of the line lies inside the selection but above the glyphs. With no selection
  // picture the bar there takes the selection colour, white here like every other colour.
  const Point on_selection{x_of(1) + 1, line_top()};  // the top row of the line: no glyph there
  EXPECT_EQ(paint().pixel(on_selection.x, on_selection.y), 0xFFFFFFFFu);  // a bar of the text colour

  test::TempDir dir;
  EditLooks looks = edit.looks();
  // With a picture, the selection is drawn from it. Letters in the selection take the selection
  // colour, found as any pixel with high red and green and low blue, since glyph edges blend.
  looks.selection = solid_picture(dir, "selection", 0xFF2040C0u);
  looks.selection_colour = Color{255, 255, 0, 0};
  edit.set_looks(looks);
  const Bitmap shown = paint();
  EXPECT_EQ(shown.pixel(on_selection.x, on_selection.y), 0xFF2040C0u);
  bool yellow = false;  // the selected text takes the selection colour (its edges blend)
  for (int y = line_top(); y < line_top() + line_height(); ++y)
    for (int x = x_of(0); x < x_of(3); ++x) {
      const std::uint32_t p = shown.pixel(x, y);
      yellow |= ((p >> 16) & 0xFF) > 0xE0 && ((p >> 8) & 0xFF) > 0xE0 && (p & 0xFF) < 0x40;
    }
  EXPECT_TRUE(yellow);

  // Without the focus the selection is not drawn, and the canvas's black shows through.
  other.take_focus();
  EXPECT_EQ(paint().pixel(on_selection.x, on_selection.y), black);
}

}  // namespace
