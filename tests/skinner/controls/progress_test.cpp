// Progress bars: the value a stylus point stands for and the thumb's rectangle in the
// four orientations, the controlled value, dragging, and what painting shows at both
// ends of a right-to-left bar.
#include "skinner/controls/control_progress.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "tests/skinner/controls/control_test_support.h"

namespace progress_test {

using namespace controltest;
using skinner::Bitmap;
using skinner::CanvasImpl;
using skinner::ControlProgress;

class ProgressTest : public ControlTest {
 protected:
  // A bar at (10, 5); horizontal ones 110 x 20, vertical ones 20 x 110; track 10.
  void shape(int orientation, int track = 10) {
    const bool vertical = orientation == 0 || orientation == 2;
    bar.set_orientation(orientation, track);
    bar.set_design_rect({10, 5}, vertical ? Point{20, 110} : Point{110, 20});
    root.layout({0, 0}, {240, 320});
  }

  ControlProgress bar{root, u"pb", SkinBinding::detached};
};

struct ValueCase {
  int orientation;
  Point point;
  double want;
};

TEST_F(ProgressTest, ValueAtAPointInEveryOrientation) {
  // Start edge + T/2 gives 0, far edge - T/2 gives 1, beyond the ends is clamped.
  const ValueCase cases[] = {
      {3, {15, 0}, 0.0},   {3, {115, 0}, 1.0},  {3, {65, 0}, 0.5},  {3, {0, 0}, 0.0},   {3, {300, 0}, 1.0},
      {1, {115, 0}, 0.0},  {1, {15, 0}, 1.0},   {1, {90, 0}, 0.25}, {1, {-50, 0}, 1.0},
      {0, {0, 10}, 0.0},   {0, {0, 110}, 1.0},  {0, {0, 35}, 0.25}, {0, {0, 500}, 1.0},
      {2, {0, 110}, 0.0},  {2, {0, 10}, 1.0},   {2, {0, 35}, 0.75}, {2, {0, 0}, 1.0},
      {7, {50, 50}, 0.0},  // not an orientation
  };
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "orientation " << c.orientation << " at " << c.point.x << "," << c.point.y);
    shape(c.orientation);
    EXPECT_DOUBLE_EQ(bar.value_at(c.point), c.want);
  }
  // T / 2 is an integer division: an odd track of 11 leaves the offset at 5.
  shape(3, 11);
  EXPECT_DOUBLE_EQ(bar.value_at({15, 0}), 0.0);
  EXPECT_DOUBLE_EQ(bar.value_at({16, 0}), 1.0 / 99);
  // A bar no longer than its track always proposes 0.
  shape(3, 110);
  EXPECT_DOUBLE_EQ(bar.value_at({100, 0}), 0.0);
}

struct ThumbCase {
  int orientation;
  double value;
  Point position, size;
};

TEST_F(ProgressTest, ThumbRectangleInEveryOrientation) {
  // Free length D = 100; products truncated.
  const ThumbCase cases[] = {
      {3, 0.0, {10, 5}, {10, 20}},   {3, 0.333, {43, 5}, {10, 20}},  {3, 1.0, {110, 5}, {10, 20}},
      {1, 0.0, {110, 5}, {10, 20}},  {1, 0.333, {76, 5}, {10, 20}},  {1, 1.0, {10, 5}, {10, 20}},
      {0, 0.0, {10, 5}, {20, 10}},   {0, 0.257, {10, 30}, {20, 10}}, {0, 1.0, {10, 105}, {20, 10}},
      {2, 0.0, {10, 105}, {20, 10}}, {2, 0.257, {10, 79}, {20, 10}}, {2, 1.0, {10, 5}, {20, 10}},
  };
  for (const ThumbCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "orientation " << c.orientation << " value " << c.value);
    shape(c.orientation);
    bar.set_value(c.value);
    Point at, size;
    ASSERT_TRUE(bar.thumb_rect(at, size));
    EXPECT_EQ(at, c.position);
    EXPECT_EQ(size, c.size);
  }
  shape(9);
  Point at, size;
  EXPECT_FALSE(bar.thumb_rect(at, size));
}

TEST_F(ProgressTest, TheValueChangesOnlyThroughSetValue) {
  shape(3);
  bar.set_value(0.0);  // unchanged: nothing raised
  EXPECT_EQ(top.value_changes, 0);
  bar.set_value(1.7);
  EXPECT_EQ(bar.value(), 1.0);
  EXPECT_EQ(top.value_changes, 1);
  bar.set_value(1.0);
  EXPECT_EQ(top.value_changes, 1);
  bar.set_value(-3);
  EXPECT_EQ(bar.value(), 0.0);
  bar.set_value(std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(bar.value(), 0.0);
  EXPECT_EQ(top.value_changes, 2);
  bar.set_value_in_range(30, 10, 50);
  EXPECT_EQ(bar.value(), 0.5);
  bar.set_value_in_range(5, 10, 10);
  EXPECT_EQ(bar.value(), 0.0);
  bar.set_value_in_range(5, 10, 2);
  EXPECT_EQ(bar.value(), 0.0);
}

// A playing file moves its position bar a little on every status tick: a change that
// moves no pixel is still reported, but repaints nothing.
TEST_F(ProgressTest, AChangeThatMovesNoPixelIsReportedButNotRepainted) {
  for (int orientation : {0, 1, 2, 3}) {
    SCOPED_TRACE(orientation);
    shape(orientation);  // free length 100: a pixel per 0.01
    bar.set_value(0.503);
    services.invalidations.clear();
    const int changes = top.value_changes;
    bar.set_value(0.506);  // 50.3 -> 50.6 from the start edge, 49.7 -> 49.4 from the far one
    EXPECT_EQ(top.value_changes, changes + 1);
    EXPECT_TRUE(services.invalidations.empty());
    bar.set_value(0.52);
    EXPECT_FALSE(services.invalidations.empty());
  }
}

TEST_F(ProgressTest, PressingAndDraggingProposeValuesUntilTheStylusIsLifted) {
  shape(3);
  root.pointer_down(Channel::tap, {15, 10}, false);
  EXPECT_TRUE(bar.dragging());
  root.pointer_move({65, 10});
  root.pointer_move({400, 300});  // far outside: the bar holds the capture
  root.pointer_up(Channel::tap, {400, 300}, false);
  EXPECT_FALSE(bar.dragging());
  root.pointer_move({40, 10});  // after the up: nothing
  EXPECT_EQ(top.proposed, (std::vector<double>{0.0, 0.5, 1.0}));
  EXPECT_EQ(bar.value(), 0.0);  // nobody accepted the proposals
  EXPECT_EQ(top.value_changes, 0);
  // The down of a double tap proposes nothing and starts no drag.
  root.pointer_down(Channel::tap, {65, 10}, true);
  root.pointer_move({70, 10});
  root.pointer_up(Channel::tap, {70, 10}, true);
  EXPECT_EQ(top.proposed.size(), 3u);
}

// A listener that accepts every proposal, as the bar's owner does.
class Accepting : public RecordingListener {
 public:
  bool on_value_changing(Control& sender, double value) override {
    static_cast<ControlProgress&>(sender).set_value(value);
    return RecordingListener::on_value_changing(sender, value);
  }
};

TEST_F(ProgressTest, AnAcceptedProposalChangesTheValue) {
  Accepting owner;
  root.set_listener(&owner);
  shape(2);
  root.pointer_down(Channel::tap, {20, 35}, false);
  root.pointer_up(Channel::tap, {20, 35}, false);
  EXPECT_DOUBLE_EQ(bar.value(), 0.75);
  EXPECT_EQ(owner.value_changes, 1);
  root.set_listener(&top);
}

TEST_F(ProgressTest, ARightToLeftBarShowsTheFillFromTheRightUpToTheThumb) {
  const test::TempDir art;
  constexpr std::uint32_t back = 0xFF202020u, fill = 0xFFF08020u, thumb = 0xFFFFFFFFu, dim = 0xFF808080u;
  bar.set_pictures(solid_picture(art, "back", back), solid_picture(art, "thumb", thumb),
                   solid_picture(art, "dim", dim));
  bar.set_progress_picture(solid_picture(art, "fill", fill));
  shape(1);
  const auto row = [&] {
    Bitmap b(240, 320, 0xFF000000u);
    CanvasImpl canvas(b, {0, 0}, {240, 320});
    bar.paint(canvas, {0, 0}, {240, 320});
    std::vector<std::uint32_t> pixels;
    for (int x = 10; x < 120; ++x) pixels.push_back(b.pixel(x, 10));
    return pixels;
  };
  const auto runs = [](std::vector<std::pair<int, std::uint32_t>> parts) {
    std::vector<std::uint32_t> out;
    for (auto [n, colour] : parts) out.insert(out.end(), n, colour);
    return out;
  };
  bar.set_value(1.0);  // all fill, the thumb at the left edge
  EXPECT_EQ(row(), runs({{10, thumb}, {100, fill}}));
  bar.set_value(0.0);  // all background, the thumb at the right end over the fill
  EXPECT_EQ(row(), runs({{100, back}, {10, thumb}}));
  bar.set_value(0.25);
  EXPECT_EQ(row(), runs({{75, back}, {10, thumb}, {25, fill}}));
  bar.set_enabled(false);  // the disabled thumb
  EXPECT_EQ(row(), runs({{75, back}, {10, dim}, {25, fill}}));
}

}  // namespace
