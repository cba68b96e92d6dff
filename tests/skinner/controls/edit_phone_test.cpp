// The Smartphone edit field: multi-tap letters on the digit keys with their timeout, the
// "Numbers" and "TextDefault" input modes, the phone's keys (Backspace left to the form
// on an empty field), taps, and on_text_changed once per distinct text.
#include "skinner/controls/control_edit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "skinner/controls/control_edit_phone_impl.h"
#include "tests/skinner/controls/control_test_support.h"

namespace edit_phone_test {

using namespace controltest;
using skinner::ControlEdit;
using skinner::ControlEditPhoneImpl;
using skinner::DeviceKind;

class TextChanges : public RecordingListener {
 public:
  bool on_text_changed(Control& sender) override {
    texts.push_back(static_cast<ControlEdit&>(sender).text());
    return true;
  }
  std::vector<std::u16string> texts;
};

class PhoneEditTest : public ControlTest {
 protected:
  PhoneEditTest() : ControlTest(DeviceKind::smartphone) {
    root.set_listener(&changes);
    skinner::EditLooks looks;
    looks.font.set_description(u"8 0 0 0 Tahoma");
    edit.set_looks(looks);
    edit.set_design_rect({10, 10}, {200, 20});
    root.layout({0, 0}, {240, 320});
    root.set_active(true);
    edit.take_focus();
  }
  ControlEditPhoneImpl& impl() { return dynamic_cast<ControlEditPhoneImpl&>(*edit.implementation()); }
  // Presses as the display sends them: each character of `keys` is a key with its
  // character; 'T' lets the multi-tap time run out.
  void press(std::u16string_view keys) {
    for (char16_t c : keys) {
      if (c == u'T') {
        services.fire(root, edit.timer_id());
        continue;
      }
      const Key key = c >= u'0' && c <= u'9' ? static_cast<Key>(static_cast<int>(Key::digit_0) + (c - u'0'))
                      : c == u' '            ? Key::space
                                             : static_cast<Key>(static_cast<int>(Key::a) + (c - u'a'));
      EXPECT_TRUE(root.on_key_down(key)) << "the field claims its character keys";
      root.on_text(std::u16string(1, c));
    }
  }

  TextChanges changes;
  ControlEdit edit{root, u"edt", SkinBinding::detached};
};

TEST_F(PhoneEditTest, ADigitKeyCyclesItsLettersUntilTheTimeRunsOut) {
  press(u"2");
  EXPECT_EQ(edit.text(), u"a");
  EXPECT_EQ(edit.buffer().selected_text(), u"a");  // the waiting letter is shown selected
  EXPECT_EQ(impl().pending_key(), 2);
  const std::int32_t id = edit.timer_id();
  EXPECT_DOUBLE_EQ(services.timers[id], ControlEditPhoneImpl::multi_tap_seconds);
  press(u"2222");
  EXPECT_EQ(changes.texts, (std::vector<std::u16string>{u"a", u"b", u"c", u"2", u"a"}));

  press(u"T");
  EXPECT_EQ(impl().pending_key(), -1);
  EXPECT_FALSE(services.timer_running(id));
  EXPECT_FALSE(edit.buffer().has_selection());
  EXPECT_EQ(edit.buffer().caret(), 1);
  press(u"2");  // the same key again after the time: a new letter
  EXPECT_EQ(edit.text(), u"aa");
}

TEST_F(PhoneEditTest, KeySequencesTypeWhatAPhoneTypes) {
  struct Case {
    const char* what;
    const char16_t* mode;
    std::u16string keys;
    std::u16string text;
  } cases[] = {
      {"hello by multi-tap", u"TextDefault", u"4433555T555666", u"hello"},
      {"another key ends the letter", u"TextDefault", u"23", u"ad"},
      {"seven has four letters, then its digit", u"TextDefault", u"77777", u"7"},
      {"and comes round again", u"TextDefault", u"777777", u"p"},
      {"0 types a space, 1 punctuation", u"TextDefault", u"0T11", u" ,"},
      {"other characters are typed as they come", u"TextDefault", u"x2 y", u"xa y"},
      {"numbers take digits only", u"Numbers", u"22x 3", u"223"},
      {"an unknown mode keeps the last one", u"Whatever", u"22x", u"22"},
      {"text mode again", u"TextDefault", u"22x", u"bx"},
  };
  for (const Case& c : cases) {
    edit.set_text(u"");
    edit.set_input_mode(c.mode);
    press(c.keys);
    EXPECT_EQ(edit.text(), c.text) << c.what;
    if (edit.timer_id() != 0) press(u"T");
  }
}

TEST_F(PhoneEditTest, ShiftTypesCapitals) {
  services.hold(Key::shift);
  press(u"44");
  services.release(Key::shift);
  press(u"T4");
  EXPECT_EQ(edit.text(), u"Hg");
}

TEST_F(PhoneEditTest, TheTextIsRaisedOncePerDistinctText) {
  edit.set_text(u"ab");
  edit.move_caret(2, false);
  press(u"2");
  EXPECT_TRUE(root.on_key_down(Key::backspace));  // takes the waiting letter
  EXPECT_EQ(edit.text(), u"ab");
  EXPECT_EQ(impl().pending_key(), -1);
  EXPECT_TRUE(root.on_key_down(Key::backspace));
  EXPECT_TRUE(root.on_key_down(Key::backspace));
  EXPECT_FALSE(root.on_key_down(Key::backspace));  // nothing left: the form's, so a phone goes back
  edit.set_text(u"");  // the same text: nothing raised
  EXPECT_EQ(changes.texts, (std::vector<std::u16string>{u"ab", u"aba", u"ab", u"a", u""}));
}

TEST_F(PhoneEditTest, KeysMoveTheCaretAndEndTheWaitingLetter) {
  edit.set_text(u"xy");
  edit.move_caret(1, false);
  press(u"3");  // "xdy", d waiting
  EXPECT_TRUE(root.on_key_down(Key::left));
  EXPECT_EQ(impl().pending_key(), -1);
  EXPECT_EQ(edit.buffer().caret(), 1);
  EXPECT_FALSE(edit.buffer().has_selection());
  press(u"3");
  EXPECT_TRUE(root.on_key_down(Key::end));
  EXPECT_EQ(edit.text(), u"xddy");
  EXPECT_EQ(edit.buffer().caret(), 4);
  EXPECT_TRUE(root.on_key_down(Key::home));
  EXPECT_TRUE(root.on_key_down(Key::del));
  EXPECT_EQ(edit.text(), u"ddy");
  EXPECT_FALSE(edit.on_key_down(Key::up));  // the focus moves on
  EXPECT_FALSE(edit.on_key_down(Key::enter));

  edit.set_read_only(true);
  EXPECT_FALSE(edit.on_key_down(static_cast<Key>(static_cast<int>(Key::digit_0) + 2)));
  EXPECT_FALSE(edit.on_text(u"2"));
  EXPECT_FALSE(edit.on_key_down(Key::backspace));
  EXPECT_TRUE(edit.on_key_down(Key::right));  // moving is still allowed
  EXPECT_EQ(edit.text(), u"ddy");
}

TEST_F(PhoneEditTest, TapsCodeAndTheFocusEndTheWaitingLetter) {
  edit.set_text(u"abcdef");
  edit.move_caret(6, false);
  press(u"9");
  root.pointer_down(Channel::tap, {11, 20}, false);  // left of the text: the start
  root.pointer_up(Channel::tap, {11, 20}, false);
  EXPECT_EQ(edit.text(), u"abcdefw");
  EXPECT_EQ(edit.buffer().caret(), 0);
  EXPECT_EQ(impl().pending_key(), -1);

  press(u"9");
  edit.set_text(u"by code");  // all selected, nothing waits
  EXPECT_EQ(impl().pending_key(), -1);
  EXPECT_EQ(edit.timer_id(), 0);
  EXPECT_EQ(edit.buffer().selected_text(), u"by code");

  edit.move_caret(0, false);
  press(u"9");
  root.set_active(false);  // the focus goes
  EXPECT_EQ(impl().pending_key(), -1);
  EXPECT_EQ(edit.text(), u"wby code");
  EXPECT_FALSE(edit.wants_gestures({}));  // no tap-and-hold, no context menu
  EXPECT_FALSE(services.input_panel);
}

}  // namespace
