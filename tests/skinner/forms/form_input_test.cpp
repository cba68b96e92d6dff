// Input from the display to the controls: stylus channels, double taps, tap-and-hold
// (held still for 0.5 s, or a right click), the capture, the wheel, keys with their
// characters on both device kinds, soft keys, and input to disabled forms.
#include <gtest/gtest.h>

#include "skinner/menus/control_menu_main.h"
#include "skinner/menus/menu_manager_impl.h"
#include "tests/skinner/forms/form_test_support.h"

namespace form_input_test {

using namespace formtest;
using Log = std::vector<std::string>;

// The form is the whole work area at (0, 26) on a 240 x 320 Pocket PC; the recorder sits
// at (10, 10) of the form, (10, 36) on the screen, and hears form coordinates: the
// screen's (20, 40) is the form's (20, 14).
class FormInput : public ScreenTest {
 protected:
  void SetUp() override {
    start({{u"FormMain", {{240, 268}, 3}}, {u"FormChild", {{100, 50}, 1}}}, {240, 320}, device());
    form_ = std::make_unique<Form>(nullptr, *properties_, u"FormMain", nullptr);
    recorder_ = std::make_unique<Recorder>(*form_, u"r", Point{10, 10}, Point{40, 40}, &log_);
    form_->set_active(true);
    loop_.run_until_idle();
    log_.clear();
  }
  void TearDown() override {
    recorder_.reset();
    form_.reset();
  }
  virtual DeviceKind device() const { return DeviceKind::pocket_pc; }
  Log run() {
    loop_.run_until_idle();
    Log taken;
    taken.swap(log_);
    return taken;
  }

  Log log_;
  std::unique_ptr<Form> form_;
  std::unique_ptr<Recorder> recorder_;
};

TEST_F(FormInput, TapsDoubleTapsAndTheCaptureAcrossTheWindow) {
  display_->press(20, 40);
  display_->move(21, 41);
  display_->move(21, 41);   // the same point again is not news
  display_->move(200, 300);  // outside the control, even outside the window: captured
  display_->release(200, 300);
  EXPECT_EQ(run(), (Log{"down@20,14", "move@21,15", "move@200,274", "up@200,274"}));
  EXPECT_EQ(screen_->capture(), nullptr);

  display_->press(20, 40);
  EXPECT_EQ(run(), Log{"down@20,14"});
  EXPECT_EQ(screen_->capture(), &form_->impl().window());
  EXPECT_TRUE(display_->pointer_captured());
  display_->release(20, 40);
  display_->double_tap(20, 40);
  display_->release(20, 40);
  EXPECT_EQ(run(), (Log{"up@20,14", "down2@20,14", "up2@20,14"}));
  EXPECT_FALSE(display_->pointer_captured());

  // Nothing under the stylus: nothing captured, nothing heard.
  display_->tap(200, 200);
  EXPECT_EQ(run(), Log{});
}

TEST_F(FormInput, HoldingStillOnAGestureControlIsATapAndHold) {
  recorder_->gestures = true;
  // Held 0.5 s without moving: the hold channel goes down and up, and the release that
  // follows is no tap.
  display_->press(20, 40);
  EXPECT_EQ(run(), Log{});
  loop_.run_for(499);
  EXPECT_EQ(run(), Log{});
  loop_.run_for(1);
  EXPECT_EQ(run(), (Log{"hold_down@20,14", "hold_up@20,14"}));
  display_->release(20, 40);
  EXPECT_EQ(run(), Log{});

  // Released sooner: a tap, delivered at the press point when the stylus lifts.
  display_->press(20, 40);
  loop_.run_for(200);
  display_->release(22, 41);
  EXPECT_EQ(run(), (Log{"down@20,14", "up@22,15"}));
  loop_.run_for(1000);
  EXPECT_EQ(run(), Log{});

  // A little wobble is still holding; a real move makes it a tap that drags.
  display_->press(20, 40);
  display_->move(23, 43);
  display_->move(30, 40);
  display_->release(30, 40);
  EXPECT_EQ(run(), (Log{"down@20,14", "move@30,14", "up@30,14"}));

  // A right click is a tap-and-hold at once.
  display_->hold(20, 40);
  EXPECT_EQ(run(), (Log{"hold_down@20,14", "hold_up@20,14"}));
}

TEST_F(FormInput, WithoutGesturesAPressIsATapAtOnceAndARightClickNothing) {
  display_->press(20, 40);
  EXPECT_EQ(run(), Log{"down@20,14"});
  loop_.run_for(2000);
  display_->release(20, 40);
  display_->hold(20, 40);
  EXPECT_EQ(run(), Log{"up@20,14"});
}

TEST_F(FormInput, TheWheelReachesTheControlUnderThePointer) {
  display_->wheel(20, 40, -2);
  display_->wheel(200, 200, 1);  // nobody there
  EXPECT_EQ(run(), Log{"other-2@20,14"});
}

TEST_F(FormInput, PocketPcOffersTheCharacterFirstThenTheKey) {
  // A letter with its character: the text input takes it, no key down.
  recorder_->takes_text = true;
  display_->key_down(platform::key::a, U'a');
  EXPECT_EQ(run(), Log{"text:a"});
  // Not taken: the key follows.
  recorder_->takes_text = false;
  display_->key_down(platform::key::a, U'a');
  EXPECT_EQ(run(), (Log{"text:a", "key_down:20"}));
  // A key without a character is a key down only, and every release is a key up.
  display_->key_down(platform::key::left);
  display_->key_up(platform::key::left);
  EXPECT_EQ(run(), (Log{"key_down:4", "key_up:4"}));
  // A character without a key (an input method's): text, then its letter key if refused.
  display_->type(U'\u00e9');
  display_->type(U'Q');
  EXPECT_EQ(run(), (Log{"text:\xe9", "text:Q", "key_down:36"}));
}

class FormInputPhone : public FormInput {
 protected:
  DeviceKind device() const override { return DeviceKind::smartphone; }
};

TEST_F(FormInputPhone, SmartphoneDeliversTheKeyThenTheCharacter) {
  recorder_->takes_text = true;
  display_->key_down(platform::key::a, U'a');
  display_->type(U'b');
  EXPECT_EQ(run(), (Log{"key_down:20", "text:a", "text:b"}));
}

TEST_F(FormInput, ModifierKeysAreTheDisplaysState) {
  EXPECT_FALSE(form_->impl().key_state(Key::shift));
  display_->key_down(platform::key::shift);
  loop_.run_until_idle();
  EXPECT_TRUE(form_->impl().key_state(Key::shift));
  EXPECT_FALSE(form_->impl().key_state(Key::control));
  display_->key_up(platform::key::shift);
  loop_.run_until_idle();
  EXPECT_FALSE(form_->impl().key_state(Key::shift));
}

struct FakeMenus : skinner::MenuManagerImpl {
  explicit FakeMenus(Log& log) : log(log) {}
  void on_command(std::uint32_t command) override { log.push_back("command" + std::to_string(command)); }
  void request_rebuild() override {}
  void rebuild_if_needed() override {}
  void set_visible(bool) override {}
  void on_soft_key(int index) override { log.push_back("soft" + std::to_string(index)); }
  Log& log;
};

TEST_F(FormInput, SoftKeysAndTheBarsOkGoToTheMenuManager) {
  Log menus;
  Form child(form_.get(), *properties_, u"FormChild", nullptr);
  skinner::ControlMenuMain main(child, u"MenuMain", skinner::SkinBinding::detached, std::make_unique<FakeMenus>(menus));
  ASSERT_NE(child.impl().menu_manager(), nullptr);
  display_->key_down(platform::key::soft_left);
  display_->key_down(platform::key::soft_right);
  display_->tap(10, 310);   // the bottom bar's left half
  display_->tap(230, 310);  // and its right half
  loop_.run_until_idle();
  child.impl().window().set_ok_button(true);
  const skinner::PixelRect ok = screen_->shell().button();
  display_->tap(ok.left + 1, ok.top + 1);
  loop_.run_until_idle();
  EXPECT_EQ(menus, (Log{"soft0", "soft1", "soft0", "soft1", "command1"}));
  EXPECT_EQ(run(), Log{});  // nothing reached the form below
}

TEST_F(FormInput, ADisabledFormHearsNothing) {
  form_->impl().window().enable(false);
  display_->tap(20, 40);
  display_->key_down(platform::key::a);
  EXPECT_EQ(run(), Log{});
  form_->impl().window().enable(true);
  display_->tap(20, 40);
  EXPECT_EQ(run(), (Log{"down@20,14", "up@20,14"}));
}

TEST_F(FormInput, LosingTheCaptureLiftsEveryChannel) {
  display_->press(20, 40);
  loop_.run_until_idle();
  Form child(form_.get(), *properties_, u"FormChild", nullptr);
  screen_->set_capture(&child.impl().window());
  EXPECT_EQ(run(), (Log{"down@20,14", "up@20,14"}));
  EXPECT_FALSE(form_->impl().channel_pressed(0));
}

}  // namespace
