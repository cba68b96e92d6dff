// Edit fields built from a skin: the values and the defaults each one falls back to, a
// skin refresh (the typed text stays), the device's implementation, and skins whose edit
// values are missing or absurd, which must still draw inside the field and never crash.
// With TUNEWELL_TEST_DUMP set, the painted fields are written there as edit_fields.png.
#include "skinner/controls/control_edit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/png_writer.h"
#include "skinner/controls/control_edit_phone_impl.h"
#include "skinner/controls/control_edit_skin_drawn_impl.h"
#include "skinner/skin/properties.h"
#include "skinner/skin/skin_model.h"
#include "tests/skinner/controls/control_test_support.h"
#include "tests/skinner/graphics/picture_fixtures.h"
#include "tests/skinner/skin/skin_test_support.h"

namespace edit_skin_test {

using namespace controltest;
using skinner::Bitmap;
using skinner::CanvasImpl;
using skinner::Color;
using skinner::ControlEdit;
using skinner::DeviceKind;
using skinner::SkinNode;

// The art: five 16 x 16 boxes side by side, for normal, hot, disabled, read-only and
// the selection.
constexpr std::uint32_t box_inside[] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFD0D0D0u, 0xFFE8E8D0u, 0xFF3366CCu};
// The one-pixel edge colour of each box, in the same order as box_inside; the selection box's edge
// equals its inside, so that box is one solid colour.
constexpr std::uint32_t box_border[] = {0xFF404040u, 0xFF3060C0u, 0xFF909090u, 0xFF909090u, 0xFF3366CCu};

// Fills an 80 x 16 bitmap row by row, with box i in columns 16i to 16i + 15. The five boxes cover
// all 80 columns, so the initial fill colour is overwritten everywhere. Pixel index is y * 80 +
// box * 16 + x; for box 2 at x 3, y 1 that is 80 + 32 + 3 = 115.
Bitmap art() {
  Bitmap bitmap(80, 16, 0xFF000000u);
  for (int box = 0; box < 5; ++box)
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        const bool edge = x == 0 || y == 0 || x == 15 || y == 15;
        bitmap.pixels()[static_cast<std::size_t>(y) * 80 + box * 16 + x] = edge ? box_border[box] : box_inside[box];
      }
  return bitmap;
}

// Refers to box `index` of picture 0, the skin's only picture. The four points are the box's outer
// top-left, an inner rectangle two pixels in from each side, and the outer bottom-right. For index
// 3, x is 48 and the points are (48, 0), (50, 2), (62, 14), (64, 16). The first point is the one
// the tests later read back through p1().
skinner::SkinValue<skinner::SkinPictureRef> box(std::uint16_t index) {
  const std::uint16_t x = static_cast<std::uint16_t>(index * 16);
  skinner::SkinValue<skinner::SkinPictureRef> ref;
  ref.value.picture = 0;
  ref.value.points = {x, 0, static_cast<std::uint16_t>(x + 2), 2, static_cast<std::uint16_t>(x + 14), 14,
                      static_cast<std::uint16_t>(x + 16), 16};
  ref.value.fill = 1;
  return ref;
}

// A template, so the same helper sets points on the form itself and on its control nodes. The
// coordinates are narrowed to 16 bits, which holds every value used here, including 30000 and -40.
template <class Node>
void point(Node& node, const char16_t* key, int x, int y) {
  node.properties.points[key].value = {static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)};
}
void text(SkinNode& node, const char16_t* key, std::u16string value) {
  node.properties.strings[key].value = std::move(value);
}
void colour(SkinNode& node, const char16_t* key, Color value) { node.properties.colors[key].value = value; }

// Builds the skin in memory. One form, FormEdit, holds seven edit controls stacked 30 pixels
// apart, each showing a different mix of given, missing and absurd values. Font indices 0, 1 and 2
// pick the entries of m.fonts in order, so only index 0 is a usable description.
skinner::SkinModel edit_skin() {
  skinner::SkinModel m;
  m.app_id = u"Tunewell_1.00";
  m.sizes = {{240, 320}};
  m.pictures = {u"edit"};
  m.fonts = {u"8 0 0 0 Tahoma", u"99999 1 1 1 Absurd", u"nonsense"};
  skinner::SkinForm& form = m.forms[u"FormEdit"];
  point(form, u"Size", 240, 260);

  SkinNode& full = form.controls[u"edtFull"];
  point(full, u"Position", 10, 10);
  point(full, u"Size", 150, 24);
  // With equal BorderMin and BorderMax, the text box starts at the position plus BorderMin, (15,
  // 14). Its size is the field less both borders: 150 - 5 - 5 = 140 by 24 - 4 - 4 = 16, the values
  // checked in the first test.
  point(full, u"BorderMin", 5, 4);
  point(full, u"BorderMax", 5, 4);
  full.properties.pictures[u"Normal"] = box(0);
  full.properties.pictures[u"Highlighted"] = box(1);
  full.properties.pictures[u"Disabled"] = box(2);
  full.properties.pictures[u"Readonly"] = box(3);
  full.properties.pictures[u"Selection"] = box(4);
  full.properties.fonts[u"Normal"].value = 0;
  colour(full, u"Normal", {0, 0, 0, 0});
  colour(full, u"Disabled", {128, 128, 128, 0});
  colour(full, u"Readonly", {64, 64, 64, 0});
  colour(full, u"Selection", {255, 255, 255, 0});
  // On a Pocket PC this mode is only stored and read back. The phone test shows it taking effect
  // as digits-only typing.
  text(full, u"InputMode", u"Numbers");
  text(full, u"Text", u"Hello, skin");

  // Only a place and a background: everything else falls back.
  SkinNode& plain = form.controls[u"edtPlain"];
  // Only a position, a size and a Normal picture are given. The test checks that the hot and
  // read-only backgrounds fall back to the normal one, that no selection picture or font is set,
  // and that the text box spans the whole field.
  point(plain, u"Position", 10, 40);
  point(plain, u"Size", 150, 24);
  plain.properties.pictures[u"Normal"] = box(0);
  text(plain, u"Text", u"Default font");

  SkinNode& password = form.controls[u"edtPassword"];
  point(password, u"Position", 10, 70);
  point(password, u"Size", 150, 24);
  point(password, u"BorderMin", 5, 4);
  password.properties.pictures[u"Normal"] = box(0);
  password.properties.fonts[u"Normal"].value = 0;
  // Only the first character of this string becomes the password character.
  text(password, u"PasswordChar", u"\u25CFand many more characters after the first");
  text(password, u"Text", u"secret");

  SkinNode& locked = form.controls[u"edtLocked"];
  point(locked, u"Position", 10, 100);
  point(locked, u"Size", 150, 24);
  point(locked, u"BorderMin", 5, 4);
  locked.properties.pictures[u"Normal"] = box(0);
  locked.properties.pictures[u"Disabled"] = box(2);
  locked.properties.fonts[u"Normal"].value = 0;
  colour(locked, u"Disabled", {64, 64, 64, 0});
  // Read-only is set as an integer, and a Disabled picture but no Readonly one is given. The test
  // expects the read-only background to use the disabled picture, box 2 at x 32. The tab given as
  // the password character cannot be drawn and is replaced by '*'.
  locked.properties.integers[u"Readonly"].value = 1;
  text(locked, u"PasswordChar", u"\t");
  text(locked, u"Text", u"read-only");

  // Absurd values: negative sizes, borders larger than the field, fonts that do not make.
  SkinNode& negative = form.controls[u"edtNegative"];
  point(negative, u"Position", 10, 130);
  // Sizes and borders are negative or larger than the field on purpose; the text box size must
  // come out as (0, 0).
  point(negative, u"Size", -40, -10);
  point(negative, u"BorderMin", -5, 300);
  point(negative, u"BorderMax", 900, -3);
  negative.properties.pictures[u"Normal"] = box(0);
  negative.properties.fonts[u"Normal"].value = 1;
  // 2000 characters, far wider than any field; the absurd-values test appends five more and
  // expects 2005.
  text(negative, u"Text", std::u16string(2000, u'W'));

  SkinNode& borders = form.controls[u"edtBorders"];
  point(borders, u"Position", 10, 160);
  point(borders, u"Size", 60, 20);
  // BorderMax is not given and follows BorderMin. The borders then need 80 by 30 pixels in a 60 by
  // 20 field, so the text box is clamped to (0, 0). Font index 2 is the unparseable description.
  point(borders, u"BorderMin", 40, 15);
  borders.properties.pictures[u"Normal"] = box(0);
  borders.properties.pictures[u"Selection"] = box(4);
  borders.properties.fonts[u"Normal"].value = 2;
  text(borders, u"Text", u"no room");

  SkinNode& huge = form.controls[u"edtHuge"];
  point(huge, u"Position", 10, 190);
  // No picture at all, and a size far beyond the 240 x 320 screen, so painting must clip to the
  // canvas.
  point(huge, u"Size", 30000, 30000);
  point(huge, u"BorderMin", 0, 0);
  huge.properties.fonts[u"Normal"].value = 0;
  text(huge, u"Text", u"a field far larger than the screen");
  return m;
}

// Creation order for the fields; field() searches by id, so the order matters only to the loops
// that walk it.
const std::vector<std::u16string> all_fields = {u"edtFull",     u"edtPlain",   u"edtPassword", u"edtLocked",
                                                u"edtNegative", u"edtBorders", u"edtHuge"};

class EditSkinTest : public ::testing::Test {
 protected:
  // Writes the skin and its bitmap into a temporary directory and loads them for a 240 x 320
  // screen. `device` selects the edit implementation: skin-drawn on a Pocket PC, multi-tap on a
  // smartphone, as the tests check with dynamic_cast. Each field is bound by name, so it takes the
  // values of the control of the same name in FormEdit. Layout and activation come before any test
  // reads sizes or gives focus.
  explicit EditSkinTest(DeviceKind device = DeviceKind::pocket_pc) {
    test::write_file(dir_.file("edit.skin"), skintest::bytes_of(skintest::blob_of(edit_skin())));
    test::write_file(dir_.file("edit.bmp"), test::pictures::make_bmp24(art()));
    properties_ = std::make_unique<skinner::Properties>(dir_.wide("edit.skin"), Point{240, 320}, device);
    EXPECT_TRUE(properties_->is_valid());
    form_ = std::make_unique<Container>(services_, *properties_, u"FormEdit", SkinBinding::named, &top_);
    for (const std::u16string& name : all_fields)
      fields_.push_back(std::make_unique<ControlEdit>(*form_, name, SkinBinding::named));
    form_->layout({0, 0}, {240, 320});
    form_->set_active(true);
  }
  ~EditSkinTest() override {
    fields_.clear();
    form_.reset();
  }

  // Looks a field up by id. For a name not in the list it records a test failure and returns the
  // first field, so the caller never gets a dangling reference.
  ControlEdit& field(std::u16string_view name) {
    for (auto& f : fields_)
      if (f->id() == name) return *f;
    ADD_FAILURE() << "no field";
    return *fields_.front();
  }
  // Paints the whole form onto a bitmap first filled with a single colour, so two calls can be
  // compared pixel by pixel to find what a change repainted.
  Bitmap paint_all() {
    Bitmap bitmap(240, 320, 0xFF808080u);
    CanvasImpl canvas(bitmap, {0, 0}, {240, 320});
    form_->paint(canvas, {0, 0}, {240, 320});
    return bitmap;
  }

  // config_ must be declared before xdg_: members are initialised in declaration order, and xdg_'s
  // initialiser reads config_.path().
  test::TempDir config_;
  test::ScopedEnv xdg_{"XDG_CONFIG_HOME", config_.path()};
  // TUNEWELL_LOG is given no value for the fixture's life.
  test::ScopedEnv log_{"TUNEWELL_LOG", std::nullopt};
  test::TempDir dir_;
  test::FakeFormServices services_;
  // The listener at the top of the form's chain, passed to the container's constructor.
  RecordingListener top_;
  std::unique_ptr<skinner::Properties> properties_;
  std::unique_ptr<Container> form_;
  std::vector<std::unique_ptr<ControlEdit>> fields_;
};

TEST_F(EditSkinTest, ValuesComeFromTheSkinAndMissingOnesFallBack) {
  ControlEdit& full = field(u"edtFull");
  EXPECT_EQ(full.text(), u"Hello, skin");
  EXPECT_EQ(full.input_mode(), u"Numbers");
  // BorderMin (5, 4) added to the position (10, 10).
  EXPECT_EQ(full.text_box_position(), (Point{15, 14}));
  EXPECT_EQ(full.text_box_size(), (Point{140, 16}));
  EXPECT_EQ(full.looks().selection_colour, (Color{255, 255, 255, 0}));
  EXPECT_EQ(full.looks().read_only_colour, (Color{64, 64, 64, 0}));
  EXPECT_FALSE(full.read_only());
  // Zero means no password character: the text is drawn as it is.
  EXPECT_EQ(full.password_char(), 0u);
  EXPECT_EQ(full.cursor(), skinner::Cursor::ibeam);
  EXPECT_NE(dynamic_cast<skinner::ControlEditSkinDrawnImpl*>(full.implementation()), nullptr);

  ControlEdit& plain = field(u"edtPlain");
  EXPECT_EQ(plain.text_box_size(), (Point{150, 24}));  // no borders
  EXPECT_EQ(plain.looks().hot_background.p1(), plain.looks().background.p1());
  EXPECT_EQ(plain.looks().read_only_background.p1(), plain.looks().background.p1());
  EXPECT_FALSE(plain.looks().selection.has_bitmap());
  EXPECT_FALSE(plain.looks().font.has_rep());  // the form's default font draws it

  ControlEdit& locked = field(u"edtLocked");
  EXPECT_TRUE(locked.read_only());
  EXPECT_EQ(locked.password_char(), U'*');  // a control character cannot be drawn
  // BorderMin (5, 4) is taken for both sides: 150 - 10 = 140 by 24 - 8 = 16.
  EXPECT_EQ(locked.text_box_size(), (Point{140, 16}));  // BorderMax defaults to BorderMin
  EXPECT_EQ(locked.looks().read_only_background.p1(), (Point{32, 0}));  // the disabled one
  EXPECT_EQ(locked.looks().read_only_colour, (Color{64, 64, 64, 0}));

  EXPECT_EQ(field(u"edtPassword").password_char(), U'\u25CF');  // only the first character counts
}

// Gives each field in turn the focus, types at the end, selects everything with Shift+End, and
// places the caret far to the left and far to the right. It then repaints and checks every screen
// pixel. Outside this field and outside every other field, nothing may differ from the paint taken
// before the loop began. Only the fields' own rectangles may change.
TEST_F(EditSkinTest, AbsurdValuesDrawInsideTheFieldAndNeverCrash) {
  EXPECT_EQ(field(u"edtNegative").text_box_size(), (Point{0, 0}));
  EXPECT_EQ(field(u"edtBorders").text_box_size(), (Point{0, 0}));
  const Bitmap before = paint_all();
  for (const std::u16string& name : all_fields) {
    ControlEdit& f = field(name);
    f.take_focus();
    f.on_key_down(Key::end);
    f.on_text(u"typed");
    f.on_key_down(Key::home);
    services_.hold(Key::shift);
    f.on_key_down(Key::end);
    services_.release(Key::shift);
    // Points far outside the field on both sides; the scroll offset must stay non-negative and the
    // box size must not turn negative.
    f.position_at({-100000, 5});
    f.position_at({100000, 5});
    EXPECT_GE(f.scroll_offset(), 0);
    EXPECT_GE(f.text_box_size().x, 0);
    EXPECT_GE(f.text_box_size().y, 0);
    const Bitmap bitmap = paint_all();
    // Nothing is drawn outside the field's own rectangle.
    const Point p = f.position(), s = f.size();
    for (int y = 0; y < 320; ++y)
      for (int x = 0; x < 240; ++x) {
        // A field with zero or negative size owns no pixels. Any pixel it painted would then count
        // as outside.
        const bool inside = s.x > 0 && s.y > 0 && x >= p.x && x < p.x + s.x && y >= p.y && y < p.y + s.y;
        // Negative sizes are clamped to zero here, so a field with a negative size excuses no
        // pixels.
        bool others = false;  // where the other fields lie, their own looks may change
        for (const auto& o : fields_)
          others |= o.get() != &f && x >= o->position().x && x < o->position().x + std::max(o->size().x, 0) &&
                    y >= o->position().y && y < o->position().y + std::max(o->size().y, 0);
        if (!inside && !others) {
          ASSERT_EQ(bitmap.pixel(x, y), before.pixel(x, y))
              << std::string(name.begin(), name.end()) << " at " << x << "," << y;
        }
      }
  }
  // The 2000 'W's plus the five letters of "typed", which End placed after them.
  EXPECT_EQ(field(u"edtNegative").text().size(), 2000u + 5u);
  // A text box of zero size still takes text: "typed" is appended after End.
  EXPECT_EQ(field(u"edtBorders").text(), u"no roomtyped");
}

// After refresh_skin the field still shows the text typed before. It also still has a timer that
// is running, since the field kept the focus and blinks again.
TEST_F(EditSkinTest, ARefreshKeepsTheTypedTextAndMakesANewImplementation) {
  ControlEdit& full = field(u"edtFull");
  full.take_focus();
  full.set_text(u"typed by the user");
  form_->refresh_skin();
  EXPECT_EQ(full.text(), u"typed by the user");
  EXPECT_NE(full.implementation(), nullptr);
  EXPECT_NE(full.timer_id(), 0);  // still focused: the new implementation blinks
  EXPECT_TRUE(services_.timer_running(full.timer_id()));
}

// Paints a focused field with part of its text selected, next to a disabled field. Set
// TUNEWELL_TEST_DUMP to write the screen as a picture.
TEST_F(EditSkinTest, TheFieldsAsAPersonSeesThem) {
  ControlEdit& full = field(u"edtFull");
  full.take_focus();
  // In "Hello, skin", position 7 is the 's' and 11 is the end, so anchor 7 and caret 11 select
  // "skin".
  full.select(7, 11);  // "skin" selected, the caret after it
  field(u"edtPlain").set_enabled(false);
  const Bitmap bitmap = paint_all();
  if (const char* dir = std::getenv("TUNEWELL_TEST_DUMP"))
    platform::write_png_file(std::string(dir) + "/edit_fields.png", bitmap.pixels().data(), 240, 320, 240);

  // The selection picture lies under "skin"; the text outside it is the normal colour.
  const std::int32_t top = full.text_box_position().y;
  const std::int32_t start = full.text_box_position().x + full.offset_of(7);
  // One pixel in from the selection's top-left corner, inside the text box: the selection box's
  // colour, which is solid.
  EXPECT_EQ(bitmap.pixel(start + 1, top + 1), box_inside[4]);
  // The caret (the normal colour, black) stands after "skin".
  const std::int32_t caret = full.text_box_position().x + full.offset_of(11);
  // Half the text box's height down, on the column where the caret after "skin" is drawn.
  EXPECT_EQ(bitmap.pixel(caret, top + full.text_box_size().y / 2), 0xFF000000u);
  // The disabled field shows its disabled background (the normal one: none given).
  EXPECT_EQ(bitmap.pixel(12, 42), box_inside[0]);
  // The read-only field shows the disabled background: its inside is grey.
  EXPECT_EQ(bitmap.pixel(12, 102), box_inside[2]);
}

// The same skin and fields on a smartphone, which gives each field the phone implementation.
class PhoneEditSkinTest : public EditSkinTest {
 protected:
  PhoneEditSkinTest() : EditSkinTest(DeviceKind::smartphone) {}
};

TEST_F(PhoneEditSkinTest, APhoneFieldTakesTheSkinsInputMode) {
  ControlEdit& full = field(u"edtFull");
  ASSERT_NE(dynamic_cast<skinner::ControlEditPhoneImpl*>(full.implementation()), nullptr);
  full.take_focus();
  full.move_caret(0, false);
  // A letter is refused in the "Numbers" mode, while a digit is inserted at the caret, which was
  // moved to 0.
  EXPECT_FALSE(full.on_text(u"x"));  // "Numbers"
  EXPECT_TRUE(full.on_text(u"7"));
  EXPECT_EQ(full.text(), u"7Hello, skin");
}

}  // namespace
