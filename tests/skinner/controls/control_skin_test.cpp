// Controls built from the test skin (tests/fixtures/skins/ui): the auto controls of a
// form section, anchored layout at the work area, platform variants on both device
// kinds, scale 2, check box and picture rules that depend on skin values, hit testing on
// transparent pixels, refresh, and what painting the form puts on the screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/display/png_writer.h"
#include "skinner/controls/control_button.h"
#include "skinner/controls/control_check_box.h"
#include "skinner/controls/control_frame.h"
#include "skinner/controls/control_picture.h"
#include "skinner/controls/control_progress.h"
#include "tests/skinner/controls/control_test_support.h"
#include "tests/support/compiled_skin.h"

namespace control_skin_test {

using namespace controltest;
using skinner::Bitmap;
using skinner::CanvasImpl;
using skinner::ControlButton;
using skinner::ControlCheckBox;
using skinner::ControlFrame;
using skinner::ControlPicture;
using skinner::ControlProgress;
using skinner::DeviceKind;

const test::CompiledSkin& ui_skin() {
  static const test::CompiledSkin skin(test::fixture("skins/ui/skin.xml"));
  return skin;
}

// The form section of the test skin as a form's container: its auto controls, laid out
// on the screen's work area the way StartPosition 3 sizes the form.
class SkinForm : public ::testing::Test {
 protected:
  explicit SkinForm(Point screen = {240, 320}, DeviceKind device = DeviceKind::pocket_pc)
      : properties(ui_skin().load(screen, device)),
        form(services, *properties, u"FormTest", SkinBinding::named, &top),
        work(skinner::work_area(device, screen)) {
    form.create_skin_controls();
    form.layout({0, 0}, work.size);
  }

  template <class T>
  T& control(std::u16string_view id) {
    Control* c = form.find_control(id);
    EXPECT_NE(c, nullptr);
    T* typed = dynamic_cast<T*>(c);
    EXPECT_NE(typed, nullptr);
    return *typed;
  }

  // Paints the whole form over the background colour; with TUNEWELL_TEST_DUMP set, also
  // writes it as a PNG into that folder for a person to look at.
  Bitmap paint(const std::string& name) {
    Bitmap bitmap(work.size.x, work.size.y, 0xFF808080u);
    CanvasImpl canvas(bitmap, {0, 0}, work.size);
    form.paint(canvas, {0, 0}, work.size);
    if (const char* dir = std::getenv("TUNEWELL_TEST_DUMP"))
      platform::write_png_file(std::string(dir) + "/" + name + ".png", bitmap.pixels().data(), bitmap.width(),
                               bitmap.height(), bitmap.width());
    return bitmap;
  }

  test::FakeFormServices services;
  RecordingListener top;
  std::unique_ptr<skinner::Properties> properties;
  Container form;
  skinner::WorkArea work;
};

TEST_F(SkinForm, AutoControlsAreMadeAndAnchoredToTheWorkArea) {
  ASSERT_EQ(work.size, (Point{240, 268}));
  EXPECT_EQ(form.design_size(), (Point{200, 220}));
  struct Expected {
    const char16_t* id;
    Point position, size;
  };
  const Expected expected[] = {
      {u"btnPlay", {8, 26}, {56, 24}},       // MIN_SIDE
      {u"btnStop", {176, 26}, {56, 24}},     // MAX_SIDE: 240 + 136 - 200
      {u"btnWide", {8, 56}, {224, 24}},      // BOTH_SIDE: 184 + 240 - 200
      {u"btnRatio", {9, 198}, {106, 24}},    // RATIO: 240*8/200, 240*96/200 - 9; y MAX_SIDE: 268 + 150 - 220
      {u"btnCenter", {133, 198}, {88, 24}},  // CENTER: 240*148/200 - 44
      {u"frmInfo", {8, 86}, {168, 104}},     // BOTH_SIDE on both axes
      {u"picLogo", {184, 110}, {32, 56}},    // y CENTER: 268*114/220 - 28
      {u"frmCaption", {0, 0}, {240, 20}},
      {u"btnDisabled", {144, 228}, {88, 24}},
  };

  for (const Expected& e : expected) {
    SCOPED_TRACE(std::string(e.id, e.id + std::char_traits<char16_t>::length(e.id)));
    const Control* c = form.find_control(e.id);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->position(), e.position);
    EXPECT_EQ(c->size(), e.size);
  }
  EXPECT_NE(dynamic_cast<ControlFrame*>(form.find_control(u"frmCaption")), nullptr);
  EXPECT_NE(dynamic_cast<ControlPicture*>(form.find_control(u"picLogo")), nullptr);
  EXPECT_EQ(control<ControlButton>(u"btnPlay").text(), u"Play");
  EXPECT_EQ(control<ControlButton>(u"btnPlay").cursor(), skinner::Cursor::hand);
  // Check boxes and progress bars are not auto kinds: the code makes them.
  EXPECT_EQ(form.find_control(u"chkRepeat"), nullptr);
  EXPECT_EQ(form.find_control(u"pbVolume"), nullptr);
  // Higher z orders come last: the close button lies over the caption.
  EXPECT_EQ(form.controls().back()->id(), u"btnClose");
  EXPECT_EQ(form.find_control(u"btnClose")->position(), (Point{220, 2}));
  EXPECT_EQ(form.control_at({228, 10}), form.find_control(u"btnClose"));
}

TEST_F(SkinForm, TemplateControlsReadTheirKindAndHaveNoId) {
  ControlButton first(form, u"ButtonKind", SkinBinding::template_);
  ControlButton second(form, u"ButtonKind", SkinBinding::template_);  // no collision
  EXPECT_EQ(first.id(), u"");
  EXPECT_EQ(first.template_name(), u"ButtonKind");
  EXPECT_EQ(form.find_control(u"ButtonKind"), nullptr);
  EXPECT_EQ(second.text(), u"Kind");
  EXPECT_EQ(second.design_size(), (Point{56, 24}));
  EXPECT_FALSE(second.want_focus());
  EXPECT_EQ(second.current_look().picture.p1(), (Point{0, 0}));
  EXPECT_EQ(second.looks()[3].colour, (skinner::Color{0xDD, 0xDD, 0xDD, 0}));
  EXPECT_EQ(second.looks()[1].colour, (skinner::Color{0xFF, 0xFF, 0xFF, 0}));  // from the normal look
}

TEST_F(SkinForm, TabOrderSkipsWhatCannotTakeTheFocus) {
  form.set_active(true);
  std::u16string walk;
  for (int i = 0; i < 6; ++i) {
    walk += form.focused()->id() + u" ";
    form.on_key_down(Key::tab);
  }
  // Not the frames, the hidden, disabled or no-focus buttons, btnOK (a soft key) or the
  // picture.
  EXPECT_EQ(walk, u"btnPlay btnStop btnWide btnRatio btnCenter btnPlay ");
}

TEST_F(SkinForm, AButtonThatDoesNotDrawIsNeitherPaintedNorHitButStillClicks) {
  auto& ok = control<ControlButton>(u"btnOK");
  EXPECT_FALSE(ok.variant()->draws());
  EXPECT_FALSE(ok.contains({ok.position().x + 2, ok.position().y + 2}));
  EXPECT_TRUE(ok.on_action(u"btnOK"));
  ok.set_pressed(true);
  ok.set_pressed(false);
  ASSERT_EQ(top.clicks.size(), 2u);
  EXPECT_EQ(top.clicks[0].sender, &ok);
  const Bitmap screen = paint("pocket_240");
  // btnOK lies over the caption frame: the caption's background shows there.
  const Point at = ok.position() + Point{ok.size().x / 2, 4};
  EXPECT_EQ(screen.pixel(at.x, at.y), 0xFF282837u);  // the frame's middle (40, 40, 55)
}

TEST_F(SkinForm, TransparentCornersAreNotPartOfTheButton) {
  auto& play = control<ControlButton>(u"btnPlay");
  const Point corner = play.position();
  EXPECT_FALSE(play.contains(corner));
  EXPECT_TRUE(play.contains(corner + Point{3, 3}));
  EXPECT_EQ(form.control_at(corner), nullptr);
  // Pressed in the middle and lifted on the corner: no click.
  form.pointer_down(Channel::tap, corner + Point{20, 12}, false);
  form.pointer_up(Channel::tap, corner, false);
  EXPECT_TRUE(top.clicks.empty());
  form.pointer_down(Channel::tap, corner + Point{20, 12}, false);
  form.pointer_up(Channel::tap, corner + Point{1, 3}, false);
  EXPECT_EQ(top.clicks.size(), 1u);
}

TEST_F(SkinForm, ACheckedCheckBoxShowsTheUncheckedTextUntilItsStateChanges) {
  ControlCheckBox box(form, u"chkRepeat", SkinBinding::named);
  EXPECT_TRUE(box.checked());
  EXPECT_EQ(box.text(), u"Repeat off");
  EXPECT_EQ(box.checked_text(), u"Repeat on");
  EXPECT_EQ(box.position(), (Point{8, 228}));  // MAX_SIDE: 268 + 180 - 220
  box.on_action(u"chkRepeat");
  EXPECT_FALSE(box.checked());
  EXPECT_EQ(box.text(), u"Repeat off");
  box.on_action(u"chkRepeat");
  EXPECT_EQ(box.text(), u"Repeat on");
  EXPECT_EQ(box.current_look().picture.p1(), (Point{0, 24}));  // the checked look
}

TEST_F(SkinForm, APictureTakesTheFocusOnlyFromTheNextRefresh) {
  auto& logo = control<ControlPicture>(u"picLogo");
  EXPECT_FALSE(logo.want_focus());
  EXPECT_EQ(logo.picture().size(), (Point{64, 48}));
  Point at, size;
  logo.drawn_rect(at, size);  // 32 x 56 control: halved by the width's ratio, centred
  EXPECT_EQ(size, (Point{32, 24}));
  EXPECT_EQ(at, (Point{184, 110 + (56 - 24) / 2}));
  logo.refresh_skin();
  EXPECT_TRUE(logo.want_focus());
}

TEST_F(SkinForm, RefreshRebuildsTheAutoControlsAndKeepsTheCodeMadeOnes) {
  ControlProgress volume(form, u"pbVolume", SkinBinding::named);
  ControlCheckBox box(form, u"chkRepeat", SkinBinding::named);
  box.set_text_for(u"changed", false);
  Control* play_before = form.find_control(u"btnPlay");
  const std::size_t count = form.controls().size();
  form.refresh_skin();
  EXPECT_EQ(form.controls().size(), count);
  EXPECT_NE(form.find_control(u"btnPlay"), nullptr);
  EXPECT_EQ(form.find_control(u"pbVolume"), &volume);
  EXPECT_EQ(box.unchecked_text(), u"Repeat off");  // read again from the skin
  EXPECT_EQ(form.controls().back()->id(), u"btnClose");
  (void)play_before;
  // Re-created controls are laid out at once at the container's current size.
  EXPECT_EQ(form.find_control(u"btnStop")->position(), (Point{176, 26}));
  EXPECT_EQ(volume.orientation(), 3);
  EXPECT_EQ(volume.track_size(), 8);
}

TEST_F(SkinForm, PaintingShowsLooksFocusAndNothingOfHiddenControls) {
  ControlProgress volume(form, u"pbVolume", SkinBinding::named);
  ControlProgress level(form, u"pbLevel", SkinBinding::named);
  ControlCheckBox repeat(form, u"chkRepeat", SkinBinding::named);
  volume.set_value(0.5);
  level.set_value(0.6);
  form.set_active(true);  // btnPlay gets the focus
  const Bitmap screen = paint("pocket_240_focus");
  const auto& play = control<ControlButton>(u"btnPlay");
  const auto& disabled = control<ControlButton>(u"btnDisabled");
  const Point mid_play = play.position() + Point{4, 12};
  EXPECT_EQ(screen.pixel(mid_play.x, mid_play.y), 0xFF4664A0u);  // normal look (70, 100, 160)
  EXPECT_EQ(screen.pixel(play.position().x, play.position().y + 12), 0xFFFFDC00u);  // the focus ring
  const Point mid_disabled = disabled.position() + Point{4, 12};
  EXPECT_EQ(screen.pixel(mid_disabled.x, mid_disabled.y), 0xFF969696u);  // disabled look
  // btnHidden is invisible: the form's background shows where it would be.
  const auto& hidden = *form.find_control(u"btnHidden");
  EXPECT_EQ(screen.pixel(hidden.position().x + 4, hidden.position().y + 12), 0xFF808080u);
  // The volume bar: fill from the left up to the thumb, the background after it.
  Point thumb_at, thumb_size;
  ASSERT_TRUE(volume.thumb_rect(thumb_at, thumb_size));
  EXPECT_EQ(thumb_at.x, volume.position().x + (volume.size().x - 8) / 2);
  const int y = volume.position().y + 5;
  EXPECT_EQ(screen.pixel(volume.position().x + 3, y), 0xFFF08C14u);  // fill (240, 140, 20)
  EXPECT_EQ(screen.pixel(thumb_at.x + 3, y), 0xFFFAFAFAu);           // track
  EXPECT_EQ(screen.pixel(thumb_at.x + 12, y), 0xFF323232u);          // background
}

class SkinFormLarge : public SkinForm {
 protected:
  SkinFormLarge() : SkinForm({480, 640}, DeviceKind::pocket_pc) {}
};

TEST_F(SkinFormLarge, ScaleTwoDoublesTheDesignAndUsesTheArtDrawnForIt) {
  EXPECT_EQ(properties->scale(), 2);
  EXPECT_EQ(work.size, (Point{480, 536}));
  EXPECT_EQ(form.design_size(), (Point{400, 440}));
  EXPECT_EQ(form.find_control(u"btnPlay")->size(), (Point{112, 48}));
  EXPECT_EQ(form.find_control(u"btnStop")->position(), (Point{352, 52}));  // 480 + 272 - 400
  auto& logo = control<ControlPicture>(u"picLogo");
  EXPECT_EQ(logo.picture().size(), (Point{128, 96}));
  EXPECT_EQ(logo.picture().bitmap_size(), (Point{128, 96}));  // photo_x2.png, not magnified
  paint("pocket_480");
}

class SkinFormPhone : public SkinForm {
 protected:
  SkinFormPhone() : SkinForm({240, 320}, DeviceKind::smartphone) {}
};

TEST_F(SkinFormPhone, TheSmartphoneVariantHasNoDrawnFocusableButtons) {
  EXPECT_EQ(work.size, (Point{240, 266}));
  EXPECT_EQ(form.design_size(), (Point{200, 200}));  // SizeNoButtons
  auto& play = control<ControlButton>(u"btnPlay");
  EXPECT_FALSE(play.variant()->draws());  // a Named button that wants the focus: a soft key
  auto& stop = control<ControlButton>(u"btnStop");
  EXPECT_TRUE(stop.variant()->draws());
  EXPECT_FALSE(stop.want_focus());
  ControlCheckBox box(form, u"chkRepeat", SkinBinding::named);
  EXPECT_TRUE(box.variant()->draws());
  EXPECT_FALSE(box.want_focus());
  EXPECT_EQ(form.find_control(u"frmCaption")->size(), (Point{240, 20}));
  EXPECT_EQ(static_cast<ControlFrame*>(form.find_control(u"frmCaption"))->text(), u"Controls (phone)");
  form.set_active(true);
  EXPECT_EQ(form.focused(), nullptr);
  paint("phone_240");
}

}  // namespace
