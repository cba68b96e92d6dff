#pragma once
// The program's command line: `tunewell [FILE | FOLDER]`, `--help`, `--version`.
//
// A path argument is made absolute against the folder the program was started in and
// tidied (no "." or ".." steps, no doubled or trailing '/'), lexically, as the shell
// shows the working folder: the copy that already runs, and the settings, get the path
// as the user named it, wherever the second copy was started.
//
// Paths stay native: the bytes the system gave, never decoded here.
//
// Threads: any.
#include <string>
#include <string_view>
#include <vector>

namespace player {

struct CommandLine {
  enum class Action {
    run,      // start (or hand `path` to the copy that runs); `path` may be empty
    help,     // print usage_text() to stdout, exit 0
    version,  // print version_text() to stdout, exit 0
    error,    // print `error` and a hint to stderr, exit 2
  };
  Action action = Action::run;
  std::string path;   // absolute, tidied; empty without a path argument
  std::string error;  // one line, without "tunewell: " before it
};

// `arguments` without the program's name; `working_folder` is the absolute folder
// relative paths are taken from, empty when it cannot be known (a relative path is then
// an error).
CommandLine parse_command_line(const std::vector<std::string>& arguments, std::string_view working_folder);

// `path` when it starts with '/', else working_folder + '/' + path; then "." steps and
// empty steps dropped, each ".." taking the step before it away (never above the root),
// and no '/' at the end (the root stays "/").
std::string absolute_path(std::string_view path, std::string_view working_folder);

// What --help prints: the usage line, what the argument does, the keys, and where the
// settings and the log are kept.
std::string usage_text();
std::string version_text();

}  // namespace player
