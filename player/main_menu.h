#pragma once
// The main form's menu ("Menu"), built anew each time it opens from the state of the
// moment: "Stop" while a file is loaded or "RefreshList" while idle; "Random", "Repeat"
// and "Equalizer" checked by their flags; the "ScreenOff" submenu (not on a Smartphone)
// with the choice checked; the "Language" submenu of the language files found, the one
// in use checked; "Help", "About", "Exit". A separator follows "Stop" or "RefreshList",
// "Equalizer", and whichever entry is last before "Help". Captions are the language's
// texts of the "Menu_..." keys, each key itself when the language has none.
//
// Threads: main thread only.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "skinner/controls/menu_entry.h"

namespace skinner {
class Properties;
}

namespace player {

// The prefix of a language entry's id; the rest is the file's path.
inline constexpr std::u16string_view language_command = u"Language_";

struct MainMenuState {
  bool playing = false;
  bool random = false;
  bool repeat = false;
  bool equalizer_on = false;
  std::int32_t screen_off = 0;
  bool smartphone = false;
  // Where the language files lie ("%app_path%" in the program) and their names.
  std::u16string language_folder;
  std::vector<std::u16string> language_names;
  // The language file in use.
  std::u16string language_path;
};

std::vector<skinner::MenuEntry> main_menu_entries(const MainMenuState& state, const skinner::Properties& properties);

// The screen-off choice of a "ScreenOff_..." command: 0 to 4; -1 for any other text.
std::int32_t screen_off_choice(std::u16string_view command);

}  // namespace player
