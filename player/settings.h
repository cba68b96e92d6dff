#pragma once
// The player's state that outlives a run: the language file, the browser's folder and
// row, the volume, the equalizer switch, the screen-off choice, random and repeat, and the
// audiobook bookmarks. SettingsFile reads and writes it as Settings.xml.
//
// Threads: the user-interface thread only.
#include <cstdint>
#include <string>
#include <string_view>

#include "player/bookmarks.h"

namespace player {

inline constexpr std::u16string_view default_language_path = u"%app_path%/English.lng";

struct Settings {
  std::u16string language_path{default_language_path};
  // The folder the file browser shows, and the path of its selected row.
  std::u16string current_folder;
  std::u16string selected_path;
  // The volume bar's value, 0.0 to 1.0.
  double volume = 1.0;
  bool equalizer_on = false;
  // 0 never, 1 after 10 s, 2 after 30 s, 3 after 60 s, 4 after 120 s. Any other number
  // is kept as it is and works as never.
  std::int32_t screen_off = 0;
  // The playlist's flags.
  bool random = true;
  bool repeat = true;
  Bookmarks bookmarks;
};

}  // namespace player
