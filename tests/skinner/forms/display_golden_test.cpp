// Golden screenshots of the controls' test skin as `tunewell-skin render` paints it, with
// the soft keys in the bottom bar and, opened, the menus of a soft key: exact pixels, on
// this system's fonts. TUNEWELL_UPDATE_GOLDEN=1 rewrites the files instead of comparing
// (look at them before committing).
//
// Also the render command's refusals: usage, a malformed skin, a form that does not suit,
// a soft key without a menu.
#include <gtest/gtest.h>

#include <cctype>
#include <sstream>

#include "platform/system/system.h"
#include "skinner/graphics/png_decoder.h"
#include "tests/support/compiled_skin.h"
#include "tests/support/test_support.h"
#include "tools/skin/render_command.h"

namespace display_golden_test {

skinner::Bitmap read_png(const std::string& path) {
  const std::string bytes = test::read_file(path);
  return skinner::PngDecoder::decode(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

struct Golden {
  const char* file;
  const char* screen;
  const char* device;
  const char* menu = nullptr;  // the soft key whose menu is open
};

class DisplayGolden : public ::testing::TestWithParam<Golden> {};

TEST_P(DisplayGolden, RenderMatchesTheGoldenScreenshot) {
  const Golden& g = GetParam();
  test::CompiledSkin skin(test::fixture("skins/ui/skin.xml"));
  const std::string out = skin.folder().file("out.png");
  std::ostringstream err;
  std::vector<std::string> args = {skin.folder().file("test.skin"), "FormTest", "--screen", g.screen, "--device",
                                   g.device, "--png", out};
  if (g.menu) args.insert(args.end(), {"--menu", g.menu});
  ASSERT_EQ(skintool::render_skin(args, err), 0) << err.str();
  const std::string golden = test::fixture(std::string("golden/") + g.file);
  if (platform::sys::env("TUNEWELL_UPDATE_GOLDEN") == "1") {
    test::write_file(golden, test::read_file(out));
    GTEST_SKIP() << "rewrote " << golden;
  }
  const skinner::Bitmap expected = read_png(golden);
  const skinner::Bitmap rendered = read_png(out);
  ASSERT_FALSE(expected.empty()) << golden << " is missing";
  ASSERT_EQ(rendered.width(), expected.width());
  ASSERT_EQ(rendered.height(), expected.height());
  std::size_t differ = 0;
  for (std::size_t i = 0; i < expected.pixels().size(); ++i) differ += expected.pixels()[i] != rendered.pixels()[i];
  EXPECT_EQ(differ, 0u) << "pixels differ from " << golden << "; the render is " << out;
}

INSTANTIATE_TEST_SUITE_P(TestSkin, DisplayGolden,
                         ::testing::Values(Golden{"ui_pocketpc_240x320.png", "240x320", "pocketpc"},
                                           Golden{"ui_pocketpc_480x640.png", "480x640", "pocketpc"},
                                           Golden{"ui_smartphone_240x320.png", "240x320", "smartphone"},
                                           Golden{"menu_pocketpc_240x320.png", "240x320", "pocketpc", "right"},
                                           Golden{"menu_smartphone_240x320.png", "240x320", "smartphone", "left"}),
                         [](const ::testing::TestParamInfo<Golden>& info) {
                           std::string name = info.param.file;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

TEST(DisplayRender, RefusesWithOneLine) {
  test::CompiledSkin skin(test::fixture("skins/ui/skin.xml"));
  const std::string good = skin.folder().file("test.skin");
  const std::string out = skin.folder().file("o.png");
  auto run = [&](std::vector<std::string> args, std::string* message = nullptr) {
    std::ostringstream err;
    const int status = skintool::render_skin(args, err);
    if (message) *message = err.str();
    return status;
  };
  EXPECT_EQ(run({good, "FormTest", "--png", out}), 2);                                  // no screen
  EXPECT_EQ(run({good, "--screen", "240x320", "--png", out}), 2);                       // no form
  EXPECT_EQ(run({good, "FormTest", "--screen", "240", "--png", out}), 2);               // bad size
  EXPECT_EQ(run({good, "FormTest", "--screen", "240x320", "--device", "tv", "--png", out}), 2);
  EXPECT_EQ(run({good, "FormTest", "--screen", "240x320", "--bogus", "--png", out}), 2);

  std::string message;
  EXPECT_EQ(run({skin.folder().file("missing.skin"), "FormTest", "--screen", "240x320", "--png", out}, &message), 1);
  EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1);
  test::write_file(skin.folder().file("bad.skin"), std::string(600, 'x'));
  EXPECT_EQ(run({skin.folder().file("bad.skin"), "FormTest", "--screen", "240x320", "--png", out}, &message), 1);
  EXPECT_NE(message.find("malformed"), std::string::npos) << message;
  // FormTest is 200 x 220 for Pocket PC: a 176 x 220 Pocket PC has no room for it.
  EXPECT_EQ(run({good, "FormTest", "--screen", "176x220", "--png", out}, &message), 1);
  EXPECT_NE(message.find("no form FormTest"), std::string::npos) << message;
  EXPECT_EQ(run({good, "FormNone", "--screen", "240x320", "--png", out}), 1);
  EXPECT_EQ(run({good, "FormTest", "--screen", "240x320", "--png", skin.folder().file("no/dir/o.png")}), 1);
  EXPECT_EQ(run({good, "FormTest", "--screen", "240x320", "--menu", "middle", "--png", out}), 2);
  // FormPanels has no menu main: no soft key opens a menu.
  EXPECT_EQ(run({good, "FormPanels", "--screen", "240x320", "--menu", "right", "--png", out}, &message), 1);
  EXPECT_NE(message.find("the right soft key of FormPanels opens no menu"), std::string::npos) << message;
  EXPECT_FALSE(test::file_exists(out));
  EXPECT_EQ(run({good, "FormTest", "--screen", "240x320", "--png", out}), 0);
  EXPECT_TRUE(test::file_exists(out));
}

}  // namespace
