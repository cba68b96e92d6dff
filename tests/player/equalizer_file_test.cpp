/*
 * Checks how equalizer values are picked from two folders and how they reach an equalizer. A
 * user's file that loads supplies all three values, with the defaults (80, 2, 8) for any it lacks.
 * Only when it fails to load is the program's file read, and after that the defaults. Each
 * attribute is checked on its own.
 */
#include "player/equalizer_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace equalizer_file_test {

using player::EqualizerValues;

// Records what the equalizer is given, in order.
struct RecordingEqualizer {
  std::vector<std::string> calls;
  // std::to_string prints six decimals, hence expected strings such as "frequency 100.000000".
  void set_frequency(double v) { calls.push_back("frequency " + std::to_string(v)); }
  void set_width(double v) { calls.push_back("width " + std::to_string(v)); }
  void set_amplitude(double v) { calls.push_back("amplitude " + std::to_string(v)); }
};

class EqualizerFileTest : public ::testing::Test {
 protected:
  // The user's folder goes first, and each call reads the files anew.
  EqualizerValues read() { return player::read_equalizer_values(user.wide(), program.wide()); }
  test::ScopedEnv log_env{"TUNEWELL_LOG", std::nullopt};
  test::TempDir user, program;
};

TEST_F(EqualizerFileTest, TheUsersFileWinsWhenItLoadsElseTheProgramsElseDefaults) {
  EXPECT_EQ(read(), (EqualizerValues{80.0, 2.0, 8.0}));

  test::write_file(program.file("Equalizer.xml"), R"(<Equalizer Frequency="100" Width="1.5" Amplitude="6"/>)");
  EXPECT_EQ(read(), (EqualizerValues{100.0, 1.5, 6.0}));

  // Read anew each time: an edit takes effect at the next switch-on.
  test::write_file(user.file("Equalizer.xml"), R"(<Equalizer Amplitude="-3.5"/>)");
  // The user's file replaces the program's as a whole: the missing Frequency and Width fall back
  // to the defaults, not to 100 and 1.5.
  EXPECT_EQ(read(), (EqualizerValues{80.0, 2.0, -3.5}));

  for (const char* broken : {"<Equalizer", "", "\xFF\xFE\x00"}) {
    test::write_file(user.file("Equalizer.xml"), broken);
    // A user file that fails to load gives the program's values, not the defaults.
    EXPECT_EQ(read(), (EqualizerValues{100.0, 1.5, 6.0})) << broken;
  }
  std::filesystem::remove(user.file("Equalizer.xml"));
  // A folder where the user's file should be also counts as failing to load.
  std::filesystem::create_directories(user.file("Equalizer.xml/inside"));
  EXPECT_EQ(read(), (EqualizerValues{100.0, 1.5, 6.0}));
}

TEST_F(EqualizerFileTest, ValuesThatDoNotParseOrWouldMakeTheFilterUnstableKeepTheirDefaults) {
  // These are refused: NaN, infinities, overflow, and a Frequency or Width of zero or below.
  // Amplitude may be zero or negative. Names match only in their exact case.
  const std::vector<std::pair<std::string, EqualizerValues>> cases = {
      {R"(Frequency="nan" Width="inf" Amplitude="NaN")", {80.0, 2.0, 8.0}},
      {R"(Frequency="1e999" Width="-1e999" Amplitude="1e400")", {80.0, 2.0, 8.0}},
      {R"(Frequency="-80" Width="0" Amplitude="-12")", {80.0, 2.0, -12.0}},
      {R"(Frequency="0.001" Width="12.5e-1" Amplitude="0")", {0.001, 1.25, 0.0}},
      {R"(Frequency="1e300" Width="1e300" Amplitude="1e300")", {1e300, 1e300, 1e300}},
      {R"(frequency="90" WIDTH="3")", {80.0, 2.0, 8.0}},
  };
  for (const auto& [attributes, expected] : cases) {
    test::write_file(user.file("Equalizer.xml"), "<Equalizer " + attributes + "/>");
    EXPECT_EQ(read(), expected) << attributes;
  }
  test::write_file(user.file("Equalizer.xml"), R"(<Other><Equalizer Frequency="90"/></Other>)");
  EXPECT_EQ(read(), (EqualizerValues{80.0, 2.0, 8.0}));
}

TEST(ApplyEqualizer, OnGivesTheThreeValuesInOrderOffSilencesOnlyTheGain) {
  RecordingEqualizer on;
  player::apply_equalizer_values(on, true, {100.0, 1.5, 6.0});
  EXPECT_EQ(on.calls, (std::vector<std::string>{"frequency 100.000000", "width 1.500000", "amplitude 6.000000"}));
  RecordingEqualizer off;
  player::apply_equalizer_values(off, false, {100.0, 1.5, 6.0});
  // Switched off, only the amplitude is set, to zero.
  EXPECT_EQ(off.calls, (std::vector<std::string>{"amplitude 0.000000"}));
}

}  // namespace
