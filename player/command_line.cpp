/*
 * Parses the argument list into one action and at most one path, resolves the path lexically
 * against the working folder, and holds the help and version texts. The loop stops at the first
 * error and returns through fail, which also clears any path already taken; after the loop, help
 * or version drops the path.
 */
#include "player/command_line.h"

#include "player/version.h"

namespace player {

CommandLine parse_command_line(const std::vector<std::string>& arguments, std::string_view working_folder) {
  CommandLine result;
  // fail returns the result by value, so each error case can return it directly.
  auto fail = [&](std::string text) {
    result.action = CommandLine::Action::error;
    result.error = std::move(text);
    result.path.clear();
    return result;
  };
  bool options_end = false;
  bool have_path = false;
  for (const std::string& argument : arguments) {
    // Only the first "--" ends the options; a later "--" is taken as a path.
    if (!options_end && argument == "--") {
      options_end = true;
      continue;
    }
    if (!options_end && (argument == "--help" || argument == "-h")) {
      result.action = CommandLine::Action::help;
      continue;
    }
    if (!options_end && argument == "--version") {
      // --help wins in either order: "--version --help" and "--help --version" both give help.
      if (result.action != CommandLine::Action::help) result.action = CommandLine::Action::version;
      continue;
    }
    // "-" alone is no option, but no file either: nothing is read from stdin.
    if (!options_end && argument.size() > 1 && argument[0] == '-') return fail("unknown option '" + argument + "'");
    if (argument.empty()) return fail("an empty path names no file or folder");
    if (have_path) return fail("one file or folder at a time ('" + argument + "' is one too many)");
    // A relative path without a known working folder is refused rather than resolved against the
    // root.
    if (argument[0] != '/' && working_folder.empty())
      return fail("the folder the program runs in is unknown: name '" + argument + "' from the root ('/')");
    have_path = true;
    // With working folder /data, "music/../books/" becomes /data/books.
    result.path = absolute_path(argument, working_folder);
  }
  // --help and --version answer and end; a path beside them is not opened.
  if (result.action != CommandLine::Action::run) result.path.clear();
  return result;
}

std::string absolute_path(std::string_view path, std::string_view working_folder) {
  std::string joined;
  // An empty path also gets the working folder put before it, so it resolves to the working folder
  // itself.
  if (path.empty() || path[0] != '/') {
    joined = working_folder;
    joined += '/';
  }
  joined += path;

  // The steps are views into joined, which outlives them until the result is built.
  std::vector<std::string_view> steps;
  std::string_view rest = joined;
  while (!rest.empty()) {
    const std::size_t slash = rest.find('/');
    const std::string_view step = rest.substr(0, slash);
    // With no '/' left, the whole rest was the last step, and the loop ends.
    rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
    if (step.empty() || step == ".") continue;
    if (step == "..") {
      // A ".." at the root is dropped: "/../a" gives "/a".
      if (!steps.empty()) steps.pop_back();
      continue;
    }
    steps.push_back(step);
  }
  // When every step cancels out, as in "/a/..", the result is the root.
  if (steps.empty()) return "/";
  std::string result;
  for (std::string_view step : steps) {
    result += '/';
    result += step;
  }
  return result;
}

std::string usage_text() {
  return "usage: tunewell [FILE | FOLDER]\n"
         "       tunewell --help | --version\n"
         "\n"
         "Tunewell plays MP3, WAV (PCM, Microsoft ADPCM, GSM 06.10), Ogg Vorbis and Musepack\n"
         "files. A FOLDER opens in the browser and plays; a FILE plays in its folder. Only one\n"
         "copy runs: started again, Tunewell hands the path to the copy that runs, which plays\n"
         "it and comes to the front (without a path it only comes to the front).\n"
         "\n"
         "Keys:\n"
         "  Up, Down, Home, End      move in the file list (Left, Right: a page)\n"
         "  Return                   open a folder; on a file, the play menu\n"
         "  Escape                   the folder above\n"
         "  F1                       the left soft key: Play, Pause or Resume\n"
         "  F2                       the right soft key: the menu (Exit ends the program)\n"
         "  Tab                      the next part of the form: the list, or a part of the\n"
         "                           play panel, where Left and Right go to the previous or\n"
         "                           next file, move the position or change the volume\n"
         "  the Menu key             the selected row's menu\n"
         "The left mouse button is the stylus; a right click is a tap-and-hold; the wheel\n"
         "scrolls.\n"
         "\n"
         "Files:\n"
         "  ~/.config/Tarvik/Settings.xml     folder, selection, volume, equalizer, bookmarks\n"
         "  ~/.config/Tarvik/registry.conf    Log=1 turns the diagnostic log on, Screen=WxH\n"
         "                                    and Device=pocketpc|smartphone the screen\n"
         "  tunewell.txt beside the program, or ~/.local/state/Tarvik/tunewell.txt when\n"
         "                                    that folder cannot be written: the log\n"
         "($XDG_CONFIG_HOME and $XDG_STATE_HOME replace ~/.config and ~/.local/state.)\n"
         "\n"
         "Environment: TUNEWELL_AUDIO=sdl|null|wav:PATH chooses the sound output;\n"
         "TUNEWELL_SCREEN, TUNEWELL_DEVICE, TUNEWELL_FULLSCREEN=1 and TUNEWELL_LOG=1\n"
         "override registry.conf.\n";
}

// The version macro must expand to a string literal, because it is joined to the neighbouring
// literals.
std::string version_text() { return "tunewell " TUNEWELL_VERSION "\n"; }

}  // namespace player
