// The program's command line: the path argument made absolute and tidied as the running
// copy and the settings get it, and the options and mistakes a user makes.
#include "player/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace command_line_test {

using player::CommandLine;
using Action = CommandLine::Action;

TEST(CommandLine, APathIsMadeAbsoluteAndTidiedLexically) {
  struct Case {
    const char* path;
    const char* expected;
  };
  const Case cases[] = {
      {"song.mp3", "/home/u/Music/song.mp3"},
      {"./Albums/", "/home/u/Music/Albums"},
      {".", "/home/u/Music"},
      {"..", "/home/u"},
      {"../Books//Dune/./ch1.mp3", "/home/u/Books/Dune/ch1.mp3"},
      {"../../../../..", "/"},
      {"/media/card", "/media/card"},
      {"/media/card/", "/media/card"},
      {"//media///card/..", "/media"},
      {"/", "/"},
      {"...", "/home/u/Music/..."},                  // a name, not a step up
      {"back\\slash.mp3", "/home/u/Music/back\\slash.mp3"},  // a '\' is part of a Linux name
      {"caf\xE9.mp3", "/home/u/Music/caf\xE9.mp3"},  // bytes that are not UTF-8 stay as they are
      {"-", "/home/u/Music/-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const CommandLine line = player::parse_command_line({c.path}, "/home/u/Music");
    EXPECT_EQ(line.action, Action::run);
    EXPECT_EQ(line.path, c.expected);
  }
  // Without a known working folder only a path from the root can be taken.
  EXPECT_EQ(player::parse_command_line({"/a/b"}, "").path, "/a/b");
  const CommandLine lost = player::parse_command_line({"b"}, "");
  EXPECT_EQ(lost.action, Action::error);
  EXPECT_NE(lost.error.find("from the root"), std::string::npos) << lost.error;
  // A working folder given with a '/' at its end, or as the root.
  EXPECT_EQ(player::absolute_path("a", "/home/u/"), "/home/u/a");
  EXPECT_EQ(player::absolute_path("a", "/"), "/a");
}

TEST(CommandLine, OptionsAndMistakes) {
  struct Case {
    std::vector<std::string> arguments;
    Action action;
    const char* path;           // expected path
    const char* error_part;     // a part of the error text, for Action::error
  };
  const Case cases[] = {
      {{}, Action::run, "", nullptr},
      {{"--help"}, Action::help, "", nullptr},
      {{"-h"}, Action::help, "", nullptr},
      {{"--version"}, Action::version, "", nullptr},
      {{"--version", "--help"}, Action::help, "", nullptr},
      {{"x.mp3", "--help"}, Action::help, "", nullptr},  // answers, opens nothing
      {{"--", "--help"}, Action::run, "/w/--help", nullptr},  // a file of that name
      {{"--", "-x.mp3"}, Action::run, "/w/-x.mp3", nullptr},
      {{"--play"}, Action::error, "", "unknown option '--play'"},
      {{"-x"}, Action::error, "", "unknown option '-x'"},
      {{"a.mp3", "b.mp3"}, Action::error, "", "'b.mp3' is one too many"},
      {{""}, Action::error, "", "empty path"},
      {{"--play", "--help"}, Action::error, "", "unknown option"},  // a mistake is never passed over
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.arguments) shown += "[" + a + "]";
    SCOPED_TRACE(shown);
    const CommandLine line = player::parse_command_line(c.arguments, "/w");
    EXPECT_EQ(line.action, c.action);
    EXPECT_EQ(line.path, c.path);
    if (c.error_part) {
      EXPECT_NE(line.error.find(c.error_part), std::string::npos) << line.error;
    }
  }
}

TEST(CommandLine, HelpNamesTheUsageTheKeysAndWhereThingsAreKept) {
  const std::string help = player::usage_text();
  EXPECT_EQ(help.rfind("usage: tunewell [FILE | FOLDER]\n", 0), 0u);
  for (const char* part : {"--help", "--version", "Keys:", "F1", "F2", "Escape", "Settings.xml", "~/.config/Tarvik",
                           "registry.conf", "Log=1", "~/.local/state/Tarvik", "TUNEWELL_AUDIO"})
    EXPECT_NE(help.find(part), std::string::npos) << part;
  EXPECT_EQ(player::version_text(), "tunewell 1.00\n");
}

}  // namespace
