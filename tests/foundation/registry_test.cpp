#include "foundation/registry.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <chrono>
#include <filesystem>
#include <future>
#include <string>

#include "foundation/text.h"
#include "tests/support/test_support.h"

using os::program_registry_key;
using os::read_registry_dword;

namespace {

// A private configuration folder, no overriding environment.
struct Config {
  Config() { std::filesystem::create_directories(dir.path() + "/Tarvik"); }
  test::TempDir dir;
  test::ScopedEnv xdg{"XDG_CONFIG_HOME", dir.path()};
  test::ScopedEnv log{"TUNEWELL_LOG", std::nullopt};
  test::ScopedEnv flicker{"TUNEWELL_FLICKER", std::nullopt};
  std::string file() const { return dir.path() + "/Tarvik/registry.conf"; }
};

}  // namespace

TEST(Registry, AMissingValueLeavesTheVariableAndCreatesTheKey) {
  Config config;
  std::filesystem::remove(config.dir.path() + "/Tarvik");
  EXPECT_EQ(os::registry_file_path(program_registry_key), config.file());
  std::uint32_t value = 77;
  EXPECT_TRUE(read_registry_dword(program_registry_key, u"Log", value));
  EXPECT_EQ(value, 77u);
  ASSERT_TRUE(test::file_exists(config.file()));
  // The new file only explains itself: it sets nothing.
  EXPECT_TRUE(read_registry_dword(program_registry_key, u"Flicker", value));
  EXPECT_EQ(value, 77u);
}

TEST(Registry, ReadsNumbersAndIgnoresJunk) {
  Config config;
  struct Case {
    std::string file;
    std::uint32_t expected;  // 77: left unchanged
  };
  const Case cases[] = {
      {"Log=1\n", 1},
      {"Log = 0x1F\n", 31},
      {"  Log=0XfFfFfFfF  \r\n", 0xFFFFFFFF},
      {"junk\n=3\nLog\n[section]\nLog=5\n", 5},
      {"# Log=9\n; Log=9\n", 77},
      {"Log=abc\n", 77},
      {"Log=12abc\n", 77},
      {"Log=-1\n", 77},
      {"Log=+1\n", 77},
      {"Log=4294967296\n", 77},
      {"Log=0x\n", 77},
      {"Log=\n", 77},
      {"LogX=2\nFlicker=3\n", 77},
      {"log=1\n", 1},  // names ignore case, as the registry's value names do
      {"LOG = 2\n", 2},
      {"Log=1 # on\n", 1},  // a comment may follow the value
      {"Log=1\t; on\n", 1},
      {"Log=1#on\n", 77},  // but only after a blank
      {"\xEF\xBB\xBFLog=1\n", 1},  // a UTF-8 byte-order mark
      {"\xEF\xBB\xBF# Tunewell\r\nLog=3\r\n", 3},
      {std::string(100'000, '#') + "\nLog=1\n", 77},  // beyond what is read of a file
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.substr(0, 40));
    test::write_file(config.file(), c.file);
    std::uint32_t value = 77;
    EXPECT_TRUE(read_registry_dword(program_registry_key, u"Log", value));
    EXPECT_EQ(value, c.expected);
  }
}

// The new file explains its values with examples; uncommenting one makes it count, and
// the folders made for it are private to the user.
TEST(Registry, TheNewFilesExamplesWorkWhenUncommented) {
  test::TempDir home;
  test::ScopedEnv xdg("XDG_CONFIG_HOME", home.file("made/config"));
  test::ScopedEnv log("TUNEWELL_LOG", std::nullopt);
  test::ScopedEnv flicker("TUNEWELL_FLICKER", std::nullopt);
  const std::string file = home.file("made/config/Tarvik/registry.conf");
  std::uint32_t value = 77;
  ASSERT_TRUE(read_registry_dword(program_registry_key, u"Log", value));
  for (const char* folder : {"made", "made/config", "made/config/Tarvik"}) {
    struct stat st {};
    ASSERT_EQ(::stat(home.file(folder).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << folder;
  }
  const std::string text = test::read_file(file);
  for (const char* name : {"Log", "Flicker"}) {
    SCOPED_TRACE(name);
    const std::string example = std::string("# ") + name + "=1";
    const std::size_t at = text.find(example);
    ASSERT_NE(at, std::string::npos) << text;
    test::write_file(file, text.substr(0, at) + text.substr(at + 2));
    value = 77;
    EXPECT_TRUE(read_registry_dword(program_registry_key, liba::utf8_to_utf16(name), value));
    EXPECT_EQ(value, 1u);
  }
}

// A line that says nothing the reader understands is reported on stderr, once, with its
// file and line number; good lines and comments are not.
TEST(Registry, LinesThatDoNotParseAreReportedOnce) {
  Config config;
  test::write_file(config.file(), "# comment\nLog=1\n\njunk line\nFlicker=abc\n[section]\n");
  std::uint32_t value = 77;
  ::testing::internal::CaptureStderr();
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(read_registry_dword(program_registry_key, u"Log", value));
    EXPECT_TRUE(read_registry_dword(program_registry_key, u"Flicker", value));
  }
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(value, 1u);
  auto count = [&](const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = said.find(what); at != std::string::npos; at = said.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count(config.file() + ":4: "), 1u) << said;  // junk line
  EXPECT_EQ(count(config.file() + ":5: "), 1u) << said;  // not a number
  EXPECT_EQ(count(config.file() + ":6: "), 1u) << said;  // [section]
  EXPECT_EQ(count(config.file()), 3u) << said;
}

TEST(Registry, TheEnvironmentOverridesTheFile) {
  Config config;
  test::write_file(config.file(), "Log=1\nFlicker=1\n");
  std::uint32_t value = 77;
  {
    test::ScopedEnv env("TUNEWELL_LOG", "0");
    EXPECT_TRUE(read_registry_dword(program_registry_key, u"Log", value));
    EXPECT_EQ(value, 0u);
    EXPECT_TRUE(read_registry_dword(program_registry_key, u"Flicker", value));
    EXPECT_EQ(value, 1u);  // only the named value is overridden
  }
  // An override that is empty or not a number overrides nothing: the file's value holds.
  for (const char* unusable : {"", "  ", "on", "-1"}) {
    SCOPED_TRACE(unusable);
    test::ScopedEnv env("TUNEWELL_LOG", unusable);
    value = 77;
    EXPECT_TRUE(read_registry_dword(program_registry_key, u"Log", value));
    EXPECT_EQ(value, 1u);
  }
  {
    test::ScopedEnv env("TUNEWELL_FLICKER", "");
    EXPECT_EQ(os::read_registry_string(program_registry_key, u"Flicker"), u"1");
  }
  // The environment speaks even where the key cannot be made.
  test::ScopedEnv unusable("XDG_CONFIG_HOME", config.dir.path() + "/Tarvik/registry.conf");
  value = 77;
  EXPECT_FALSE(read_registry_dword(program_registry_key, u"Log", value));
  EXPECT_EQ(value, 77u);
  test::ScopedEnv env("TUNEWELL_LOG", "0x10");
  EXPECT_TRUE(read_registry_dword(program_registry_key, u"Log", value));
  EXPECT_EQ(value, 16u);
}

// The log switch is read at every log line: a change on disk shows at the next read,
// even a rewrite of the same length straight after the previous read.
TEST(Registry, AChangeOnDiskIsSeenByTheNextRead) {
  Config config;
  // Many rewrites within one tick of the file system's clock: size, inode and times stay.
  for (std::uint32_t i = 0; i < 200; ++i) {
    test::write_file(config.file(), "Log=" + std::to_string(i % 2) + "\n");
    std::uint32_t value = 77;
    EXPECT_TRUE(read_registry_dword(program_registry_key, u"Log", value));
    ASSERT_EQ(value, i % 2) << "rewrite " << i;
  }
  std::remove(config.file().c_str());
  std::uint32_t value = 77;
  EXPECT_TRUE(read_registry_dword(program_registry_key, u"Log", value));  // made again, empty
  EXPECT_EQ(value, 77u);
}

TEST(Registry, KeyPathsOutsideTheirRootOpenNothing) {
  Config config;
  test::write_file(config.dir.file("registry.conf"), "Log=1\n");  // what ".." would reach
  for (std::u16string key : {u"HKEY_CURRENT_USER\\Software\\..", u"HKEY_CURRENT_USER\\Software\\..\\..\\x",
                             u"HKEY_CURRENT_USER\\a\\.\\b", u"HKEY_CURRENT_USER\\a\\\\b", u"HKEY_CURRENT_USER\\a/b",
                             u"HKEY_CURRENT_USER\\", u"HKEY_CURRENT_USER", u"HKEY_CURRENT_USERS\\a",
                             u"HKEY_NOWHERE\\Software\\Tarvik", u"Software\\Tarvik", u""}) {
    SCOPED_TRACE(liba::utf16_to_utf8(key));
    std::uint32_t value = 77;
    EXPECT_FALSE(read_registry_dword(key, u"Log", value));
    EXPECT_EQ(value, 77u);
    EXPECT_EQ(os::registry_file_path(key), "");
  }
  // The four roots all open.
  for (std::u16string root : {u"HKEY_CLASSES_ROOT", u"HKEY_CURRENT_USER", u"HKEY_LOCAL_MACHINE", u"HKEY_USERS"}) {
    std::uint32_t value = 77;
    EXPECT_TRUE(read_registry_dword(root + u"\\Software\\Tarvik", u"Log", value)) << liba::utf16_to_utf8(root);
  }
}

TEST(Registry, SomethingElseInTheFilesPlaceIsNeitherWaitedForNorFollowed) {
  Config config;
  // A FIFO: read at once as no file, without waiting for a writer.
  ASSERT_EQ(::mkfifo(config.file().c_str(), 0600), 0);
  auto read = std::async(std::launch::async, [] {
    std::uint32_t value = 77;
    read_registry_dword(program_registry_key, u"Log", value);
    return value;
  });
  if (read.wait_for(std::chrono::seconds(2)) != std::future_status::ready) {
    std::FILE* unblock = std::fopen(config.file().c_str(), "w");  // let the waiting read end
    if (unblock) std::fclose(unblock);
    FAIL() << "the read waited on a FIFO";
  }
  EXPECT_EQ(read.get(), 77u);
  std::filesystem::remove(config.file());

  // A dangling link: the file is not made at its target.
  std::filesystem::create_symlink(config.dir.file("elsewhere.conf"), config.file());
  std::uint32_t value = 77;
  read_registry_dword(program_registry_key, u"Log", value);
  EXPECT_EQ(value, 77u);
  EXPECT_FALSE(test::file_exists(config.dir.file("elsewhere.conf")));
}
