// The choice between the alternative and the default skin at start-up, on skins compiled
// for the test: which one is used, when the user is warned about the alternative one, and
// when no usable skin is left.
#include "player/skin_choice.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "tests/support/test_support.h"
#include "tools/skin/skin_tool.h"

namespace skin_choice_test {

using skinner::DeviceKind;

// A skin of one form whose integer "Id" tells which file was loaded.
std::string skin_source(const char* app, const char* devices, int width, int height, int id) {
  // Skin XML with the given app name, device letters and design size, plus a Probe form whose Id
  // tells which file choose_skin loaded.
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<skin app=\"") + app + "\" devices=\"" + devices +
         "\">\n  <size width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) +
         "\"/>\n  <form name=\"Probe\"><int key=\"Id\" value=\"" + std::to_string(id) + "\"/></form>\n</skin>\n";
}

// One suitable kind, and each way a skin can be unusable: foreign program, device or screen, no
// file, or a file that is no skin.
enum class Kind { suitable, other_app, other_device, other_screen, missing, broken };
enum : int { alternative_id = 1, default_id = 2 };

class SkinChoice : public ::testing::Test {
 protected:
  // Puts name.skin in dir_ for the kind: missing returns the path without making a file, broken
  // writes bytes that are not a skin, and the rest compile generated XML.
  std::u16string place(const std::string& name, Kind kind, int id) {
    const std::string skin = dir_.file(name + ".skin");
    std::string source;
    switch (kind) {
      case Kind::suitable: source = skin_source("Tunewell_1.00", "PS", 240, 320, id); break;
      case Kind::other_app: source = skin_source("Another_2.00", "PS", 240, 320, id); break;
      // The same skin with a shorter device list, which leaves out the pocket_pc run.
      case Kind::other_device: source = skin_source("Tunewell_1.00", "S", 240, 320, id); break;
      // 176 x 220 is no whole multiple of the 240 x 320 screens used here.
      case Kind::other_screen: source = skin_source("Tunewell_1.00", "PS", 176, 220, id); break;
      case Kind::missing: return dir_.wide(name + ".skin");
      case Kind::broken:
        test::write_file(skin, "PK\x03\x04 this is no skin archive");
        return dir_.wide(name + ".skin");
    }
    test::write_file(dir_.file(name + ".xml"), source);
    std::ostringstream err;
    // The compiler's error text is printed if it does not return 0.
    EXPECT_EQ(skintool::compile_skin(dir_.file(name + ".xml"), skin, err), 0) << err.str();
    return dir_.wide(name + ".skin");
  }

  test::TempDir config_;
  // Keeps any configuration the skin code touches inside a temporary folder.
  test::ScopedEnv xdg_{"XDG_CONFIG_HOME", config_.path()};
  test::ScopedEnv log_{"TUNEWELL_LOG", std::nullopt};
  test::TempDir dir_;
};

TEST_F(SkinChoice, TheAlternativeSkinWhenItSuitsElseTheDefaultOne) {
  struct Case {
    const char* what;
    Kind alternative, default_skin;
    bool usable;
    int used;  // the Id of the skin loaded, when usable
    bool warn;
  };
  // Warning follows only a present but unsuitable alternative: missing or broken alternatives give
  // none, and it is still warned of when no skin is usable.
  const Case cases[] = {
      {"both suit: the alternative one, silently", Kind::suitable, Kind::suitable, true, alternative_id, false},
      {"alternative of another program", Kind::other_app, Kind::suitable, true, default_id, true},
      {"alternative for another device", Kind::other_device, Kind::suitable, true, default_id, true},
      {"alternative for another screen", Kind::other_screen, Kind::suitable, true, default_id, true},
      {"no alternative: the default one, silently", Kind::missing, Kind::suitable, true, default_id, false},
      {"a broken alternative is as good as none", Kind::broken, Kind::suitable, true, default_id, false},
      {"alternative alone", Kind::suitable, Kind::missing, true, alternative_id, false},
      {"no skin at all", Kind::missing, Kind::missing, false, 0, false},
      {"only a default of another program", Kind::missing, Kind::other_app, false, 0, false},
      {"a broken default", Kind::missing, Kind::broken, false, 0, false},
      {"both unusable: the alternative one still warned of", Kind::other_app, Kind::other_screen, false, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::u16string alternative = place("alternative", c.alternative, alternative_id);
    const std::u16string default_skin = place("default", c.default_skin, default_id);
    // Every case runs on a 240 x 320 pocket_pc screen.
    player::SkinChoice choice = player::choose_skin(alternative, default_skin, {240, 320}, DeviceKind::pocket_pc);
    // properties is set even when no skin is usable.
    ASSERT_TRUE(choice.properties);
    EXPECT_EQ(choice.usable, c.usable);
    EXPECT_EQ(choice.alternative_unusable, c.warn);
    if (c.usable) {
      EXPECT_EQ(choice.properties->get_form_int(u"Probe", u"Id", 0), c.used);
    }
    // The loaded skin is released before its files are removed for the next case.
    choice.properties.reset();
    std::remove(dir_.file("alternative.skin").c_str());
    std::remove(dir_.file("default.skin").c_str());
  }
}

// A skin made for 240 x 320 suits a screen of twice that size (it is magnified), and the
// device of the run decides as much as the skin's list of devices.
TEST_F(SkinChoice, MagnifiedScreensAndTheDeviceOfTheRun) {
  const std::u16string alternative = place("alternative", Kind::other_device, alternative_id);  // Smartphone only
  const std::u16string default_skin = place("default", Kind::suitable, default_id);
  // 480 x 640 is exactly twice the design size, so the default skin loads at scale 2.
  player::SkinChoice pocket = player::choose_skin(alternative, default_skin, {480, 640}, DeviceKind::pocket_pc);
  EXPECT_TRUE(pocket.usable);
  EXPECT_TRUE(pocket.alternative_unusable);
  EXPECT_EQ(pocket.properties->get_form_int(u"Probe", u"Id", 0), default_id);
  EXPECT_EQ(pocket.properties->scale(), 2);
  // On a smartphone run the same alternative suits, so it is used without warning.
  player::SkinChoice phone = player::choose_skin(alternative, default_skin, {480, 640}, DeviceKind::smartphone);
  EXPECT_TRUE(phone.usable);
  EXPECT_FALSE(phone.alternative_unusable);
  EXPECT_EQ(phone.properties->get_form_int(u"Probe", u"Id", 0), alternative_id);
  // 480 x 641 is no whole multiple of 240 x 320, so neither skin fits.
  EXPECT_FALSE(player::choose_skin(alternative, default_skin, {480, 641}, DeviceKind::pocket_pc).usable);
}

}  // namespace
