#pragma once
// Settings.xml: where it lives, how it is read and how it is written.
//
// It lives in the user's configuration folder, $XDG_CONFIG_HOME/Tarvik (default
// ~/.config/Tarvik), beside registry.conf, because an installed program folder cannot be
// written. It is always written whole, through a temporary file renamed over the old one,
// so a crash during a save leaves the old file or the new one, never a part.
//
// The file is the user's: a Settings.xml that exists but cannot be read as settings (not
// XML, truncated, too large, another document) yields the defaults and is kept aside as
// Settings.xml.bad before the next save replaces it. Values that do not parse, or lie
// outside what they can mean, keep their defaults.
//
// Layout: <Settings> holding, in this order, <General Language>, <Filelist CurrentFolder
// SelectedPath>, <Sound Volume EqualizerOn>, <Playback ScreenOff Random Repeat> and
// <Bookmarks> with one <Bookmark Path Pos> per bookmark, oldest update first. A path that
// holds bytes which are not UTF-8 also gets its exact form (path_attribute.h).
//
// Use: the main form keeps one Settings and one SettingsFile for the run. It loads once
// after it is built; before each save it puts the browser's folder and selected row and
// the volume bar's value into the Settings, since those live in the controls meanwhile.
//
// Threads: the user-interface thread only.
#include <string>
#include <string_view>

#include "player/settings.h"

namespace player {

class SettingsFile {
 public:
  // The files of the folder `folder` (made, mode 0700, at the first save when missing).
  explicit SettingsFile(std::u16string folder);
  // The user's configuration folder of the program: the folder of registry.conf.
  static std::u16string default_folder();

  const std::u16string& folder() const { return folder_; }
  // folder()/Settings.xml
  const std::u16string& path() const { return path_; }

  // The language path, folders and volume go back to their defaults first, while the
  // other settings keep what they hold (the values the form was built with); then every
  // value the file holds replaces its default. When the file names no folder, the
  // folder is first_start_folder().
  void load(Settings& settings);
  // Writes the whole file anew. False, with the old file as it was, when it cannot be
  // written (the caller may ignore it).
  bool save(const Settings& settings);

 private:
  // Moves a file that load could not read out of the way of the save; false when it
  // cannot, so that it is never overwritten.
  bool set_aside_bad_file();

  std::u16string folder_;
  std::u16string path_;
  bool bad_file_ = false;
};

// The folder the browser opens at the first start: the user's music folder
// ($XDG_MUSIC_DIR, else ~/Music) when it exists, else the root "/".
std::u16string first_start_folder();

}  // namespace player
