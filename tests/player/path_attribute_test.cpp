#include "player/path_attribute.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/text.h"
#include "player/settings_file.h"
#include "tests/support/test_support.h"

namespace path_attribute_test {

// A stray byte of a file name is a lone unit U+DC80..U+DCFF; a character beyond the BMP
// whose low surrogate falls in that range (U+1F4B2, say: D83D DCB2) is no stray byte.
TEST(PathAttribute, ReadableFormReplacesOnlyStrayBytes) {
  const struct {
    std::string name;       // native bytes
    std::u16string readable;
  } cases[] = {
      {"/m/\xF0\x9F\x92\xB2.mp3", u"/m/\U0001F4B2.mp3"},       // U+1F4B2, low surrogate DCB2
      {"/m/\xF2\xB2\xB2\xB2", u"/m/\U000B2CB2"},               // U+B2CB2, low surrogate DCB2
      {"/m/\xB2.mp3", u"/m/\uFFFD.mp3"},                       // a stray byte
      {"/m/\xF0\x9F\x92", u"/m/\uFFFD\uFFFD\uFFFD"},           // a character cut short
      {"/m/\xB2\xF0\x9F\x92\xB2\xFF", u"/m/\uFFFD\U0001F4B2\uFFFD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(player::readable_path(liba::file_name_to_utf16(c.name)), c.readable);
  }
}

TEST(PathAttribute, SettingsKeepPathsWithCharactersBeyondTheBmp) {
  test::TempDir config;
  test::ScopedEnv config_env{"XDG_CONFIG_HOME", config.path()};
  test::ScopedEnv log_env{"TUNEWELL_LOG", std::nullopt};
  player::Settings settings;
  settings.current_folder = liba::file_name_to_utf16("/music/\xF0\x9F\x92\xB2");
  settings.selected_path = liba::file_name_to_utf16("/music/\xF0\x9F\x92\xB2/\xB2\xF2\xB2\xB2\xB2.mp3");
  settings.bookmarks.store(liba::file_name_to_utf16("/books/\xF0\x9F\x92\xB2 1.mp3"), 42);
  ASSERT_TRUE(player::SettingsFile(config.wide()).save(settings));

  player::Settings loaded;
  player::SettingsFile(config.wide()).load(loaded);
  EXPECT_EQ(loaded.current_folder, settings.current_folder);
  EXPECT_EQ(loaded.selected_path, settings.selected_path);
  EXPECT_EQ(loaded.bookmarks.entries(), settings.bookmarks.entries());
}

}  // namespace path_attribute_test
