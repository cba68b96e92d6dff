// Where forms go on the device screen: the StartPosition table against the work area,
// per axis, on both device kinds and two screen sizes.
#include <gtest/gtest.h>

#include "tests/skinner/forms/form_test_support.h"

namespace form_placement_test {

using namespace formtest;

// One row of the table. `what` names the row in failure messages. `screen` and `device` go to
// start(), and `spec` builds the single form FormOne. `position` and `size` are the window
// rectangle expected in screen pixels. For example, row "1" on 240 x 320 gives 26 + (268 - 200) /
// 2 = 60, and row "5" gives 26 + 268 - 200 = 94.
struct PlacementCase {
  const char* what;
  Point screen;
  DeviceKind device;
  FormSpec spec;
  Point position;
  Point size;
};

// Joins the screen fixture with gtest's parameters, so each row of the table runs on a fresh
// headless screen and skin.
class FormPlacement : public ScreenTest, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(FormPlacement, FollowsTheStartPositionTable) {
  const PlacementCase& c = GetParam();
  // Placement happens inside the Form constructor, so the checks come straight after it without
  // running the event loop.
  start({{u"FormOne", c.spec}}, c.screen, c.device);
  Form form(nullptr, *properties_, u"FormOne", nullptr);
  EXPECT_EQ(window_position(form), c.position) << c.what;
  EXPECT_EQ(window_size(form), c.size) << c.what;
  // Every row must leave the window with a non-empty size, including the StartPosition 6 rows that
  // keep the screen's default rectangle.
  EXPECT_FALSE(form.impl().window().size() == Point{}) << c.what;
}

// A 240 x 320 Pocket PC has bars of 26 and a work area of 240 x 268 at (0, 26); on a
// Smartphone of that width the bars are 27 high; 480 x 640 has bars of 52 and scale 2.
INSTANTIATE_TEST_SUITE_P(
    Table, FormPlacement,
    ::testing::Values(
        PlacementCase{"1 centres in the work area", {240, 320}, DeviceKind::pocket_pc, {{240, 200}, 1}, {0, 60}, {240, 200}},
        PlacementCase{"5 is flush with the far edge", {240, 320}, DeviceKind::pocket_pc, {{240, 200}, 5}, {0, 94}, {240, 200}},
        PlacementCase{"3 takes the whole work area", {240, 320}, DeviceKind::pocket_pc, {{200, 100}, 3}, {0, 26}, {240, 268}},
        PlacementCase{"3 keeps a larger design size", {240, 320}, DeviceKind::pocket_pc, {{240, 300}, 3}, {0, 26}, {240, 300}},
        PlacementCase{"4 sits at the work area's origin", {240, 320}, DeviceKind::pocket_pc, {{100, 50}, 4}, {0, 26}, {100, 50}},
        PlacementCase{"0 uses the form's Position", {240, 320}, DeviceKind::pocket_pc, {{100, 50}, 0, {}, {}, Point{7, 40}}, {7, 40}, {100, 50}},
        PlacementCase{"2 without a parent centres in the work area", {240, 320}, DeviceKind::pocket_pc, {{100, 50}, 2}, {70, 135}, {100, 50}},
        PlacementCase{"each axis on its own", {240, 320}, DeviceKind::pocket_pc, {{100, 50}, 1, 5, 4}, {140, 26}, {100, 50}},
        PlacementCase{"X 6: never placed, the default rectangle stays", {240, 320}, DeviceKind::pocket_pc, {{100, 50}, 1, 6, {}}, {0, 26}, {240, 268}},
        PlacementCase{"Y 6 alone also stops placing", {240, 320}, DeviceKind::pocket_pc, {{100, 50}, 1, {}, 6}, {0, 26}, {240, 268}},
        PlacementCase{"an unknown value places like 0", {240, 320}, DeviceKind::pocket_pc, {{100, 50}, 9, {}, {}, Point{3, 30}}, {3, 30}, {100, 50}},
        PlacementCase{"Smartphone bars", {240, 320}, DeviceKind::smartphone, {{240, 200}, 5}, {0, 93}, {240, 200}},
        PlacementCase{"scale 2 doubles the design size", {480, 640}, DeviceKind::pocket_pc, {{240, 200}, 1}, {0, 120}, {480, 400}},
        PlacementCase{"scale 2 with 3", {480, 640}, DeviceKind::pocket_pc, {{100, 50}, 3}, {0, 52}, {480, 536}}));

// The parent is 200 x 150 at (10, 40) and the child is 100 x 50. Centring gives 10 + (200 - 100) /
// 2 = 60 and 40 + (150 - 50) / 2 = 90. The child's window is also owned by the parent's window.
TEST_F(ScreenTest, StartPositionTwoCentresOnTheParent) {
  start({{u"FormMain", {{200, 150}, 0, {}, {}, Point{10, 40}}}, {u"FormChild", {{100, 50}, 2}}});
  Form parent(nullptr, *properties_, u"FormMain", nullptr);
  Form child(&parent, *properties_, u"FormChild", nullptr);
  EXPECT_EQ(window_position(child), (Point{10 + 50, 40 + 50}));
  EXPECT_EQ(child.impl().window().owner(), &parent.impl().window());
}

// Right after construction, with no loop run, the window is already visible and active, and its
// placeholder title has reached the display.
TEST_F(ScreenTest, AWindowIsMadeVisibleWithTheCaptionLoading) {
  start({{u"FormMain", {{100, 50}, 6}}});
  Form form(nullptr, *properties_, u"FormMain", nullptr);
  EXPECT_TRUE(form.impl().window().is_visible());
  EXPECT_EQ(form.impl().window().title(), u"Loading...");
  EXPECT_EQ(display_->title(), "Loading...");
  EXPECT_EQ(screen_->active_window(), &form.impl().window());
  // StartPosition 6: the window keeps the screen's default rectangle, the work area,
  // while the container keeps its design size until the window is resized.
  EXPECT_EQ(window_size(form), (Point{240, 268}));
  EXPECT_EQ(form.current_size(), (Point{100, 50}));
}

// StartPosition 3 grows the container to the work area at construction. A recorder added
// afterwards is laid out against that size and keeps its design rectangle. A later move resizes
// the container to the new window size. The container's origin stays (0, 0) even though the window
// sits at (0, 26) on the screen.
TEST_F(ScreenTest, PlacedWindowsLayOutTheirControlsToTheNewSize) {
  start({{u"FormMain", {{100, 50}, 3}}});
  Form form(nullptr, *properties_, u"FormMain", nullptr);
  EXPECT_EQ(form.current_size(), (Point{240, 268}));
  Recorder stretched(form, u"r", {10, 10}, {80, 30});
  EXPECT_EQ(stretched.size(), (Point{80, 30}));  // MIN_SIDE: unchanged
  form.impl().window().move({0, 26}, {200, 100});
  EXPECT_EQ(form.current_size(), (Point{200, 100}));
  EXPECT_EQ(form.origin(), (Point{0, 0}));
}

}  // namespace
