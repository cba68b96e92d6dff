// Settings.xml on hostile input, through the program's own start and stop: load the file,
// save the settings, load them again. The load gives usable settings (a folder to show, a
// volume in the bar's range, at most Bookmarks::max_count bookmarks); a file that load
// could not read is kept, byte for byte, as Settings.xml.bad by the save; and what was
// saved loads back as it was (the volume to the six places the file holds), and saves
// again to the same bytes.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "foundation/paths.h"
#include "fuzz/input_file.h"
#include "player/settings.h"
#include "player/settings_file.h"

namespace {

using fuzz::scratch;
using fuzz::check;
using fuzz::contents;

bool same_except_volume(const player::Settings& a, const player::Settings& b) {
  return a.language_path == b.language_path && a.current_folder == b.current_folder &&
         a.selected_path == b.selected_path && a.equalizer_on == b.equalizer_on && a.screen_off == b.screen_off &&
         a.random == b.random && a.repeat == b.repeat && a.bookmarks.entries() == b.bookmarks.entries();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The music folder (the first start's folder) and the log switch's registry stay in
  // the scratch folder, away from the user's files.
  setenv("XDG_CONFIG_HOME", scratch().path().c_str(), 1);
  setenv("XDG_MUSIC_DIR", scratch().path().c_str(), 1);
  unsetenv("TUNEWELL_LOG");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path folder = scratch().path() / "settings";
  std::filesystem::create_directories(folder);
  const std::filesystem::path file = folder / "Settings.xml";
  const std::filesystem::path bad = folder / "Settings.xml.bad";
  std::filesystem::remove(bad);
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  const std::string input(reinterpret_cast<const char*>(data), size);

  player::SettingsFile settings_file(os::from_native_path(folder.string()));
  player::Settings first;
  settings_file.load(first);
  check(!first.current_folder.empty(), "a folder to show");
  check(first.volume >= 0.0 && first.volume <= 1.0, "a volume in range");
  check(first.bookmarks.entries().size() <= player::Bookmarks::max_count, "bookmarks capped");

  check(settings_file.save(first), "the settings save");
  const bool set_aside = std::filesystem::exists(bad);
  if (set_aside) check(contents(bad) == input, "an unreadable file is kept whole");
  const std::string saved = contents(file);

  player::SettingsFile again(os::from_native_path(folder.string()));
  player::Settings second;
  second.random = !first.random;  // the file must say what they were
  second.repeat = !first.repeat;
  second.equalizer_on = !first.equalizer_on;
  second.screen_off = first.screen_off == 0 ? 1 : 0;
  again.load(second);
  if (!same_except_volume(first, second)) {
    std::fprintf(stderr, "saved:\n%s\n", saved.c_str());
    for (const auto* s : {&first, &second}) {
      std::fprintf(stderr, "bookmarks:");
      for (const auto& b : s->bookmarks.entries()) {
        for (char16_t c : b.path) std::fprintf(stderr, " %04x", static_cast<unsigned>(c));
        std::fprintf(stderr, " @%d |", b.position);
      }
      std::fprintf(stderr, "\n");
    }
  }
  check(same_except_volume(first, second), "saved settings load back");
  check(std::fabs(first.volume - second.volume) <= 0.5e-6, "the volume loads back");
  check(again.save(second), "the settings save again");
  check(contents(file) == saved, "saving what was loaded writes the same");
  check(!std::filesystem::exists(bad) || set_aside, "a readable file is not set aside");
  std::filesystem::remove(bad);
  std::filesystem::remove(file);
  return 0;
}
