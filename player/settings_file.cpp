/*
 * Maps Settings to and from the XML document at folder/Settings.xml. load resets a few fields,
 * then read copies over them each attribute the file holds. When the file exists but yields no
 * Settings root, load sets bad_file_ instead, and save checks that flag to rename the unreadable
 * file aside before write builds a fresh document. Reader and writer use the same element and
 * attribute names, so a saved file loads back to the same values.
 */
#include "player/settings_file.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "foundation/file_info.h"
#include "foundation/log.h"
#include "foundation/paths.h"
#include "foundation/registry.h"
#include "foundation/xml.h"
#include "platform/file_system/file_system.h"
#include "platform/system/system.h"
#include "player/path_attribute.h"

namespace player {

namespace {

constexpr std::u16string_view file_name = u"Settings.xml";
constexpr std::u16string_view bad_suffix = u".bad";

// The foundation's XML handles reach a child only by its index, each lookup walking from
// the first child, so reading n children costs n*n/2 steps. The program never writes more
// than Bookmarks::max_count entries; a file with many more was not written by it, and only
// its first children this many are read, which keeps the load of a hostile file short.
constexpr std::int32_t max_bookmark_children = 8 * static_cast<std::int32_t>(Bookmarks::max_count);

// Entries lacking a Path, or a Pos that parses, are dropped. The survivors keep their file order
// and replace the whole list through assign, so a list whose children are all invalid empties the
// bookmarks.
void read_bookmarks(const os::XmlNode& list, Bookmarks& bookmarks) {
  const std::int32_t count = std::min(os::child_count(list), max_bookmark_children);
  std::vector<Bookmark> entries;
  for (std::int32_t i = 0; i < count; ++i) {
    const os::XmlNode entry = os::child_at(list, i);
    Bookmark bookmark;
    if (get_path_attr(entry, u"Path", bookmark.path) && os::get_int_attr(entry, u"Pos", bookmark.position))
      entries.push_back(std::move(bookmark));
  }
  bookmarks.assign(std::move(entries));
}

// Each value is read straight into its field, so a field whose attribute is absent keeps what load
// or the form put there. A missing section gives an empty node, which is passed to the getters as
// well.
void read(const os::XmlNode& root, Settings& settings) {
  get_path_attr(os::child(root, u"General"), u"Language", settings.language_path);

  const os::XmlNode filelist = os::child(root, u"Filelist");
  get_path_attr(filelist, u"CurrentFolder", settings.current_folder);
  get_path_attr(filelist, u"SelectedPath", settings.selected_path);

  const os::XmlNode sound = os::child(root, u"Sound");
  // Read into a local so that a rejected value, such as 1.5 or -0.2, leaves the field untouched.
  double volume = settings.volume;
  // The volume bar's range; anything else is not a volume.
  if (os::get_real_attr(sound, u"Volume", volume) && volume >= 0.0 && volume <= 1.0) settings.volume = volume;
  os::get_bool_attr(sound, u"EqualizerOn", settings.equalizer_on);

  const os::XmlNode playback = os::child(root, u"Playback");
  os::get_int_attr(playback, u"ScreenOff", settings.screen_off);
  os::get_bool_attr(playback, u"Random", settings.random);
  os::get_bool_attr(playback, u"Repeat", settings.repeat);

  // Bookmarks are replaced only by a list the file holds.
  const os::XmlNode bookmarks = os::child(root, u"Bookmarks");
  if (!bookmarks.empty()) read_bookmarks(bookmarks, settings.bookmarks);
}

// Every field is written each time, in the layout's order. The Bookmarks element is written even
// when empty, so the next load replaces the list with an empty one rather than keeping an older
// list.
void write(const os::XmlNode& root, const Settings& settings) {
  set_path_attr(os::append_element(root, u"General"), u"Language", settings.language_path);

  const os::XmlNode filelist = os::append_element(root, u"Filelist");
  set_path_attr(filelist, u"CurrentFolder", settings.current_folder);
  set_path_attr(filelist, u"SelectedPath", settings.selected_path);

  const os::XmlNode sound = os::append_element(root, u"Sound");
  os::set_real_attr(sound, u"Volume", settings.volume);
  os::set_bool_attr(sound, u"EqualizerOn", settings.equalizer_on);

  const os::XmlNode playback = os::append_element(root, u"Playback");
  os::set_int_attr(playback, u"ScreenOff", settings.screen_off);
  os::set_bool_attr(playback, u"Random", settings.random);
  os::set_bool_attr(playback, u"Repeat", settings.repeat);

  const os::XmlNode bookmarks = os::append_element(root, u"Bookmarks");
  for (const Bookmark& bookmark : settings.bookmarks.entries()) {
    const os::XmlNode entry = os::append_element(bookmarks, u"Bookmark");
    set_path_attr(entry, u"Path", bookmark.path);
    os::set_int_attr(entry, u"Pos", bookmark.position);
  }
}

}  // namespace

SettingsFile::SettingsFile(std::u16string folder)
    : folder_(std::move(folder)), path_(os::path_join(folder_, file_name)) {}

std::u16string SettingsFile::default_folder() {
  const std::string registry = os::registry_file_path(os::program_registry_key);
  // Cuts the registry file path at its last '/'; a path without one is kept whole.
  return os::from_native_path(registry.substr(0, registry.rfind('/')));
}

void SettingsFile::load(Settings& settings) {
  settings.language_path = default_language_path;
  settings.current_folder.clear();
  settings.selected_path.clear();
  settings.volume = 1.0;

  // Cleared on each load, so only the latest load decides whether save sets a file aside.
  bad_file_ = false;
  // A document that fails to load and one whose root is not Settings both give an empty root here.
  const os::XmlNode root = os::child(os::load_document(path_), u"Settings");
  if (!root.empty()) {
    read(root, settings);
  } else {
    // A missing file is the normal first start and stays silent; only an existing non-folder
    // counts as bad.
    const os::FileInfo info(path_);
    if (info.exists() && !info.is_directory()) {
      bad_file_ = true;
      liba::log() << u"settings: " << path_ << u" cannot be read; defaults are used and the file is kept as " << path_
                  << bad_suffix << u"\n";
    }
  }
  // Runs after read, so it also covers a file that stores an empty folder.
  if (settings.current_folder.empty()) settings.current_folder = first_start_folder();
}

bool SettingsFile::set_aside_bad_file() {
  const std::u16string aside = path_ + std::u16string(bad_suffix);
  if (!os::FileInfo(path_).exists()) return true;
  if (!platform::fs::rename_file(os::native_path(path_), os::native_path(aside))) {
    liba::log() << u"settings: " << path_ << u" cannot be kept as " << aside << u"; it is not replaced\n";
    return false;
  }
  return true;
}

bool SettingsFile::save(const Settings& settings) {
  if (bad_file_) {
    // bad_file_ stays set when the rename fails, so each later save retries the rename and writes
    // nothing until it succeeds.
    if (!set_aside_bad_file()) return false;
    bad_file_ = false;
  }
  // The folders are the user's own, as the base directory scheme asks.
  platform::fs::make_directories(os::native_path(folder_), 0700);

  const os::XmlNode document = os::create_document();
  write(os::append_element(document, u"Settings"), settings);
  return os::save_document(document, path_);
}

std::u16string first_start_folder() {
  const std::string music = platform::sys::user_dir("MUSIC", "Music");
  // Only an absolute path is taken. An empty or relative answer, or one that is not a directory,
  // falls back to the root.
  if (!music.empty() && music.front() == '/') {
    std::u16string folder = os::from_native_path(music);
    if (os::FileInfo(folder).is_directory()) return folder;
  }
  return u"/";
}

}  // namespace player
