// Painting: the back buffer starts cyan and keeps what was painted, a paint covers only
// the dirty rectangle, direct painting ("Flicker") fills the dirty area magenta first,
// controls without a font use the form's default font, and the screen shows the bars
// over the forms.
#include <gtest/gtest.h>

#include "skinner/controls/control_frame.h"
#include "tests/skinner/forms/form_test_support.h"

namespace form_paint_test {

using namespace formtest;

constexpr std::uint32_t cyan = 0xFF00FFFFu;
constexpr std::uint32_t magenta = 0xFFFF00FFu;
constexpr std::uint32_t white = 0xFFFFFFFFu;

const std::map<std::u16string, FormSpec> one_form = {{u"FormMain", {{100, 100}, 4}}};

TEST_F(ScreenTest, TheBackBufferStartsCyanAndTheBarsFrameTheScreen) {
  start(one_form);
  Form form(nullptr, *properties_, u"FormMain", nullptr);
  Recorder painted(form, u"r", {0, 0}, {50, 50});
  loop_.run_until_idle();
  // The form is 100 x 100 at (0, 26): the recorder paints its quarter, the rest of the
  // form shows the back buffer's cyan (no background picture), the rest of the work
  // area the desktop.
  EXPECT_EQ(display_->pixel(10, 30), white);
  EXPECT_EQ(display_->pixel(75, 100), cyan);
  EXPECT_EQ(display_->pixel(150, 100), 0xFF000000u);
  EXPECT_EQ(display_->pixel(2, 2), 0xFF0A246Au);     // top bar, left of the caption
  EXPECT_EQ(display_->pixel(120, 310), 0xFFD4D0C8u);  // bottom bar
  ASSERT_NE(form.impl().back_buffer(), nullptr);
  EXPECT_EQ(form.impl().back_buffer()->width(), 100);
  EXPECT_EQ(display_->screenshot(), screen_->pixels().pixels());
}

TEST_F(ScreenTest, APaintCoversOnlyTheDirtyRectangle) {
  start(one_form);
  Form form(nullptr, *properties_, u"FormMain", nullptr);
  Recorder a(form, u"a", {0, 0}, {20, 20});
  Recorder b(form, u"b", {50, 50}, {20, 20});
  Recorder c(form, u"c", {80, 0}, {20, 20});
  loop_.run_until_idle();
  const skinner::Bitmap* buffer = form.impl().back_buffer();
  a.paints = b.paints = c.paints = 0;

  a.colour = {255, 0, 0, 0};
  a.invalidate();
  loop_.run_until_idle();
  EXPECT_EQ(a.paints, 1);
  EXPECT_EQ(b.paints, 0);
  EXPECT_EQ(c.paints, 0);
  EXPECT_EQ(a.last_clip, (skinner::PixelRect{0, 0, 20, 20}));
  EXPECT_EQ(display_->pixel(5, 31), 0xFFFF0000u);
  EXPECT_EQ(form.impl().back_buffer(), buffer);  // kept between paints

  // Two rectangles in one paint: the smallest rectangle holding both, painted once.
  a.invalidate();
  b.invalidate();
  EXPECT_EQ(form.impl().dirty(), (skinner::PixelRect{0, 0, 70, 70}));
  loop_.run_until_idle();
  EXPECT_EQ(a.paints, 2);
  EXPECT_EQ(b.paints, 1);
  EXPECT_EQ(c.paints, 0);
  EXPECT_EQ(b.last_clip, (skinner::PixelRect{0, 0, 70, 70}));
  EXPECT_TRUE(form.impl().dirty().empty());

  // A hidden control leaves the back buffer as the last paint left it, until a full
  // invalidation makes a new one: then what nobody paints is cyan again.
  c.set_visible(false);
  loop_.run_until_idle();
  EXPECT_EQ(display_->pixel(90, 30), white);
  form.impl().invalidate_all();
  loop_.run_until_idle();
  EXPECT_NE(form.impl().back_buffer(), nullptr);
  EXPECT_EQ(display_->pixel(90, 30), cyan);
  EXPECT_EQ(display_->pixel(5, 31), 0xFFFF0000u);
}

TEST_F(ScreenTest, FlickerPaintsDirectlyOverMagenta) {
  test::ScopedEnv flicker("TUNEWELL_FLICKER", "1");
  start(one_form);
  Form form(nullptr, *properties_, u"FormMain", nullptr);
  EXPECT_TRUE(form.impl().flicker());
  Recorder a(form, u"a", {0, 0}, {20, 20});
  loop_.run_until_idle();
  EXPECT_EQ(form.impl().back_buffer(), nullptr);
  EXPECT_EQ(display_->pixel(5, 31), white);
  EXPECT_EQ(display_->pixel(75, 100), magenta);  // the dirty area nobody painted

  a.colour = {0, 0, 255, 0};
  a.invalidate();
  loop_.run_until_idle();
  EXPECT_EQ(a.last_clip, (skinner::PixelRect{0, 0, 20, 20}));
  EXPECT_EQ(display_->pixel(5, 31), 0xFF0000FFu);
}

TEST_F(ScreenTest, ResizingTheWindowLaysOutAndRepaintsEverything) {
  start(one_form);
  Form form(nullptr, *properties_, u"FormMain", nullptr);
  Recorder a(form, u"a", {0, 0}, {20, 20});
  loop_.run_until_idle();
  a.paints = 0;
  form.impl().window().move({10, 40}, {60, 60});
  EXPECT_EQ(form.current_size(), (Point{60, 60}));
  EXPECT_EQ(form.impl().dirty(), (skinner::PixelRect{0, 0, 60, 60}));
  loop_.run_until_idle();
  EXPECT_EQ(a.paints, 1);
  EXPECT_EQ(form.impl().back_buffer()->width(), 60);
  EXPECT_EQ(display_->pixel(15, 45), white);
  EXPECT_EQ(display_->pixel(5, 45), 0xFF000000u);  // the old place is desktop again
}

TEST_F(ScreenTest, ControlsWithoutAFontDrawWithTheFormsDefaultFont) {
  // A frame and a button of the skin with a text and a colour but no font; the frame
  // wraps, so its lines are measured with that font too.
  skinner::SkinModel model = model_of(one_form);
  skinner::SkinForm& main = model.forms.at(u"FormMain");
  main.auto_controls = {{u"frmPlain", u"Auto.Frame", {}}, {u"btnPlain", u"Auto.Button", {}}};
  const auto control = [&](const std::u16string& name, Point at, Point size, const std::u16string& text) {
    skinner::SkinPropertySet& p = main.controls[name].properties;
    p.points[u"Position"].value = {static_cast<std::int16_t>(at.x), static_cast<std::int16_t>(at.y)};
    p.points[u"Size"].value = {static_cast<std::int16_t>(size.x), static_cast<std::int16_t>(size.y)};
    p.strings[u"Text"].value = text;
    p.colors[u"Normal"].value = {255, 255, 255, 0};
  };
  control(u"frmPlain", {0, 0}, {70, 60}, u"Hello there");
  control(u"btnPlain", {0, 70}, {100, 30}, u"Go");
  main.controls[u"frmPlain"].properties.integers[u"Wrap"].value = 1;
  start(model);
  Form form(nullptr, *properties_, u"FormMain", nullptr);
  loop_.run_until_idle();

  const skinner::Font& font = form.default_font();
  ASSERT_TRUE(font.has_rep());
  auto* frame = dynamic_cast<skinner::ControlFrame*>(form.find_control(u"frmPlain"));
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->lines(), (std::vector<std::u16string>{u"Hello", u"there"}));  // too wide for one line
  skinner::Bitmap want(100, 100, cyan);
  {
    skinner::CanvasImpl canvas(want, {0, 0}, {100, 100});
    const std::int32_t h = font.measure_text(u"Hello").y;
    const std::int32_t top = (60 - 2 * h) / 2;
    canvas.draw_text(font, u"Hello", {255, 255, 255, 0}, {0, top}, {70, 60 - top}, 1, 0);
    canvas.draw_text(font, u"there", {255, 255, 255, 0}, {0, top + h}, {70, 60 - top - h}, 1, 0);
    canvas.draw_text(font, u"Go", {255, 255, 255, 0}, {0, 70}, {100, 30}, 1, 1);
  }
  EXPECT_NE(want.pixels(), skinner::Bitmap(100, 100, cyan).pixels());
  ASSERT_NE(form.impl().back_buffer(), nullptr);
  EXPECT_EQ(form.impl().back_buffer()->pixels(), want.pixels());
}

TEST_F(ScreenTest, TheActiveFormsCaptionIsTheBarsAndTheWindowsTitle) {
  start({{u"FormMain", {{240, 268}, 3}}, {u"FormChild", {{100, 50}, 1}}});
  Form main(nullptr, *properties_, u"FormMain", nullptr);
  main.impl().window().set_title(u"Main");
  EXPECT_EQ(display_->title(), "Main");
  loop_.run_until_idle();
  const std::vector<std::uint32_t> with_main = display_->screenshot();
  Form child(&main, *properties_, u"FormChild", nullptr);
  child.impl().window().set_title(u"Child");
  EXPECT_EQ(display_->title(), "Child");
  child.impl().window().show(false);
  EXPECT_EQ(display_->title(), "Main");
  loop_.run_until_idle();
  EXPECT_EQ(display_->screenshot(), with_main);
}

}  // namespace
