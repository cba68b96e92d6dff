// Switching the display: a backlight found under a sysfs-like folder (its power switch,
// or its brightness when it has no switch), else the window's blank.
#include "platform/display_power/display_power.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/display/headless/display_headless.h"
#include "tests/support/test_support.h"

namespace display_power_test {

using platform::DisplayPower;

// Strips trailing newlines so that a file holding "4\n" compares equal to "4".
std::string contents(const std::string& path) {
  std::string text = test::read_file(path);
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

// b_panel's bl_power wins over a_panel's brightness, even though a_panel sorts first. Off writes
// 4, on writes 0, and the brightness file is left untouched.
TEST(DisplayPower, UsesTheBacklightsPowerSwitch) {
  test::TempDir root;
  std::filesystem::create_directories(root.file("a_panel"));
  std::filesystem::create_directories(root.file("b_panel"));
  test::write_file(root.file("b_panel/bl_power"), "0\n");
  test::write_file(root.file("a_panel/brightness"), "7\n");  // a switch beats a brightness
  auto power = platform::make_display_power_backlight(root.path());
  ASSERT_NE(power, nullptr);
  EXPECT_TRUE(power->supported());
  EXPECT_TRUE(power->is_on());
  power->set_power(false);
  EXPECT_EQ(contents(root.file("b_panel/bl_power")), "4");
  EXPECT_FALSE(power->is_on());
  power->set_power(true);
  EXPECT_EQ(contents(root.file("b_panel/bl_power")), "0");
  EXPECT_TRUE(power->is_on());
  EXPECT_EQ(contents(root.file("a_panel/brightness")), "7");
}

// Off writes 0 and remembers 120. The second off must not replace the remembered 120 with the 0
// now in the file, so on restores 120.
TEST(DisplayPower, WithoutASwitchTheBrightnessGoesToZeroAndBack) {
  test::TempDir root;
  std::filesystem::create_directories(root.file("panel"));
  test::write_file(root.file("panel/brightness"), "120\n");
  test::write_file(root.file("panel/max_brightness"), "255\n");
  auto power = platform::make_display_power_backlight(root.path());
  ASSERT_NE(power, nullptr);
  power->set_power(false);
  EXPECT_EQ(contents(root.file("panel/brightness")), "0");
  EXPECT_FALSE(power->is_on());
  power->set_power(false);  // twice off keeps the level to come back to
  power->set_power(true);
  EXPECT_EQ(contents(root.file("panel/brightness")), "120");

  // Off since before we came: the maximum.
  test::write_file(root.file("panel/brightness"), "0\n");
  // A fresh instance reads 0 as the current level, so switching on uses max_brightness, 255.
  auto fresh = platform::make_display_power_backlight(root.path());
  fresh->set_power(true);
  EXPECT_EQ(contents(root.file("panel/brightness")), "255");
}

// An empty folder, a missing folder and a folder with only actual_brightness each give nullptr.
TEST(DisplayPower, NoWritableBacklightMeansNone) {
  test::TempDir root;
  EXPECT_EQ(platform::make_display_power_backlight(root.path()), nullptr);
  EXPECT_EQ(platform::make_display_power_backlight(root.file("missing")), nullptr);
  std::filesystem::create_directories(root.file("panel"));
  test::write_file(root.file("panel/actual_brightness"), "3\n");  // read-only kind of file
  EXPECT_EQ(platform::make_display_power_backlight(root.path()), nullptr);
}

TEST(DisplayPower, TheWindowVariantBlanksTheDisplay) {
  platform::DisplayHeadless display(4, 4);
  auto power = platform::make_display_power_window(display);
  EXPECT_TRUE(power->is_on());
  power->set_power(false);
  EXPECT_TRUE(display.is_blanked());
  EXPECT_FALSE(power->is_on());
  power->set_power(true);
  EXPECT_FALSE(display.is_blanked());
  // With TUNEWELL_BACKLIGHT set to 0, the power chosen for the display switches off by blanking
  // the window.
  test::ScopedEnv no_backlight("TUNEWELL_BACKLIGHT", "0");
  auto chosen = platform::make_display_power(display);
  chosen->set_power(false);
  EXPECT_TRUE(display.is_blanked());
}

}  // namespace
