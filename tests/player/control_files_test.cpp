// The file browser on real temporary folders, with a small skin of its own: the rows and
// their order, going up and into folders, the root and the fallbacks to it, the caption,
// the keys, taps and holds with the play menu (answered by the fake form services), the
// size texts, painting with and without icons, and hostile folders (unreadable, vanished,
// looping links, names that are not UTF-8, a file where a folder was asked for).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/paths.h"
#include "foundation/text.h"
#include "platform/display/png_writer.h"
#include "player/bookmarks.h"
#include "player/control_files.h"
#include "player/shown_name.h"
#include "skinner/controls/container.h"
#include "skinner/controls/control_frame.h"
#include "skinner/graphics/bitmap.h"
#include "skinner/graphics/canvas_impl.h"
#include "skinner/skin/properties.h"
#include "tests/skinner/graphics/picture_fixtures.h"
#include "tests/support/compiled_skin.h"
#include "tests/support/fake_form_services.h"
#include "tests/support/headless_application.h"
#include "tests/support/test_support.h"

namespace control_files_test {

namespace fs = std::filesystem;
using player::ControlFiles;
using player::FileKind;
using player::FileRow;
using skinner::CellEvent;
using skinner::Channel;
using skinner::Key;
using skinner::Point;
using skinner::SkinBinding;

// Colours of the art: row looks and the three icons.
constexpr std::uint32_t normal_colour = 0xFFF0F0F0u;
constexpr std::uint32_t selection_colour = 0xFF2850A0u;
constexpr std::uint32_t highlight_colour = 0xFFC0D8F0u;
constexpr std::uint32_t up_colour = 0xFFD02020u;
constexpr std::uint32_t folder_colour = 0xFFE0C020u;
constexpr std::uint32_t file_colour = 0xFF20A040u;
constexpr std::uint32_t scroll_colour = 0xFF606060u;

// 16-pixel squares side by side: the normal, selection and highlight looks, then the up,
// folder and file icons (12 x 12 in the top-left corner of their squares, drawn 12 x 12),
// then the scroll bar's art.
std::string make_art() {
  const std::uint32_t colours[] = {normal_colour, selection_colour, highlight_colour,
                                   up_colour,     folder_colour,    file_colour, scroll_colour};
  skinner::Bitmap art(16 * 7, 16, 0xFF000000u);
  for (int square = 0; square < 7; ++square)
    art.fill({square * 16, 0, square * 16 + 16, 16}, colours[square]);
  return test::pictures::make_bmp24(art);
}

// The list's own keys: a 20-pixel icon column, a 4-pixel indent and the three icons.
const std::string browser_keys = R"(
      <int key="IconWidth" value="20"/>
      <int key="IndentWidth" value="4"/>
      <picture key="IconUp" picture="art" rect="48 0 60 12"/>
      <picture key="IconFolder" picture="art" rect="64 0 76 12"/>
      <picture key="IconAudioFile" picture="art" rect="80 0 92 12"/>)";

// FormMain with the folder caption (an auto frame, 120 pixels wide with 6-pixel text
// borders) and the list "lstFiles" at (0, 20), 240 x 200, rows of 20 pixels, and the
// `list_keys` of the browser.
std::string skin_source(const std::string& list_keys) {
  return R"(<?xml version="1.0" encoding="UTF-8"?>
<skin app="Tunewell_1.00" devices="P">
  <size width="240" height="320"/>
  <picture name="art"/>
  <font name="text" description="8 0 0 0 Tahoma"/>
  <kind name="ScrollPart">
    <picture key="Normal" picture="art" rect="96 0 112 16"/>
  </kind>
  <kind name="VScroll">
    <int key="Vertical" value="1"/>
    <string key="KindMin" value="ScrollPart"/>
    <string key="KindMax" value="ScrollPart"/>
    <string key="KindTrack" value="ScrollPart"/>
    <string key="KindSpace" value="ScrollPart"/>
    <int key="MinButtonSize" value="12"/>
    <int key="MaxButtonSize" value="12"/>
  </kind>
  <form name="FormMain">
    <point key="Size" x="240" y="240"/>
    <control name="frmFolder" auto="Auto.Frame">
      <point key="Position" x="0" y="0"/>
      <point key="Size" x="120" y="20"/>
      <font key="Normal" font="text"/>
      <color key="Normal" value="#000000"/>
      <point key="BorderMin" x="6" y="0"/>
      <string key="HAlignment" value="LEFT"/>
    </control>
    <control name="lstFiles">
      <point key="Position" x="0" y="20"/>
      <point key="Size" x="240" y="200"/>
      <int key="Gestures" value="1"/>
      <string key="KindScroll" value="VScroll"/>
      <int key="ScrollWidth" value="12"/>
      <int key="ItemHeight" value="20"/>
      <picture key="ItemNormal" picture="art" rect="0 0 16 16"/>
      <font key="ItemNormal" font="text"/>
      <color key="ItemNormal" value="#202020"/>
      <picture key="ItemSelection" picture="art" rect="16 0 32 16"/>
      <color key="ItemSelection" value="#FFFFFF"/>
      <picture key="ItemHighlight" picture="art" rect="32 0 48 16"/>)" +
         list_keys + R"(
    </control>
  </form>
</skin>
)";
}

// The top of the listener chain, as the main form: the commands and selection changes.
class MainFormListener : public skinner::Listener {
 public:
  bool on_action(std::u16string_view command) override {
    commands.emplace_back(command);
    return true;
  }
  bool on_selection_changed(skinner::Control&) override {
    ++selection_changes;
    return true;
  }

  std::vector<std::u16string> commands;
  int selection_changes = 0;

 protected:
  Listener* next_listener() override { return nullptr; }
};

// Writes the skin with its art into a folder of its own and compiles it.
class BrowserSkin {
 public:
  explicit BrowserSkin(const std::string& list_keys) {
    test::write_file(source_.file("art.bmp"), make_art());
    test::write_file(source_.file("skin.xml"), skin_source(list_keys));
    compiled_ = std::make_unique<test::CompiledSkin>(source_.file("skin.xml"));
  }
  std::unique_ptr<skinner::Properties> load() const {
    return compiled_->load({240, 320}, skinner::DeviceKind::pocket_pc);
  }

 private:
  test::TempDir source_;
  std::unique_ptr<test::CompiledSkin> compiled_;
};

std::string narrow(std::u16string_view text) { return liba::utf16_to_utf8(text); }

class BrowserTest : public ::testing::Test {
 protected:
  explicit BrowserTest(const std::string& list_keys = browser_keys)
      : skin_(list_keys),
        properties(skin_.load()),
        form(services, *properties, u"FormMain", SkinBinding::named, &main) {
    form.create_skin_controls();
    files = std::make_unique<ControlFiles>(form, u"lstFiles", SkinBinding::named);
    form.layout({0, 0}, {240, 240});
    caption = dynamic_cast<skinner::ControlFrame*>(form.find_control(u"frmFolder"));
    EXPECT_NE(caption, nullptr);
    files->set_caption(caption);
  }

  // A folder (or file) inside the temporary folder, in the program's path form.
  std::u16string path(const std::string& relative = "") const { return music.wide(relative); }
  void make_folder(const std::string& relative) { fs::create_directories(music.file(relative)); }
  void make_file(const std::string& relative, std::size_t bytes = 0) {
    test::write_file(music.file(relative), std::string(bytes, 'x'));
  }

  // The names of the rows as shown.
  std::vector<std::u16string> names() const {
    std::vector<std::u16string> out;
    for (std::int32_t i = 0; i < files->row_count(); ++i) out.push_back(files->row_at(i).name);
    return out;
  }
  std::int32_t row_named(std::u16string_view name) const {
    for (std::int32_t i = 0; i < files->row_count(); ++i)
      if (files->row_at(i).name == name) return i;
    ADD_FAILURE() << "no row named " << std::string(name.begin(), name.end());
    return -1;
  }
  // The centre of the name cell of a visible row, in form coordinates.
  Point at_row(std::int32_t row) const {
    Point position, size;
    files->cell_rect(2, row, position, size);
    return position + Point{size.x / 2, size.y / 2};
  }
  void tap(Point point) {
    form.pointer_down(Channel::tap, point, false);
    form.pointer_up(Channel::tap, point, false);
  }
  void hold(Point point) {
    form.pointer_down(Channel::hold, point, false);
    form.pointer_up(Channel::hold, point, false);
  }

  // Paints the form over grey; with TUNEWELL_TEST_DUMP set, also writes it as a PNG into
  // that folder for a person to look at.
  skinner::Bitmap paint(const std::string& name) {
    skinner::Bitmap bitmap(240, 240, 0xFF808080u);
    skinner::CanvasImpl canvas(bitmap, {0, 0}, {240, 240});
    form.paint(canvas, {0, 0}, {240, 240});
    if (const char* dir = std::getenv("TUNEWELL_TEST_DUMP"))
      platform::write_png_file(std::string(dir) + "/" + name + ".png", bitmap.pixels().data(), bitmap.width(),
                               bitmap.height(), bitmap.width());
    return bitmap;
  }

  test::HeadlessApplication app;
  test::TempDir music;
  BrowserSkin skin_;
  test::FakeFormServices services;
  MainFormListener main;
  std::unique_ptr<skinner::Properties> properties;
  skinner::Container form;
  skinner::ControlFrame* caption = nullptr;
  std::unique_ptr<ControlFiles> files;
};

TEST_F(BrowserTest, ShowsTheUpRowThenFoldersThenPlayableFilesEachByName) {
  make_file("b.mp3");
  make_file("A.MP3");
  make_folder("Zed");
  make_file("notes.txt");
  make_folder("alpha");
  make_file("c.Ogg");
  make_file("d.wav");
  make_file("e.mpc");
  make_folder("f.mp3");  // a folder, whatever its name
  // Links: to a file and to a folder count as what they point to; a link to nothing is
  // passed over.
  fs::create_symlink(music.file("b.mp3"), music.file("link.mp3"));
  fs::create_symlink(music.file("alpha"), music.file("beta"));
  fs::create_symlink(music.file("missing.mp3"), music.file("dangling.mp3"));

  files->open_folder(path());
  EXPECT_EQ(names(), (std::vector<std::u16string>{u"...", u"alpha", u"beta", u"f.mp3", u"Zed", u"A.MP3", u"b.mp3",
                                                  u"c.Ogg", u"d.wav", u"e.mpc", u"link.mp3"}));
  EXPECT_EQ(files->current_folder(), path());
  EXPECT_FALSE(files->is_root());

  // Paths are the folder and the name; the up row's is the folder above.
  EXPECT_EQ(files->row_at(0), (FileRow{os::strip_trailing_separator(os::path_directory(path())), u"...", u"",
                                       FileKind::up}));
  EXPECT_EQ(files->row_at(1), (FileRow{path("alpha"), u"alpha", u"", FileKind::folder}));
  EXPECT_EQ(files->row_at(5), (FileRow{path("A.MP3"), u"A.MP3", u"", FileKind::file}));
  for (std::int32_t outside : {-1, 11, 1000}) EXPECT_EQ(files->row_at(outside), FileRow{}) << outside;

  // Nothing was selected before: row 0 is now.
  EXPECT_EQ(files->selected_row(), 0);
  EXPECT_EQ(files->selected_path(), files->row_at(0).path);
}

TEST_F(BrowserTest, SizeTextsAreReadForFileRowsOnly) {
  make_file("big.mp3", 1572864);
  make_file("kilo.mp3", 1024);
  make_file("small.mp3", 512);
  make_file("empty.mp3");
  make_file("gone.mp3", 2048);
  make_folder("folder");
  files->open_folder(path());
  struct Case {
    std::u16string name;
    std::u16string size_text;
  };
  const Case cases[] = {{u"big.mp3", u"1,5M"}, {u"kilo.mp3", u"1K"}, {u"small.mp3", u"512B"},
                        {u"empty.mp3", u""},   {u"folder", u""},     {u"...", u""}};
  for (const Case& c : cases) EXPECT_EQ(files->row_at(row_named(c.name)).size_text, c.size_text);

  // A file gone since the listing keeps its row; it has no size to show.
  const std::int32_t gone = row_named(u"gone.mp3");
  fs::remove(music.file("gone.mp3"));
  EXPECT_EQ(files->row_at(gone), (FileRow{path("gone.mp3"), u"gone.mp3", u"", FileKind::file}));
}

TEST_F(BrowserTest, GoingUpSelectsTheFolderJustLeft) {
  make_folder("Storage Card/Music/Album");
  make_folder("Storage Card/Audio");
  make_file("Storage Card/zz.mp3");

  files->open_folder(path("Storage Card/Music/"));  // one trailing separator is ignored
  EXPECT_EQ(files->current_folder(), path("Storage Card/Music"));
  EXPECT_EQ(files->selected_row(), 0);

  files->open_folder(files->row_at(0).path);
  EXPECT_EQ(files->current_folder(), path("Storage Card"));
  EXPECT_EQ(files->selected_path(), path("Storage Card/Music"));
  EXPECT_EQ(names(), (std::vector<std::u16string>{u"...", u"Audio", u"Music", u"zz.mp3"}));

  // Going into a folder selects its up row.
  files->open_folder(path("Storage Card/Audio"));
  EXPECT_EQ(files->selected_row(), 0);

  // A '\' is a character of a Linux name, not a separator: up from "AC\DC" is its parent.
  make_folder("Storage Card/AC\\DC");
  files->open_folder(path("Storage Card/AC\\DC"));
  EXPECT_EQ(files->current_folder(), path("Storage Card/AC\\DC"));
  EXPECT_EQ(files->row_at(0).path, path("Storage Card"));
}

TEST_F(BrowserTest, TheRootHasNoUpRowAndTheCaptionNamesTheDevice) {
  files->open_folder(u"/");
  EXPECT_TRUE(files->is_root());
  EXPECT_EQ(files->current_folder(), u"/");
  ASSERT_GT(files->row_count(), 0);
  EXPECT_NE(files->row_at(0).kind, FileKind::up);
  EXPECT_EQ(files->row_at(0).path.substr(0, 1), u"/");
  EXPECT_EQ(files->selected_row(), 0);
  EXPECT_EQ(caption->text(), u"My_device");

  // Going up from a top-level folder gives the empty path, which is the root again, and
  // the folder just left is selected there.
  files->open_folder(u"/tmp");
  EXPECT_EQ(files->row_at(0).path, u"");
  files->open_folder(files->row_at(0).path);
  EXPECT_TRUE(files->is_root());
  EXPECT_EQ(files->selected_path(), u"/tmp");

  // The language's text when it has one; Escape at the root is not the browser's.
  test::write_file(music.file("English.lng"), "My_device Device\n");
  ASSERT_TRUE(properties->set_language(music.wide("English.lng")));
  files->update_caption();
  EXPECT_EQ(caption->text(), u"Device");
  EXPECT_FALSE(files->on_key_down(Key::escape));
  EXPECT_TRUE(main.commands.empty());
}

TEST_F(BrowserTest, WhatIsNoExistingFolderGivesTheRoot) {
  make_file("song.mp3");
  make_folder("real");
  fs::create_symlink(music.file("nowhere"), music.file("dangling"));
  fs::create_symlink("self", music.file("self"));
  const std::u16string cases[] = {u"", path("missing"), path("missing/deeper/"), path("song.mp3"),
                                  path("dangling"), path("self"), path("song.mp3/inside")};
  for (const std::u16string& requested : cases) {
    SCOPED_TRACE(narrow(requested));
    files->open_folder(path("real"));
    ASSERT_EQ(files->current_folder(), path("real"));
    files->open_folder(requested);
    EXPECT_TRUE(files->is_root());
    EXPECT_EQ(caption->text(), u"My_device");
  }
}

TEST_F(BrowserTest, ALongFolderShowsAsItsEndInTheCaption) {
  make_folder("a rather long folder name/and a second one/Music");
  const std::u16string folder = path("a rather long folder name/and a second one/Music");
  files->open_folder(folder);
  const std::u16string text = caption->text();
  ASSERT_EQ(text.substr(0, 3), u"...");
  const std::u16string tail = text.substr(3);
  ASSERT_LT(tail.size(), folder.size());
  EXPECT_EQ(folder.substr(folder.size() - tail.size()), tail);
  // The longest tail that fits between the borders: 120 - 6 - 6 pixels.
  const skinner::Font& font = caption->text_font();
  EXPECT_LT(font.measure_text(text).x, 108);
  EXPECT_GE(font.measure_text(u"..." + folder.substr(folder.size() - tail.size() - 1)).x, 108);

  // A short folder fits whole.
  files->open_folder(u"/tmp");
  EXPECT_EQ(caption->text(), u"/tmp");
}

TEST_F(BrowserTest, RefreshKeepsTheSelectedPathAndTellsOfTheSelectedRow) {
  make_file("a.mp3");
  make_file("b.mp3");
  make_file("c.mp3");
  files->open_folder(path());
  files->select_path(path("b.mp3"));
  ASSERT_EQ(files->selected_row(), 2);

  // A new file before it moves the row; the path stays selected.
  make_file("a0.mp3");
  files->refresh();
  EXPECT_EQ(files->selected_path(), path("b.mp3"));
  EXPECT_EQ(files->selected_row(), 3);

  // The row index stays, but it now holds another file: the main form must hear of it,
  // as its status line shows the selected row's size.
  fs::remove(music.file("a0.mp3"));
  files->select_path(path("a.mp3"));  // row 1
  fs::remove(music.file("a.mp3"));
  make_file("0.mp3");
  const int before = main.selection_changes;
  files->refresh();
  EXPECT_EQ(files->selected_row(), 0);  // a.mp3 is gone: the up row
  files->select_path(path("0.mp3"));
  EXPECT_EQ(files->selected_row(), 1);
  const int after_select = main.selection_changes;
  EXPECT_GT(after_select, before);
  files->refresh();
  EXPECT_EQ(files->selected_row(), 1);
  EXPECT_EQ(main.selection_changes, after_select + 1);

  // select_path: exact, case-sensitive; the last match from the second row on.
  struct Case {
    std::u16string path;
    std::int32_t row;
  };
  const Case cases[] = {{path("c.mp3"), 3}, {path("C.MP3"), 0}, {u"", 0}, {path("b.mp3/"), 0},
                        {files->row_at(0).path, 0}, {u"/elsewhere/c.mp3", 0}};
  for (const Case& c : cases) {
    files->select_path(path("b.mp3"));
    files->select_path(c.path);
    EXPECT_EQ(files->selected_row(), c.row) << narrow(c.path);
  }
}

TEST_F(BrowserTest, AFolderRemovedWhileShownKeepsOnlyItsUpRow) {
  make_folder("vanishing");
  make_file("vanishing/song.mp3");
  files->open_folder(path("vanishing"));
  ASSERT_EQ(files->row_count(), 2);
  files->select_path(path("vanishing/song.mp3"));
  fs::remove_all(music.file("vanishing"));
  files->refresh();
  EXPECT_EQ(names(), (std::vector<std::u16string>{u"..."}));
  EXPECT_EQ(files->selected_row(), 0);
  EXPECT_EQ(files->current_folder(), path("vanishing"));
  // Opening it now (its row tapped in a list read before) falls back to the root.
  files->open_folder(path("vanishing"));
  EXPECT_TRUE(files->is_root());
}

TEST_F(BrowserTest, AFolderThatCannotBeListedShowsOnlyItsUpRow) {
  make_folder("locked/inner");
  make_file("locked/song.mp3");
  ASSERT_EQ(::chmod(music.file("locked").c_str(), 0), 0);
  files->open_folder(path("locked"));
  const std::vector<std::u16string> listed = names();
  ::chmod(music.file("locked").c_str(), 0755);  // so that the folder can be removed
  EXPECT_EQ(files->current_folder(), path("locked"));
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser lists a folder without rights";
  EXPECT_EQ(listed, (std::vector<std::u16string>{u"..."}));
}

TEST_F(BrowserTest, NamesThatAreNotUtf8ShowTheReplacementCharacterAndOpenByTheirBytes) {
  make_folder("caf\xE9");
  make_file("caf\xE9/s\xFF.mp3", 3000);
  make_file("caf\xE9/ok.mp3");
  files->open_folder(path());
  const FileRow folder = files->row_at(1);
  EXPECT_EQ(folder.name, u"caf\uFFFD");
  EXPECT_EQ(folder.path, path("caf\xE9"));
  EXPECT_EQ(os::native_path(folder.path), music.file("caf\xE9"));

  files->open_folder(folder.path);
  EXPECT_EQ(files->current_folder(), folder.path);
  EXPECT_EQ(names(), (std::vector<std::u16string>{u"...", u"ok.mp3", u"s\uFFFD.mp3"}));
  const FileRow file = files->row_at(2);
  EXPECT_EQ(os::native_path(file.path), music.file("caf\xE9/s\xFF.mp3"));
  EXPECT_EQ(file.size_text, u"2K");
  EXPECT_NE(caption->text().find(u"caf\uFFFD"), std::u16string::npos);
  files->select_path(file.path);
  EXPECT_EQ(files->selected_row(), 2);

  // Shown names: a pair beyond the first plane stays, every lone unit is replaced.
  EXPECT_EQ(player::shown_name(u"a\U0001F3B5b"), u"a\U0001F3B5b");
  EXPECT_EQ(player::shown_name(std::u16string{u'x', char16_t(0xDCE9), char16_t(0xD83C), u'y', char16_t(0xDF35)}),
            (std::u16string{u'x', u'\uFFFD', u'\uFFFD', u'y', u'\uFFFD'}));
}

TEST_F(BrowserTest, ALinkLoopIsAFolderLikeAnyOther) {
  make_file("song.mp3");
  fs::create_directory_symlink(".", music.file("loop"));
  files->open_folder(path());
  EXPECT_EQ(names(), (std::vector<std::u16string>{u"...", u"loop", u"song.mp3"}));
  // Each step down shows the same entries under a longer path, and up comes back.
  files->open_folder(path("loop/loop/loop"));
  EXPECT_EQ(files->current_folder(), path("loop/loop/loop"));
  EXPECT_EQ(names(), (std::vector<std::u16string>{u"...", u"loop", u"song.mp3"}));
  files->open_folder(files->row_at(0).path);
  EXPECT_EQ(files->current_folder(), path("loop/loop"));
  EXPECT_EQ(files->selected_path(), path("loop/loop/loop"));
}

// The browser on a folder of ...: "alpha" (a folder), "one.mp3", "two.mp3".
class BrowserInputTest : public BrowserTest {
 protected:
  BrowserInputTest() {
    make_folder("alpha");
    make_file("one.mp3");
    make_file("two.mp3");
    files->open_folder(path());
  }

  std::vector<std::u16string> menu_ids(std::size_t index = 0) const {
    std::vector<std::u16string> ids;
    for (const skinner::MenuEntry& entry : services.menus.at(index).entries) ids.push_back(entry.id);
    return ids;
  }
};

TEST_F(BrowserInputTest, TapsGoUpOpenFoldersAndOfferThePlayMenuForFiles) {
  services.menu_choice = u"PlayFolder";
  tap(at_row(0));
  tap(at_row(1));
  EXPECT_TRUE(services.menus.empty());
  tap(at_row(2));
  EXPECT_EQ(files->selected_row(), 2);
  EXPECT_EQ(main.commands, (std::vector<std::u16string>{u"PickUp", u"PickFolder", u"PlayFolder"}));

  // The menu for a file, at the tap point, captions by key (a key without a text is
  // itself), a separator after "PlaySubfolder".
  ASSERT_EQ(services.menus.size(), 1u);
  EXPECT_EQ(services.menus[0].point, at_row(2));
  EXPECT_EQ(menu_ids(), (std::vector<std::u16string>{u"PlaySingle", u"PlayAudiobook", u"PlayFolder",
                                                      u"PlaySubfolder", u"Cancel"}));
  const auto& entries = services.menus[0].entries;
  EXPECT_EQ(entries[0].text, u"Menu_Play_single");
  EXPECT_EQ(entries[1].text, u"Menu_Play_audiobook");
  EXPECT_EQ(entries[4].text, u"Menu_Cancel");
  for (std::size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(entries[i].separator_after, i == 3) << i;

  // Dismissed: the empty id goes to the main form, which has nothing to do for it.
  services.menu_choice = u"";
  tap(at_row(3));
  EXPECT_EQ(main.commands.back(), u"");
  EXPECT_EQ(main.commands.size(), 4u);
}

TEST_F(BrowserInputTest, HoldsOfferTheMenuForFoldersToo) {
  services.menu_choice = u"PlaySubfolder";
  hold(at_row(1));
  EXPECT_EQ(files->selected_row(), 1);
  ASSERT_EQ(services.menus.size(), 1u);
  EXPECT_EQ(menu_ids(), (std::vector<std::u16string>{u"PlayFolder", u"PlaySubfolder", u"Cancel"}));
  hold(at_row(0));  // the up row has no menu
  EXPECT_EQ(services.menus.size(), 1u);
  EXPECT_EQ(main.commands, (std::vector<std::u16string>{u"PlaySubfolder", u"PickUp"}));
}

TEST_F(BrowserInputTest, ABookmarkedFileOffersToResume) {
  player::Bookmarks bookmarks;
  bookmarks.store(path("two.mp3"), 1234);
  files->set_bookmarks(&bookmarks);
  test::write_file(music.file("English.lng"), "Menu_Resume_audiobook Resume\nMenu_Play_audiobook Audiobook\n");
  ASSERT_TRUE(properties->set_language(music.wide("English.lng")));
  tap(at_row(3));
  tap(at_row(2));
  ASSERT_EQ(services.menus.size(), 2u);
  EXPECT_EQ(services.menus[0].entries[1].text, u"Resume");
  EXPECT_EQ(services.menus[1].entries[1].text, u"Audiobook");
  files->set_bookmarks(nullptr);
}

TEST_F(BrowserInputTest, CellEventsOutsideTheRowsOrTheirRowAreIgnored) {
  services.menu_choice = u"PlaySingle";
  struct Case {
    const char* what;
    CellEvent event;
  };
  const Case cases[] = {
      {"row past the end", CellEvent{2, 4, {}, {}, false}},
      {"no row", CellEvent{-1, -1, {}, {}, false}},
      {"point on another row", CellEvent{2, 2, {1, 1}, at_row(1), false}},
      {"point left of the rows", CellEvent{2, 2, {1, 1}, Point{-5, at_row(2).y}, false}},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(files->raise_cell_clicked(c.event)) << c.what;
    EXPECT_FALSE(files->raise_cell_context(c.event)) << c.what;
  }
  EXPECT_TRUE(main.commands.empty());
  EXPECT_TRUE(services.menus.empty());

  // Pressed on one row and lifted on another without a move: the menu and its command
  // are for the row under the lift, and that row is the selected one they act on.
  form.pointer_down(Channel::tap, at_row(1), false);
  form.pointer_up(Channel::tap, at_row(3), false);
  EXPECT_EQ(files->selected_row(), 3);
  EXPECT_EQ(main.commands, (std::vector<std::u16string>{u"PlaySingle"}));
}

TEST_F(BrowserInputTest, KeysActOnTheSelectedRow) {
  services.menu_choice = u"PlaySingle";
  // Return: up, folder, file (the menu beside the row: a row height into the name column,
  // at the row's middle).
  files->select_path(u"");
  EXPECT_TRUE(files->on_key_down(Key::enter));
  files->select_path(path("alpha"));
  EXPECT_TRUE(files->on_key_down(Key::enter));
  files->select_path(path("two.mp3"));
  EXPECT_TRUE(files->on_key_down(Key::enter));
  EXPECT_EQ(main.commands, (std::vector<std::u16string>{u"PickUp", u"PickFolder", u"PlaySingle"}));
  Point name_cell, size;
  files->cell_rect(2, 3, name_cell, size);
  ASSERT_EQ(services.menus.size(), 1u);
  EXPECT_EQ(services.menus[0].point, (Point{name_cell.x + 20, name_cell.y + 10}));
  // The grid's hold timer did not start: holding Return offers nothing more.
  EXPECT_FALSE(files->hold_timer().is_active());

  // Apps: the context of the selected row; for a folder that is the menu.
  files->select_path(path("alpha"));
  EXPECT_TRUE(files->on_key_down(Key::apps));
  ASSERT_EQ(services.menus.size(), 2u);
  EXPECT_EQ(menu_ids(1), (std::vector<std::u16string>{u"PlayFolder", u"PlaySubfolder", u"Cancel"}));

  // Escape goes up; Up and Down are the grid's.
  main.commands.clear();
  EXPECT_TRUE(files->on_key_down(Key::escape));
  EXPECT_EQ(main.commands, (std::vector<std::u16string>{u"PickUp"}));
  EXPECT_TRUE(files->on_key_down(Key::down));
  EXPECT_EQ(files->selected_row(), 2);
}

TEST_F(BrowserTest, LeftAndRightMoveTenRowsHeldToTheList) {
  for (int i = 0; i < 24; ++i) make_file("song" + std::to_string(100 + i) + ".mp3");
  files->open_folder(path());  // the up row and 24 files
  struct Case {
    std::int32_t from;
    Key key;
    std::int32_t to;
  };
  const Case cases[] = {{4, Key::left, 0},   {15, Key::left, 5},   {0, Key::left, 0},
                        {0, Key::right, 10}, {20, Key::right, 24}, {24, Key::right, 24}};
  for (const Case& c : cases) {
    files->select_row(c.from);
    EXPECT_TRUE(files->on_key_down(c.key));
    EXPECT_EQ(files->selected_row(), c.to) << c.from;
    // The selection is in view: 10 rows fit.
    EXPECT_LE(files->first_visible_row(), c.to);
    EXPECT_LT(c.to, files->first_visible_row() + 10);
  }
  EXPECT_TRUE(main.commands.empty());
}

TEST_F(BrowserTest, TheSelectedRowStaysInViewWhenTheListChangesSize) {
  for (int i = 0; i < 30; ++i) make_file("song" + std::to_string(100 + i) + ".mp3");
  // Opened before the list has a size, as settings may do: the up row is selected and
  // shown once the list is laid out.
  files->set_rect(files->position(), {240, 0});
  files->open_folder(path());
  form.layout({0, 0}, {240, 240});
  EXPECT_EQ(files->selected_row(), 0);
  EXPECT_EQ(files->first_visible_row(), 0);

  // Shrunk from ten rows to five, as while a file plays: the ninth row scrolls into view.
  files->select_path(path("song108.mp3"));  // row 9
  ASSERT_EQ(files->first_visible_row(), 0);
  files->set_rect(files->position(), {240, 100});
  EXPECT_EQ(files->first_visible_row(), 5);
}

TEST_F(BrowserTest, KeysInAListWithoutRowsAreNotHandled) {
  // Before the first folder is opened there are no rows.
  EXPECT_EQ(files->row_count(), 0);
  EXPECT_EQ(files->selected_row(), -1);
  EXPECT_EQ(files->selected_path(), u"");
  for (Key key : {Key::enter, Key::left, Key::right, Key::up, Key::down})
    EXPECT_FALSE(files->on_key_down(key)) << static_cast<int>(key);
  EXPECT_TRUE(services.menus.empty());
}

TEST_F(BrowserInputTest, PaintsRowsInTheirLooksWithTheIconOfTheirKind) {
  files->select_path(path("one.mp3"));  // row 2
  files->set_highlighted_cell({2, 3});
  const skinner::Bitmap screen = paint("browser");
  // Rows from y = 20, 20 pixels each; the icons are 12 x 12, centred in the 20-pixel
  // icon column: 4 pixels in from each side.
  struct Case {
    std::int32_t row;
    std::uint32_t icon, background;
  };
  const Case cases[] = {{0, up_colour, normal_colour},
                        {1, folder_colour, normal_colour},
                        {2, file_colour, selection_colour},
                        {3, file_colour, highlight_colour}};
  for (const Case& c : cases) {
    const int top = 20 + 20 * c.row;
    EXPECT_EQ(screen.pixel(4, top + 4), c.icon) << c.row;
    EXPECT_EQ(screen.pixel(15, top + 15), c.icon) << c.row;
    EXPECT_EQ(screen.pixel(3, top + 3), c.background) << c.row;
    EXPECT_EQ(screen.pixel(16, top + 16), c.background) << c.row;
    EXPECT_EQ(screen.pixel(235, top + 10), c.background) << c.row;  // the row's background runs to its end
  }
  // Below the last row: nothing of the list.
  EXPECT_EQ(screen.pixel(100, 20 + 4 * 20 + 5), 0xFF808080u);
  // The names are drawn in the name column (from x = 24): some pixel of row 1 differs
  // from its background.
  bool text = false;
  for (int x = 24; x < 80; ++x)
    for (int y = 42; y < 58; ++y) text = text || screen.pixel(x, y) != normal_colour;
  EXPECT_TRUE(text);
}

TEST_F(BrowserInputTest, ManyRowsScrollAndPaintOnlyWhatIsVisible) {
  for (int i = 0; i < 40; ++i) make_file("track" + std::to_string(10 + i) + ".mp3");
  files->open_folder(path());
  EXPECT_TRUE(files->vertical_bar().is_visible());
  files->select_path(path("track49.mp3"));  // row 42 of 44, made the last visible one
  EXPECT_EQ(files->first_visible_row(), 33);
  const skinner::Bitmap screen = paint("browser_scrolled");
  EXPECT_EQ(screen.pixel(3, 20 + 9 * 20 + 3), selection_colour);  // the last visible row
  EXPECT_EQ(screen.pixel(235, 100), scroll_colour);                 // the bar on the right
}

class BrowserWithoutIconsTest : public BrowserTest {
 protected:
  BrowserWithoutIconsTest() : BrowserTest(R"(<int key="IconWidth" value="20"/>)") {}
};

TEST_F(BrowserWithoutIconsTest, RowsAreDrawnWithoutIcons) {
  make_folder("alpha");
  make_file("one.mp3");
  files->open_folder(path());
  files->select_row(-1);
  const skinner::Bitmap screen = paint("browser_no_icons");
  for (std::int32_t row = 0; row < 3; ++row) EXPECT_EQ(screen.pixel(10, 20 + 20 * row + 10), normal_colour) << row;
}

class BrowserHostileWidthsTest : public BrowserTest {
 protected:
  BrowserHostileWidthsTest()
      : BrowserTest(R"(<int key="IconWidth" value="-30"/><int key="IndentWidth" value="-5"/>)") {}
};

TEST_F(BrowserHostileWidthsTest, WidthsBelowZeroAreNoWidth) {
  make_file("one.mp3");
  files->open_folder(path());
  // Negative widths would make the columns share the row with the name.
  EXPECT_EQ(files->icon_width(), 0);
  EXPECT_EQ(files->indent_width(), 0);
  EXPECT_EQ(files->column_offsets(), (std::vector<std::int32_t>{0, 0, 0, 240}));
  paint("browser_hostile_widths");
}

}  // namespace
