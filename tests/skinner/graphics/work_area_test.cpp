#include "skinner/graphics/work_area.h"

#include <gtest/gtest.h>

namespace skinner {
namespace work_area_test {

// The bars' height sets the work area the skin's forms must fit, so it is checked for
// every screen width the shipped skins are drawn for, and the ones no CE device had.
TEST(WorkArea, TheBarsGrowWithTheScreenWidth) {
  struct Case {
    DeviceKind device;
    int width;
    int bar;
  };
  const Case cases[] = {
      {DeviceKind::pocket_pc, 240, 26}, {DeviceKind::pocket_pc, 320, 26},  {DeviceKind::pocket_pc, 480, 52},
      {DeviceKind::pocket_pc, 640, 52}, {DeviceKind::pocket_pc, 400, 26},  {DeviceKind::pocket_pc, 720, 78},
      {DeviceKind::pocket_pc, 800, 78}, {DeviceKind::pocket_pc, 1920, 104}, {DeviceKind::smartphone, 176, 20},
      {DeviceKind::smartphone, 240, 27}, {DeviceKind::smartphone, 480, 54}, {DeviceKind::smartphone, 720, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    EXPECT_EQ(bar_height(c.device, c.width), c.bar);
  }
  const WorkArea square = work_area(DeviceKind::pocket_pc, {720, 720});
  EXPECT_EQ(square.origin, Point(0, 78));
  EXPECT_EQ(square.size, Point(720, 564));
}

}  // namespace
}  // namespace skinner
