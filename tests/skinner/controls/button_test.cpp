// Buttons, check boxes and pictures driven by code: presses and clicks from the stylus,
// the action key, code and on_action; the look chosen for each state; the platform
// variant of each action; check box states and texts; picture scaling.
#include "skinner/controls/control_button.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "skinner/controls/control_check_box.h"
#include "skinner/controls/control_picture.h"
#include "tests/skinner/controls/control_test_support.h"

namespace button_test {

using namespace controltest;
using skinner::ButtonAction;
using skinner::ClickInfo;
using skinner::ControlButton;
using skinner::ControlCheckBox;
using skinner::ControlPicture;
using skinner::DeviceKind;
using skinner::LookState;

// Fixture with two detached buttons laid out on a 240 x 320 root: "button" covers x 10..50, y
// 10..30, and "other" sits 90 pixels to its right, so taps at (15, 15) hit "button" and taps at
// (105, 15) hit "other". Clicks from the key, from code or from on_action report the centre (10 +
// 40 / 2, 10 + 20 / 2) = (30, 20).
class ButtonTest : public ControlTest {
 protected:
  // The design rects are set after the buttons register, so the root layout call is what gives
  // them their positions for hit testing.
  ButtonTest() {
    button.set_design_rect({10, 10}, {40, 20});
    other.set_design_rect({100, 10}, {40, 20});
    root.layout({0, 0}, {240, 320});
  }
  // Both helpers use the tap channel; the double-tap flag is passed through so a test can check it
  // reaches the click.
  void tap_down(Point p, bool double_tap = false) { root.pointer_down(Channel::tap, p, double_tap); }
  void tap_up(Point p, bool double_tap = false) { root.pointer_up(Channel::tap, p, double_tap); }

  ControlButton button{root, u"btn", SkinBinding::detached};
  ControlButton other{root, u"other", SkinBinding::detached};
};

// A release outside the button ends the press without a click. A release back on it clicks at the
// release point, however far the stylus wandered in between.
TEST_F(ButtonTest, StylusClicksOnlyWhenLiftedOnTheButton) {
  tap_down({15, 15});
  EXPECT_TRUE(button.pressed_by_stylus());
  tap_up({60, 15});  // outside
  EXPECT_TRUE(top.clicks.empty());
  EXPECT_FALSE(button.is_pressed());

  tap_down({15, 15});
  root.pointer_move({60, 15});  // slides off and back again
  root.pointer_move({20, 12});
  tap_up({20, 12});
  ASSERT_EQ(top.clicks.size(), 1u);
  EXPECT_EQ(top.clicks[0].sender, &button);
  EXPECT_EQ(top.clicks[0].info.point, (Point{20, 12}));
  EXPECT_FALSE(top.clicks[0].info.double_tap);

  tap_down({15, 15}, true);  // a double tap carries its flag to the click
  tap_up({15, 16}, true);
  ASSERT_EQ(top.clicks.size(), 2u);
  EXPECT_TRUE(top.clicks[1].info.double_tap);
  EXPECT_EQ(top.clicks[1].info.point, (Point{15, 16}));

  // The hold and secondary channels do nothing on a button.
  root.pointer_down(Channel::hold, {15, 15}, false);
  EXPECT_FALSE(button.is_pressed());
  root.pointer_up(Channel::hold, {15, 15}, false);
  EXPECT_EQ(top.clicks.size(), 2u);
}

// Only Enter acts as the action key; Space is reported as not handled, so a caller would pass it
// on.
TEST_F(ButtonTest, TheActionKeyClicksWithTheCentre) {
  EXPECT_FALSE(button.on_key_down(Key::space));
  EXPECT_TRUE(button.on_key_down(Key::enter));
  EXPECT_TRUE(button.pressed_by_key());
  EXPECT_TRUE(button.on_key_up(Key::enter));
  ASSERT_EQ(top.clicks.size(), 1u);
  EXPECT_EQ(top.clicks[0].info.point, (Point{30, 20}));
  EXPECT_FALSE(top.clicks[0].info.double_tap);
  // A key up without its key down is handled but clicks nothing.
  EXPECT_TRUE(button.on_key_up(Key::enter));
  EXPECT_EQ(top.clicks.size(), 1u);
}

// While two sources hold the button, the press that ends last makes the one click. Its point comes
// from that source: the centre for the key, the lift point for the stylus.
TEST_F(ButtonTest, HoldingReturnWhileTappingClicksOnceOnTheKeyUp) {
  button.on_key_down(Key::enter);
  tap_down({15, 15});
  tap_up({15, 15});
  EXPECT_TRUE(top.clicks.empty());
  button.on_key_up(Key::enter);
  ASSERT_EQ(top.clicks.size(), 1u);
  EXPECT_EQ(top.clicks[0].info.point, (Point{30, 20}));
  // And the other way round: the stylus still down when the key comes up.
  tap_down({15, 15});
  button.on_key_down(Key::enter);
  button.on_key_up(Key::enter);
  EXPECT_EQ(top.clicks.size(), 1u);
  tap_up({16, 15});
  ASSERT_EQ(top.clicks.size(), 2u);
  EXPECT_EQ(top.clicks[1].info.point, (Point{16, 15}));
}

// A press from code counts as one more source, and the click comes when the last source ends.
TEST_F(ButtonTest, CodePressesClickWhenTheLastPressEnds) {
  button.set_pressed(false);  // not pressed: nothing to end
  EXPECT_TRUE(top.clicks.empty());
  button.set_pressed(true);
  EXPECT_EQ(button.look_state(), LookState::pressed);
  button.set_pressed(false);
  ASSERT_EQ(top.clicks.size(), 1u);
  EXPECT_EQ(top.clicks[0].info.point, (Point{30, 20}));
  button.on_key_down(Key::enter);
  button.set_pressed(true);
  button.set_pressed(false);  // the key still holds it
  EXPECT_EQ(top.clicks.size(), 1u);
}

// on_action clicks for its own id whatever the listener answers; both calls below add a click, and
// only the return value follows the listener. A foreign id is neither clicked nor forwarded as an
// action.
TEST_F(ButtonTest, OnActionClicksForItsOwnIdOnly) {
  top.answer = false;
  EXPECT_FALSE(button.on_action(u"btn"));  // the answer is the listener chain's
  top.answer = true;
  EXPECT_TRUE(button.on_action(u"btn"));
  EXPECT_EQ(top.clicks.size(), 2u);
  EXPECT_EQ(top.clicks[1].info.point, (Point{30, 20}));
  EXPECT_FALSE(button.on_action(u"Play"));  // dropped, not passed on
  EXPECT_TRUE(top.actions.empty());
}

// Disabling mid-press switches to the disabled look at once. The later lift, on_action, code press
// and key press all stay silent.
TEST_F(ButtonTest, ADisabledButtonShowsItsDisabledLookAndNeverClicks) {
  root.pointer_move({15, 15});
  EXPECT_EQ(button.look_state(), LookState::highlighted);
  tap_down({15, 15});
  button.set_enabled(false);
  EXPECT_EQ(button.look_state(), LookState::disabled);
  tap_up({15, 15});
  EXPECT_FALSE(button.on_action(u"btn"));
  button.set_pressed(true);
  button.set_pressed(false);
  button.on_key_down(Key::enter);
  button.on_key_up(Key::enter);
  EXPECT_TRUE(top.clicks.empty());
  // Disabled controls take no press at all.
  tap_down({15, 15});
  EXPECT_FALSE(button.pressed_by_stylus());
  tap_up({15, 15});
}

// Highlighting follows the hot control, so moving over "other" returns "button" to normal.
TEST_F(ButtonTest, LooksFollowThePressAndTheHotControl) {
  EXPECT_EQ(button.look_state(), LookState::normal);
  tap_down({15, 15});
  EXPECT_EQ(button.look_state(), LookState::pressed);
  tap_up({15, 15});
  // The last button touched stays highlighted until the stylus touches another control.
  EXPECT_EQ(button.look_state(), LookState::highlighted);
  root.pointer_move({105, 15});
  EXPECT_EQ(button.look_state(), LookState::normal);
  EXPECT_EQ(other.look_state(), LookState::highlighted);
}

// Moving the focus ends the key press. The key up that follows is still reported as handled, but
// nothing is clicked.
TEST_F(ButtonTest, LosingTheFocusEndsAKeyPressWithoutAClick) {
  root.set_active(true);
  root.set_focus(&button);
  EXPECT_TRUE(root.on_key_down(Key::enter));
  root.set_focus(&other);
  EXPECT_FALSE(button.is_pressed());
  EXPECT_TRUE(button.on_key_up(Key::enter));
  EXPECT_TRUE(top.clicks.empty());
}

// Setting the same text again makes no second invalidation.
TEST_F(ButtonTest, SetTextRepaintsOnlyAChange) {
  services.invalidations.clear();
  button.set_text(u"Play");
  EXPECT_EQ(button.text(), u"Play");
  EXPECT_EQ(services.invalidations.size(), 1u);
  button.set_text(u"Play");
  EXPECT_EQ(services.invalidations.size(), 1u);
}

// One row per action and device: whether the made variant draws the button and whether it lets the
// button take the focus.
struct VariantCase {
  ButtonAction action;
  DeviceKind device;
  bool draws, allows_focus;
};

// The last row builds an action from a raw number by cast and expects the variant to draw and
// allow focus on a Pocket PC.
TEST_F(ButtonTest, VariantOfEachAction) {
  using enum ButtonAction;
  const DeviceKind ppc = DeviceKind::pocket_pc, phone = DeviceKind::smartphone;
  const VariantCase cases[] = {
      {nothing, ppc, true, true},          {caption, ppc, true, true},          {caption, phone, true, true},
      {border_left, ppc, false, false},    {corner_top_right, phone, false, false},
      {button_minimize, ppc, true, true},  {button_maximize, phone, false, false},
      {button_close, ppc, true, true},     {button_close, phone, false, false}, {button_sysmenu, ppc, false, false},
      {button_ok, ppc, false, false},      {button_ok, phone, false, false},    {button_cancel, ppc, false, false},
      {button_yes, phone, false, false},   {button_no_menu, ppc, true, true},   {button_no_menu, phone, true, true},
      {static_cast<ButtonAction>(18), ppc, true, true},
  };
  for (const VariantCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "action " << static_cast<int>(c.action) << " smartphone "
                                    << (c.device == phone));
    // A new variant is built for each row from the same button, so rows cannot affect each other.
    const auto variant = skinner::make_button_impl(button, c.action, c.device);
    EXPECT_EQ(variant->draws(), c.draws);
    EXPECT_EQ(variant->allows_focus(), c.allows_focus);
  }
  // NOTHING on a Smartphone: a Named button that wants the focus is a soft-key entry
  // (here a detached one), others are drawn without focus.
  EXPECT_TRUE(skinner::make_button_impl(button, nothing, phone)->draws());
  EXPECT_FALSE(skinner::make_button_impl(button, nothing, phone)->allows_focus());
  EXPECT_TRUE(skinner::make_check_box_impl(button, nothing, phone)->draws());
  EXPECT_FALSE(skinner::make_check_box_impl(button, nothing, phone)->allows_focus());
  // On a Pocket PC the check box variant for button_ok allows focus, while the button variant for
  // the same action does not, as the table above shows.
  EXPECT_TRUE(skinner::make_check_box_impl(button, button_ok, ppc)->allows_focus());
}

// Names must match exactly, with case. "caption" in lower case is unknown, so the fallback passed
// in, button_ok, is returned.
TEST_F(ButtonTest, ActionTextsAreExact) {
  EXPECT_EQ(skinner::button_action_from_text(u"BUTTON_NO_MENU", ButtonAction::nothing), ButtonAction::button_no_menu);
  EXPECT_EQ(skinner::button_action_from_text(u"CAPTION", ButtonAction::nothing), ButtonAction::caption);
  EXPECT_EQ(skinner::button_action_from_text(u"caption", ButtonAction::button_ok), ButtonAction::button_ok);
}

// Same geometry as "button" above, so a tap at (15, 15) lands on the box.
class CheckBoxTest : public ControlTest {
 protected:
  CheckBoxTest() {
    box.set_design_rect({10, 10}, {40, 20});
    root.layout({0, 0}, {240, 320});
  }
  ControlCheckBox box{root, u"chk", SkinBinding::detached};
};

// Records the check box's state at the moment the click reaches the listener.
class StateAtClick : public RecordingListener {
 public:
  // The downcast relies on this listener being installed only while the check box is the control
  // that clicks. The base call keeps the usual click record as well.
  bool on_click(Control& sender, const ClickInfo& info) override {
    states.push_back(static_cast<ControlCheckBox&>(sender).checked());
    return RecordingListener::on_click(sender, info);
  }
  std::vector<bool> states;
};

// on_action checks the box and the tap unchecks it, so the listener sees true then false. Each
// state is already flipped when the click arrives. Setting the listener back to top at the end
// keeps the root from pointing at this local once the test ends.
TEST_F(CheckBoxTest, AClickFlipsTheStateBeforeTheListenerHearsIt) {
  StateAtClick listener;
  root.set_listener(&listener);
  box.on_action(u"chk");
  root.pointer_down(Channel::tap, {15, 15}, false);
  root.pointer_up(Channel::tap, {15, 15}, false);
  EXPECT_EQ(listener.states, (std::vector<bool>{true, false}));
  root.set_listener(&top);
}

// Each state keeps its own text. Setting the checked text leaves the shown text empty while
// unchecked, and set_text overwrites both texts.
TEST_F(CheckBoxTest, ShowsTheTextOfItsState) {
  box.set_text_for(u"Repeat on", true);
  EXPECT_EQ(box.text(), u"");  // unchecked: still the unchecked text
  box.set_text_for(u"Repeat off", false);
  EXPECT_EQ(box.text(), u"Repeat off");
  box.set_checked(true, false);
  EXPECT_EQ(box.text(), u"Repeat on");
  box.set_text(u"Same");  // both texts
  EXPECT_EQ(box.unchecked_text(), u"Same");
  EXPECT_EQ(box.checked_text(), u"Same");
  box.set_checked(false, false);
  EXPECT_EQ(box.text(), u"Same");
  // A state change repaints; setting the same state does nothing.
  services.invalidations.clear();
  box.set_checked(false, false);
  EXPECT_TRUE(services.invalidations.empty());
}

// The qualified call skips the check box's override and returns the base looks. The box shares
// that object only while unchecked.
TEST_F(CheckBoxTest, UsesTheCheckedLooksWhileChecked) {
  EXPECT_EQ(&box.looks(), &static_cast<const skinner::ControlButtonBase&>(box).ControlButtonBase::looks());
  box.set_checked(true, false);
  EXPECT_NE(&box.looks(), &static_cast<const skinner::ControlButtonBase&>(box).ControlButtonBase::looks());
}

// Alignment names are plain ASCII here and are widened into UTF-16 before parsing.
struct PictureCase {
  Point control_size;
  const char* h;
  const char* v;
  Point want_position, want_size;
};

// The scale is the smaller of width / 64 and height / 48, capped at 1. For example, 32 x 100 gives
// min(0.5, 2.08) = 0.5, so the picture is 32 x 24, centred at 20 + (100 - 24) / 2 = 58. For 48 x
// 12 the ratios are 0.75 and 0.25, so 0.25 gives 16 x 12. A zero-width control gives 0 x 0.
TEST_F(ControlTest, PictureShrinksUniformlyAndNeverGrows) {
  const test::TempDir art;
  // A 64 x 48 picture; the control sits at (10, 20).
  test::write_file(art.file("photo.bmp"), test::pictures::make_bmp24(skinner::Bitmap(64, 48, 0xFF336699u)));
  // The size is asserted first because every expected rectangle below is worked out from 64 x 48.
  const skinner::Picture photo(art.wide("none.skin"), u"photo", 0, 1);
  ASSERT_EQ(photo.size(), (Point{64, 48}));
  const PictureCase cases[] = {
      {{32, 100}, "CENTER", "VCENTER", {10, 20 + (100 - 24) / 2}, {32, 24}},  // narrower: halved
      {{100, 24}, "LEFT", "TOP", {10, 20}, {32, 24}},                         // lower: halved
      {{100, 24}, "RIGHT", "BOTTOM", {10 + 100 - 32, 20}, {32, 24}},
      {{100, 100}, "CENTER", "VCENTER", {10 + 18, 20 + 26}, {64, 48}},  // larger: own size
      {{100, 100}, "RIGHT", "BOTTOM", {10 + 36, 20 + 52}, {64, 48}},
      {{48, 12}, "LEFT", "TOP", {10, 20}, {16, 12}},  // both smaller: the smaller ratio wins
      {{0, 12}, "LEFT", "TOP", {10, 20}, {0, 0}},
  };
  for (const PictureCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.control_size.x << "x" << c.control_size.y << " " << c.h << " " << c.v);
    // A fresh picture is made for each case and destroyed at the end of the loop body. That
    // unregisters its id "pic", so the next one can register the same id.
    ControlPicture picture(root, u"pic", SkinBinding::detached);
    picture.set_picture(photo);
    // Each char is widened one by one into a UTF-16 code unit. Unknown names would fall back to
    // centre alignment.
    picture.set_picture_alignment(
        skinner::horizontal_alignment_from_text(std::u16string(c.h, c.h + std::char_traits<char>::length(c.h)),
                                                skinner::HAlignment::center),
        skinner::vertical_alignment_from_text(std::u16string(c.v, c.v + std::char_traits<char>::length(c.v)),
                                              skinner::VAlignment::vcenter));
    picture.set_design_rect({10, 20}, c.control_size);
    // The layout applies the new design rect, so drawn_rect reflects this case's control size.
    root.layout({0, 0}, {240, 320});
    Point at, size;
    picture.drawn_rect(at, size);
    // An empty picture has no meaningful place, so only its 0 x 0 size is checked.
    if (c.want_size.x > 0) {
      EXPECT_EQ(at, c.want_position);
    }
    EXPECT_EQ(size, c.want_size);
    EXPECT_FALSE(picture.want_focus());
  }
}

}  // namespace
