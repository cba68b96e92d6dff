// The main menu as it is built for the state of the moment: which entries, which are
// checked, where the separators fall, the language files and their captions, and the
// texts of a language that lacks some keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/text.h"
#include "player/language_finder.h"
#include "player/main_menu.h"
#include "skinner/skin/properties.h"
#include "tests/support/test_support.h"

namespace main_menu_test {

using player::MainMenuState;
using Lines = std::vector<std::string>;

// One line per entry: id, then "=text" when the text is not the entry's key, "[x]" when
// checked, " |" when a separator follows, and the children indented below.
void describe(const std::vector<skinner::MenuEntry>& entries, const std::string& indent, Lines& out) {
  // Each level of nesting adds two spaces to the indent, so a child of a top-level entry starts
  // with "  " and a grandchild with four spaces.
  for (const skinner::MenuEntry& e : entries) {
    std::string line = indent + liba::utf16_to_utf8(e.id);
    // An entry whose text is still "Menu_" plus its id counts as untranslated and shows its id
    // alone. For example, Random with text "Menu_Random" gives "Random", while Stop with text
    // "Stop it" gives "Stop=Stop it".
    if (e.text != u"Menu_" + e.id) line += "=" + liba::utf16_to_utf8(e.text);
    if (e.checked) line += " [x]";
    if (e.separator_after) line += " |";
    out.push_back(line);
    describe(e.children, indent + "  ", out);
  }
}

class MainMenu : public ::testing::Test {
 protected:
  MainMenu() {
    // Partial.lng defines only Menu_Stop and Menu_Exit, so every other entry keeps its key as
    // text. The expected lines also show "&&" in "Quit && go" passing through unchanged.
    test::write_file(dir.file("Partial.lng"), "Menu_Stop Stop it\nMenu_Exit Quit && go\n");
    // A failed load is reported, but the fixture still builds and the tests go on with
    // untranslated entries.
    EXPECT_TRUE(properties.set_language(dir.wide("Partial.lng")));
  }
  Lines menu(const MainMenuState& state) {
    Lines out;
    describe(player::main_menu_entries(state, properties), "", out);
    return out;
  }

  test::TempDir config;
  // Members are built in declaration order, so config exists before this reads its path; the
  // variable stays set for the fixture's lifetime.
  test::ScopedEnv xdg{"XDG_CONFIG_HOME", config.path()};
  test::TempDir dir;
  // A skin path that does not exist gives Properties nothing to read from disk beyond the language
  // set in the constructor.
  skinner::Properties properties{u"/nonexistent/none.skin", {240, 320}, skinner::DeviceKind::pocket_pc};
};

TEST_F(MainMenu, EntriesChecksAndSeparatorsFollowTheState) {
  MainMenuState idle;
  idle.random = true;
  // Choice 3 is the fourth child (never, 10sec, 30sec, 1min), so ScreenOff_1min carries the check.
  idle.screen_off = 3;
  // Without playback or smartphone, the menu starts with RefreshList and offers the ScreenOff
  // submenu, with no Stop and no Language.
  EXPECT_EQ(menu(idle), (Lines{"RefreshList |", "Random [x]", "Repeat", "Equalizer |", "ScreenOff |",
                               "  ScreenOff_never", "  ScreenOff_10sec", "  ScreenOff_30sec", "  ScreenOff_1min [x]",
                               "  ScreenOff_2min", "Help", "About", "Exit=Quit && go"}));

  MainMenuState playing;
  playing.playing = true;
  playing.repeat = true;
  playing.equalizer_on = true;
  playing.smartphone = true;
  playing.screen_off = 7;  // no choice is checked
  // Stop takes the first place and the separator that RefreshList had.
  EXPECT_EQ(menu(playing),
            (Lines{"Stop=Stop it |", "Random", "Repeat [x]", "Equalizer [x] |", "Help", "About", "Exit=Quit && go"}));
}

TEST_F(MainMenu, TheLanguageSubmenuOffersTheFilesBesideTheProgram) {
  // notes.txt lacks the .lng extension, and sub/Deutsch.lng sits one folder down, so neither may
  // appear in the list.
  for (const char* name : {"English.lng", "eesti.LNG", "Rock & Roll.lng", "notes.txt"})
    test::write_file(dir.file(name), "");
  test::write_file(dir.file("sub/Deutsch.lng"), "");
  MainMenuState state;
  state.smartphone = true;
  state.language_folder = u"/programs/tunewell";
  state.language_names = player::LanguageFinder().find_names(dir.wide());
  // Partial.lng comes from the fixture's constructor. The order ignores case: "eesti" sorts before
  // "English", although 'E' precedes 'e' in plain code-unit order.
  EXPECT_EQ(state.language_names,
            (std::vector<std::u16string>{u"eesti.LNG", u"English.lng", u"Partial.lng", u"Rock & Roll.lng"}));
  // The path differs from English.lng in case and ends with a separator, yet English is still
  // expected to be checked.
  state.language_path = u"/programs/tunewell/ENGLISH.lng/";
  // Ids join language_folder, not the folder searched, with each name; captions drop the extension
  // and double "&" to "&&".
  EXPECT_EQ(
      menu(state),
      (Lines{"RefreshList |", "Random", "Repeat", "Equalizer |", "Language |",
             "  Language_/programs/tunewell/eesti.LNG=eesti", "  Language_/programs/tunewell/English.lng=English [x]",
             "  Language_/programs/tunewell/Partial.lng=Partial",
             "  Language_/programs/tunewell/Rock & Roll.lng=Rock && Roll", "Help", "About", "Exit=Quit && go"}));
}

// Only the five exact spellings map to 0..4. An unknown duration, an empty suffix or a different
// letter case all give -1.
TEST(MainMenuCommands, ScreenOffCommandsAreKnownByTheirExactNames) {
  const struct {
    const char16_t* command;
    std::int32_t choice;
  } cases[] = {{u"ScreenOff_never", 0}, {u"ScreenOff_10sec", 1}, {u"ScreenOff_30sec", 2}, {u"ScreenOff_1min", 3},
               {u"ScreenOff_2min", 4},  {u"ScreenOff_5min", -1}, {u"ScreenOff_", -1},     {u"screenoff_never", -1}};
  for (const auto& c : cases) EXPECT_EQ(player::screen_off_choice(c.command), c.choice);
}

}  // namespace
