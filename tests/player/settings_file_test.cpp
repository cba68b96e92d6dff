/*
 * Tests that Settings.xml keeps every value through save and load, and falls back to defaults on
 * values or files it cannot read. Each test gets a fresh fixture: a temporary home and
 * configuration folder, environment variables pointed at them, and a SettingsFile over that
 * folder. Tests either write the XML by hand or save through the SettingsFile. They then load into
 * a new Settings and compare it field by field. An unreadable file is moved aside as
 * Settings.xml.bad only when a later save needs its name. The last test checks the percent form
 * that path attributes keep their exact bytes in.
 */
#include "player/settings_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "foundation/text.h"
#include "foundation/xml.h"
#include "player/path_attribute.h"
#include "tests/support/test_support.h"

namespace settings_file_test {

namespace stdfs = std::filesystem;
using player::Bookmark;
using player::Settings;
using player::SettingsFile;

// w and n convert between UTF-8 and UTF-16 through liba; n only turns wide values into readable
// failure messages.
std::u16string w(std::string_view utf8) { return liba::utf8_to_utf16(utf8); }
std::string n(std::u16string_view utf16) { return liba::utf16_to_utf8(utf16); }

// Compares every field the file stores; bookmarks are compared as their entries list, so order and
// duplicates count.
bool same(const Settings& a, const Settings& b) {
  return a.language_path == b.language_path && a.current_folder == b.current_folder &&
         a.selected_path == b.selected_path && a.volume == b.volume && a.equalizer_on == b.equalizer_on &&
         a.screen_off == b.screen_off && a.random == b.random && a.repeat == b.repeat &&
         a.bookmarks.entries() == b.bookmarks.entries();
}

// A configuration folder of its own, and a music folder that is not there, so that the
// first-start folder is the root unless a test says otherwise.
class SettingsFileTest : public ::testing::Test {
 protected:
  std::string settings_path() const { return config.file("Settings.xml"); }
  // The name an unreadable Settings.xml is moved to, and only by a save.
  std::string bad_path() const { return config.file("Settings.xml.bad"); }
  // Loads into a freshly built Settings, so a test sees what load sets on top of the constructor's
  // values.
  Settings load() {
    Settings settings;
    file.load(settings);
    return settings;
  }
  // What a file the program writes holds (the first start's values).
  static Settings defaults() {
    // current_folder is "/" because XDG_MUSIC_DIR points at a folder that does not exist.
    Settings settings;
    settings.current_folder = u"/";
    return settings;
  }

  test::TempDir home;
  // Members are built in declaration order, so HOME and the XDG variables are set before file is
  // constructed, and are restored in reverse order afterwards.
  test::ScopedEnv home_env{"HOME", home.path()};
  test::ScopedEnv music_env{"XDG_MUSIC_DIR", home.file("no-music")};
  // std::nullopt unsets the variable for the fixture's lifetime.
  test::ScopedEnv log_env{"TUNEWELL_LOG", std::nullopt};
  test::TempDir config;
  // No user-dirs.dirs names a music folder.
  test::ScopedEnv config_env{"XDG_CONFIG_HOME", config.path()};
  SettingsFile file{config.wide()};
};

TEST_F(SettingsFileTest, FirstStartGivesDefaultsAndTheMusicFolderWhenThereIsOne) {
  Settings settings = load();
  EXPECT_TRUE(same(settings, defaults()));
  EXPECT_EQ(settings.language_path, u"%app_path%/English.lng");
  EXPECT_EQ(settings.volume, 1.0);
  EXPECT_TRUE(settings.random && settings.repeat && !settings.equalizer_on);
  EXPECT_EQ(settings.screen_off, 0);
  EXPECT_FALSE(test::file_exists(bad_path()));

  // An existing absolute music folder is opened; a relative or missing one is not.
  stdfs::create_directories(home.file("Music"));
  stdfs::create_directories(home.file("Tunes"));
  // Each pair is an XDG_MUSIC_DIR value and the folder expected from it; unset falls back to
  // home's Music, which exists; "Tunes" is rejected for being relative.
  const std::vector<std::pair<std::optional<std::string>, std::u16string>> cases = {
      {home.file("Tunes"), home.wide("Tunes")},
      {std::nullopt, home.wide("Music")},  // ~/Music
      {"Tunes", u"/"},
      {home.file("missing"), u"/"},
  };
  for (const auto& [music, expected] : cases) {
    // Scoped to one pass, so the fixture's "no-music" value comes back after each case.
    test::ScopedEnv env("XDG_MUSIC_DIR", music);
    EXPECT_EQ(player::first_start_folder(), expected) << music.value_or("(unset)");
    EXPECT_EQ(load().current_folder, expected) << music.value_or("(unset)");
  }
}

TEST_F(SettingsFileTest, RoundTripKeepsEveryValueAndPathsByteForByte) {
  Settings settings;
  settings.language_path = u"%app_path%/Deutsch.lng";
  settings.current_folder = w("/home/u/M\xC3\xBCsik & <\"Jazz\">");
  settings.selected_path = liba::file_name_to_utf16("/home/u/caf\xE9 \xFF.mp3");
  settings.volume = 0.25;
  settings.equalizer_on = true;
  settings.screen_off = 7;  // not a choice: kept as it is
  settings.random = false;
  settings.repeat = false;
  // file_name_to_utf16 keeps file-name bytes that a plain UTF-8 conversion could not carry, so the
  // round trip has to preserve them exactly.
  settings.bookmarks.store(liba::file_name_to_utf16("/books/\xE9t\xE9/1.mp3"), 1234);
  // A path that already looks like the percent form must come back unchanged; 2147483647 is the
  // largest 32-bit int.
  settings.bookmarks.store(u"/books/a%41.mp3", 2147483647);
  settings.bookmarks.store(w("/books/\xE6\x97\xA5\xE6\x9C\xAC/2.mp3"), 1);
  ASSERT_TRUE(file.save(settings));

  Settings loaded;
  // A new SettingsFile does the reading, so the values can only come from the file.
  SettingsFile(config.wide()).load(loaded);
  EXPECT_TRUE(same(loaded, settings));
  EXPECT_EQ(loaded.selected_path, settings.selected_path);
  EXPECT_EQ(loaded.bookmarks.entries(), settings.bookmarks.entries());
}

TEST_F(SettingsFileTest, WrittenFileHasTheElementsAndAttributesInOrder) {
  Settings settings = defaults();
  settings.bookmarks.store(u"/b/1.mp3", 10);
  settings.bookmarks.store(u"/b/2.mp3", 20);
  ASSERT_TRUE(file.save(settings));
  const std::string text = test::read_file(settings_path());

  std::vector<std::string> names;
  // Group 1 is an element name after "<" and group 2 an attribute name before "=\""; closing tags
  // start with "</" and are not matched, so the list holds opening names in written order.
  const std::regex name(R"(<([A-Za-z]+)|([A-Za-z]+)=")");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), name); it != std::sregex_iterator(); ++it)
    names.push_back((*it)[1].matched ? (*it)[1].str() : (*it)[2].str());
  EXPECT_EQ(names, (std::vector<std::string>{"Settings",     "General", "Language", "Filelist",    "CurrentFolder",
                                             "SelectedPath", "Sound",   "Volume",   "EqualizerOn", "Playback",
                                             "ScreenOff",    "Random",  "Repeat",   "Bookmarks",   "Bookmark",
                                             "Path",         "Pos",     "Bookmark", "Path",        "Pos"}));
  // Volume is written with six decimals and booleans as true/false; Path and Pos must sit side by
  // side.
  for (const char* value : {R"(Volume="1.000000")", R"(EqualizerOn="false")", R"(ScreenOff="0")", R"(Random="true")",
                            R"(Repeat="true")", R"(Path="/b/1.mp3" Pos="10")"})
    EXPECT_NE(text.find(value), std::string::npos) << value;
}

TEST_F(SettingsFileTest, LoadResetsTheFileValuesAndKeepsWhatTheFormWasBuiltWith) {
  // The file holds only Sound; EqualizerOn="TRUE" is accepted whatever its case.
  test::write_file(settings_path(), R"(<Settings><Sound EqualizerOn="TRUE"/></Settings>)");
  Settings settings;
  settings.language_path = u"/old.lng";
  settings.current_folder = u"/old";
  settings.selected_path = u"/old/x.mp3";
  settings.volume = 0.5;
  settings.screen_off = 3;
  settings.random = false;
  file.load(settings);
  EXPECT_EQ(settings.language_path, u"%app_path%/English.lng");
  EXPECT_EQ(settings.current_folder, u"/");
  EXPECT_EQ(settings.selected_path, u"");
  EXPECT_EQ(settings.volume, 1.0);
  EXPECT_TRUE(settings.equalizer_on);
  // screen_off and random keep the caller's values while the other fields go back to defaults.
  EXPECT_EQ(settings.screen_off, 3);
  EXPECT_FALSE(settings.random);
}

TEST_F(SettingsFileTest, ValuesThatDoNotParseOrMakeNoSenseKeepTheirDefaults) {
  struct Case {
    std::string xml;
    std::function<void(Settings&)> expect;  // changes the defaults into what is expected
  };
  // Traces: "0.5abc" reads as 0.5; "yes" and "1" are not booleans; volumes outside 0..1, NaN or
  // overflowing keep 1.0; " -2x" gives -2; an over-large ScreenOff keeps 0; an empty CurrentFolder
  // keeps "/" but SelectedPath is still read.
  const std::vector<Case> cases = {
      {R"(<Sound EqualizerOn="yes" Volume="0.5abc"/>)", [](Settings& s) { s.volume = 0.5; }},
      {R"(<Sound EqualizerOn="True" Volume="0"/>)",
       [](Settings& s) {
         s.equalizer_on = true;
         s.volume = 0.0;
       }},
      {R"(<Sound Volume="1e308"/>)", [](Settings&) {}},
      {R"(<Sound Volume="1e999"/>)", [](Settings&) {}},
      {R"(<Sound Volume="nan"/>)", [](Settings&) {}},
      {R"(<Sound Volume="-0.5"/>)", [](Settings&) {}},
      {R"(<Sound Volume="1.0000001"/>)", [](Settings&) {}},
      {R"(<Playback ScreenOff="99999999999" Random="1" Repeat="FALSE"/>)", [](Settings& s) { s.repeat = false; }},
      {R"(<Playback ScreenOff=" -2x"/>)", [](Settings& s) { s.screen_off = -2; }},
      {R"(<Filelist CurrentFolder="" SelectedPath="/x.mp3"/>)", [](Settings& s) { s.selected_path = u"/x.mp3"; }},
      {R"(<General/><General Language="/second.lng"/>)", [](Settings&) {}},  // the first of a name counts
      {R"(<Filelist CurrentFolder="/a" CurrentFolderBytes="%zz"/>)", [](Settings& s) { s.current_folder = u"/a"; }},
      {R"(<Filelist CurrentFolder="/a" CurrentFolderBytes="/b"/>)", [](Settings& s) { s.current_folder = u"/a"; }},
      {R"(<Filelist CurrentFolderBytes="/b"/>)", [](Settings&) {}},
  };
  for (const Case& c : cases) {
    test::write_file(settings_path(), "<Settings>" + c.xml + "</Settings>");
    Settings expected = defaults();
    c.expect(expected);
    EXPECT_TRUE(same(load(), expected)) << c.xml;
    // Odd values never make the whole file count as unreadable.
    EXPECT_FALSE(test::file_exists(bad_path())) << c.xml;
  }
}

TEST_F(SettingsFileTest, AHandEditedReadablePathWinsOverItsExactForm) {
  Settings settings = defaults();
  // A name with a byte that is not UTF-8, so the save writes both a readable attribute and an
  // exact percent-encoded one.
  settings.current_folder = liba::file_name_to_utf16("/m/caf\xE9");
  ASSERT_TRUE(file.save(settings));
  std::string text = test::read_file(settings_path());
  EXPECT_NE(text.find(R"(CurrentFolderBytes="/m/caf%E9")"), std::string::npos) << text;
  EXPECT_NE(text.find("CurrentFolder=\"/m/caf\xEF\xBF\xBD\""), std::string::npos) << text;  // U+FFFD
  // While the two agree, load takes the exact bytes.
  EXPECT_EQ(load().current_folder, settings.current_folder);

  // 18 is the length of CurrentFolder="/m/; the search cannot match CurrentFolderBytes, because
  // "Bytes" follows the name there instead of "=".
  text.replace(text.find("CurrentFolder=\"/m/"), 18, "CurrentFolder=\"/n/");
  test::write_file(settings_path(), text);
  // Once the readable value differs, it wins, replacement character included.
  EXPECT_EQ(load().current_folder, w("/n/caf\xEF\xBF\xBD"));
}

TEST_F(SettingsFileTest, BookmarksKeepFileOrderAndDropEntriesWithoutPathOrPositivePosition) {
  // Dropped: position 0, negative or too large, a missing position, and a missing or empty path.
  // The child's element name is not checked, so Other counts; the comment is skipped.
  test::write_file(settings_path(), R"(<Settings><Bookmarks>
      <Bookmark Path="/a.mp3" Pos="5"/>
      <Bookmark Path="/b.mp3" Pos="0"/>
      <Bookmark Path="/c.mp3" Pos="-3"/>
      <Bookmark Pos="9"/>
      <Bookmark Path="/d.mp3"/>
      <Bookmark Path="" Pos="4"/>
      <!-- a comment -->
      <Other Path="/e.mp3" Pos="6"/>
      <Bookmark Path="/a.mp3" Pos="7"/>
      <Bookmark Path="/f.mp3" Pos="99999999999"/>
    </Bookmarks></Settings>)");
  const Settings settings = load();
  EXPECT_EQ(settings.bookmarks.entries(), (std::vector<Bookmark>{{u"/a.mp3", 5}, {u"/e.mp3", 6}, {u"/a.mp3", 7}}));
  // Both /a.mp3 entries stay in order; position returns the later one, 7.
  EXPECT_EQ(settings.bookmarks.position(u"/a.mp3"), 7);
}

TEST_F(SettingsFileTest, ManyBookmarksLoadQuicklyAndKeepTheMostRecent) {
  std::string xml = "<Settings><Bookmarks>";
  for (int i = 0; i < 3000; ++i) xml += "<Bookmark Path=\"/b/" + std::to_string(i) + "\" Pos=\"1\"/>";
  xml += "</Bookmarks></Settings>";
  test::write_file(settings_path(), xml);
  Settings settings = load();
  // Entries 2000 to 2999 are kept, which makes max_count 1000: the oldest are dropped.
  ASSERT_EQ(settings.bookmarks.entries().size(), player::Bookmarks::max_count);
  EXPECT_EQ(settings.bookmarks.entries().front().path, u"/b/2000");
  EXPECT_EQ(settings.bookmarks.entries().back().path, u"/b/2999");

  // A file no save could have written: far more children than bookmarks are ever kept.
  // Only a bounded number of them is read, so the load ends soon.
  xml = "<Settings><Bookmarks>";
  // The late Bookmark lies past the bounded number of children read, so it is lost; the Sound
  // element after Bookmarks is still read.
  for (int i = 0; i < 400000; ++i) xml += "<B/>";
  xml += "<Bookmark Path=\"/late.mp3\" Pos=\"1\"/></Bookmarks><Sound Volume=\"0.5\"/></Settings>";
  test::write_file(settings_path(), xml);
  settings = load();
  EXPECT_TRUE(settings.bookmarks.entries().empty());
  EXPECT_EQ(settings.volume, 0.5);
}

TEST_F(SettingsFileTest, AFileThatCannotBeReadIsKeptAsideBeforeTheNextSave) {
  std::string valid =
      R"(<Settings><Sound Volume="0.5"/><Bookmarks><Bookmark Path="/a.mp3" Pos="5"/></Bookmarks></Settings>)";
  std::string deep;
  for (int i = 0; i < 100; ++i) deep += "<a>";
  for (int i = 0; i < 100; ++i) deep += "</a>";
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"not XML", std::string("\x00\xFF\xFE garbage \x80", 14)},
      {"truncated", valid.substr(0, valid.size() / 2)},
      {"empty", ""},
      {"another document", "<Equalizer Frequency=\"80\"/>"},
      {"nested too deep", deep},
  };
  for (const auto& [what, bytes] : cases) {
    SCOPED_TRACE(what);
    // Clears the previous case's kept file, so the check below sees only this case.
    stdfs::remove(bad_path());
    test::write_file(settings_path(), bytes);
    Settings settings = load();
    EXPECT_TRUE(same(settings, defaults()));
    // Nothing is moved until a save needs the name.
    EXPECT_EQ(test::read_file(settings_path()), bytes);
    EXPECT_FALSE(test::file_exists(bad_path()));

    settings.volume = 0.75;
    ASSERT_TRUE(file.save(settings));
    // The first save moves the unreadable bytes aside before writing its own file.
    EXPECT_EQ(test::read_file(bad_path()), bytes);
    EXPECT_EQ(load().volume, 0.75);
    // The next save replaces the good file; the kept one stays as it was.
    ASSERT_TRUE(file.save(settings));
    // The file now loads, so the second save has nothing to keep aside.
    EXPECT_EQ(test::read_file(bad_path()), bytes);
  }
}

TEST_F(SettingsFileTest, NothingIsOverwrittenWhenTheBadFileCannotBeKeptAside) {
  test::write_file(settings_path(), "garbage");
  // A non-empty folder takes the .bad name, so the move cannot happen.
  stdfs::create_directories(bad_path() + "/inside");
  Settings settings = load();
  // The save refuses to overwrite rather than lose the unreadable file.
  EXPECT_FALSE(file.save(settings));
  EXPECT_EQ(test::read_file(settings_path()), "garbage");
  EXPECT_TRUE(stdfs::is_directory(bad_path() + "/inside"));
}

TEST_F(SettingsFileTest, AFolderInPlaceOfTheFileOrAFileInPlaceOfTheFolderIsLeftAlone) {
  // A folder with contents where Settings.xml should be: it loads as defaults, and the save fails
  // without touching it.
  stdfs::create_directories(settings_path() + "/inside");
  Settings settings = load();
  EXPECT_TRUE(same(settings, defaults()));
  EXPECT_FALSE(file.save(settings));
  EXPECT_TRUE(stdfs::is_directory(settings_path() + "/inside"));
  EXPECT_FALSE(test::file_exists(bad_path()));

  // And a file in place of the folder.
  test::write_file(config.file("plain"), "mine");
  // The configuration folder path is a regular file, so no Settings.xml can be made beneath it.
  SettingsFile beneath_a_file(config.wide("plain"));
  beneath_a_file.load(settings);
  EXPECT_TRUE(same(settings, defaults()));
  EXPECT_FALSE(beneath_a_file.save(settings));
  EXPECT_EQ(test::read_file(config.file("plain")), "mine");
}

TEST_F(SettingsFileTest, SaveMakesAMissingFolderPrivateAndLivesBesideRegistryConf) {
  // Two folder levels that do not exist yet; the save creates both.
  SettingsFile nested(config.wide("a/Tarvik"));
  ASSERT_TRUE(nested.save(defaults()));
  EXPECT_TRUE(test::file_exists(config.file("a/Tarvik/Settings.xml")));
  struct stat st {};
  ASSERT_EQ(::stat(config.file("a/Tarvik").c_str(), &st), 0);
  // Only the innermost folder's permission bits are checked: owner-only, 0700.
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  {
    test::ScopedEnv xdg("XDG_CONFIG_HOME", config.path());
    EXPECT_EQ(SettingsFile::default_folder(), config.wide("Tarvik"));
    EXPECT_EQ(SettingsFile(SettingsFile::default_folder()).path(), config.wide("Tarvik/Settings.xml"));
  }
  // With XDG_CONFIG_HOME unset, the default folder falls back to HOME/.config.
  test::ScopedEnv xdg("XDG_CONFIG_HOME", std::nullopt);
  EXPECT_EQ(SettingsFile::default_folder(), home.wide(".config/Tarvik"));
}

TEST(PathAttribute, PercentFormIsStrictAndKeepsEveryByte) {
  std::string all;
  // Bytes 1 to 255; zero is left out.
  for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
  std::string back;
  ASSERT_TRUE(player::percent_decode(player::percent_encode(all), back));
  EXPECT_EQ(back, all);
  // Letters pass through, while space, "%" and high bytes become "%" with two upper-case hex
  // digits.
  EXPECT_EQ(player::percent_encode("a %b\xE9"), u"a%20%25b%E9");
  // A lone or short "%", non-hex digits, a raw space and a non-ASCII character all fail; on
  // failure the output is left untouched.
  for (std::u16string_view bad : {u"%", u"%4", u"%G1", u"a b", u"\u00e9"}) {
    back = "unchanged";
    EXPECT_FALSE(player::percent_decode(bad, back)) << n(bad);
    EXPECT_EQ(back, "unchanged");
  }
  // Lower-case hex digits are accepted on decoding.
  EXPECT_TRUE(player::percent_decode(u"%e9%41", back));
  EXPECT_EQ(back,
            "\xE9"
            "A");
}

}  // namespace
