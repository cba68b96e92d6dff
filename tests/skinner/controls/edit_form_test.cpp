// An edit field on a form of the headless screen: the display's keys and characters, the
// Control keys and the display's clipboard, a double tap, the input panel, the caret
// blinking on the form's timer, and the clipboard read through the form only up to its
// limit. With TUNEWELL_TEST_DUMP set, the screen is written there as edit_form.png.
#include "skinner/controls/control_edit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/skinner/controls/control_test_support.h"
#include "tests/skinner/forms/form_test_support.h"

namespace edit_form_test {

using namespace formtest;
using skinner::ControlEdit;

constexpr int letter(char c) { return platform::key::a + (c - 'a'); }

// The form fills the work area at (0, 26) of a 240 x 320 Pocket PC screen; the field, white
// with the form's default font in black, lies at (10, 10) of the form, (10, 36) on the
// screen.
class EditOnAForm : public ScreenTest {
 protected:
  void SetUp() override {
    start({{u"FormMain", {{240, 268}, 3}}});
    form_ = std::make_unique<Form>(nullptr, *properties_, u"FormMain", nullptr);
    edit_ = std::make_unique<ControlEdit>(*form_, u"edt", skinner::SkinBinding::detached);
    skinner::EditLooks looks;
    looks.background = controltest::solid_picture(art_, "field", 0xFFFFFFFFu);
    edit_->set_looks(looks);
    edit_->set_design_rect({10, 10}, {200, 30});
    form_->layout(form_->origin(), form_->current_size());
    form_->set_active(true);
    edit_->take_focus();
    loop_.run_until_idle();
  }
  void TearDown() override {
    edit_.reset();
    form_.reset();
  }
  void chord(int modifier, int key) {
    display_->key_down(modifier);
    display_->key_down(key);
    display_->key_up(key);
    display_->key_up(modifier);
    loop_.run_until_idle();
  }
  // A screen point over a position of the text, in the middle of the field's height.
  Point screen_at(std::int32_t position) const {
    return {edit_->text_box_position().x - edit_->scroll_offset() + edit_->offset_of(position) + 2, 36 + 15};
  }

  test::TempDir art_;
  std::unique_ptr<Form> form_;
  std::unique_ptr<ControlEdit> edit_;
};

TEST_F(EditOnAForm, KeysCharactersAndTheClipboardComeFromTheDisplay) {
  namespace key = platform::key;
  EXPECT_TRUE(display_->input_panel_shown());
  display_->key_down(letter('h'), U'h');
  display_->key_down(letter('i'), U'i');
  display_->type(U'\u00e9');  // from an input method, without a key
  loop_.run_until_idle();
  EXPECT_EQ(edit_->text(), u"hi\u00e9");

  chord(key::control, letter('a'));
  chord(key::control, letter('c'));
  EXPECT_EQ(display_->clipboard_text(100), "hi\xC3\xA9");

  display_->key_down(key::end);
  display_->set_clipboard_text(" new\r\nline\xFF");  // not valid UTF-8 at the end
  loop_.run_until_idle();
  chord(key::control, letter('v'));
  EXPECT_EQ(edit_->text(), u"hi\u00e9 new line\uFFFD");
  display_->key_down(key::backspace);
  display_->key_down(key::left);
  display_->key_down(key::shift);
  display_->key_down(key::left);
  display_->key_down(key::left, 0);
  display_->key_up(key::shift);
  loop_.run_until_idle();
  EXPECT_EQ(edit_->buffer().selected_text(), u"in");
  chord(key::control, letter('x'));
  EXPECT_EQ(edit_->text(), u"hi\u00e9 new le");
  EXPECT_EQ(display_->clipboard_text(100), "in");

  // A double tap selects the word under it.
  const Point word = screen_at(5);
  display_->press(word.x, word.y);
  display_->release(word.x, word.y);
  display_->double_tap(word.x, word.y);
  display_->release(word.x, word.y);
  loop_.run_until_idle();
  EXPECT_EQ(edit_->buffer().selected_text(), u"new ");

  if (const char* dir = std::getenv("TUNEWELL_TEST_DUMP")) display_->save_png(std::string(dir) + "/edit_form.png");
  edit_.reset();  // the focus goes with it: the input panel comes down
  loop_.run_until_idle();
  EXPECT_FALSE(display_->input_panel_shown());
}

TEST_F(EditOnAForm, TheCaretBlinksOnTheFormsTimerAndOnlyItsColumnIsPainted) {
  loop_.run_until_idle();
  const Point caret = screen_at(0);
  const std::uint32_t shown = display_->pixel(caret.x - 2, caret.y);
  const int presents = display_->presents();
  loop_.run_for(600);  // one blink period: the caret is hidden
  EXPECT_NE(display_->pixel(caret.x - 2, caret.y), shown);
  EXPECT_EQ(display_->presents(), presents + 1);
  loop_.run_for(530);
  EXPECT_EQ(display_->pixel(caret.x - 2, caret.y), shown);
  form_->set_active(false);  // no focus, no blinking: the loop sleeps
  loop_.run_until_idle();
  const int idle = display_->presents();
  loop_.run_for(5000);
  EXPECT_EQ(display_->presents(), idle);
}

TEST_F(EditOnAForm, TheFormReadsTheClipboardOnlyUpToItsLimit) {
  const std::size_t limit = skinner::FormImpl::clipboard_byte_limit;
  // A three-byte character across the limit is left out whole.
  display_->set_clipboard_text(std::string(limit - 1, 'x') + "\xE2\x82\xAC" + std::string(100, 'y'));
  const std::u16string text = form_->impl().clipboard_text();
  EXPECT_EQ(text.size(), limit - 1);
  EXPECT_EQ(text.back(), u'x');
  edit_->set_text(u"");
  display_->key_down(platform::key::control);
  display_->key_down(letter('v'));
  loop_.run_until_idle();
  EXPECT_EQ(edit_->text().size(), static_cast<std::size_t>(skinner::ControlEditBuffer::max_length));
}

}  // namespace
