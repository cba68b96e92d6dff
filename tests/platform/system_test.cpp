#include "platform/system/system.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>

#include "tests/support/test_support.h"

// Sockets and locks go only into a folder closed to other users; anything else named by
// XDG_RUNTIME_DIR is passed over for the private fallback.
TEST(System, RuntimeDirIsUsedOnlyWhenPrivate) {
  test::TempDir dir;
  const std::string link = dir.file("link");
  std::filesystem::create_directory_symlink(dir.path(), link);
  struct Case {
    const char* what;
    std::string path;
    mode_t mode;
    bool accepted;
  };
  const Case cases[] = {
      {"mode 0700", dir.path(), 0700, true},
      {"open to the group", dir.path(), 0750, false},
      {"open to all", dir.path(), 0755, false},
      {"a symbolic link to a private folder", link, 0700, false},
      {"relative", "tmp", 0700, false},
      {"missing", dir.file("missing"), 0700, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ::chmod(dir.path().c_str(), c.mode);
    test::ScopedEnv env("XDG_RUNTIME_DIR", c.path);
    const std::string got = platform::sys::runtime_dir();
    if (c.accepted) {
      EXPECT_EQ(got, c.path);
    } else {
      EXPECT_NE(got, c.path);
      // The fallback is private to us as well.
      struct stat st;
      ASSERT_EQ(::lstat(got.c_str(), &st), 0);
      EXPECT_EQ(st.st_uid, ::geteuid());
      EXPECT_EQ(st.st_mode & 0777, 0700u);
    }
  }
}

// The user's folders come from the environment, then from user-dirs.dirs, then fall back
// under the home folder. The file is read only when it is a regular file: a FIFO in its
// place (the file is read before main runs) never holds up the start.
TEST(System, UserDirsFollowTheXdgScheme) {
  test::TempDir dir;
  test::ScopedEnv home("HOME", dir.path());
  test::ScopedEnv config("XDG_CONFIG_HOME", dir.file("config"));
  test::ScopedEnv documents("XDG_DOCUMENTS_DIR", std::nullopt);
  std::filesystem::create_directory(dir.file("config"));
  const std::string file = dir.file("config/user-dirs.dirs");
  struct Case {
    const char* what;
    const char* content;  // nullptr: a FIFO in the file's place
    std::string expected;
  };
  const Case cases[] = {
      {"a line of its own", "# comment\nXDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n", dir.path() + "/Docs"},
      {"an absolute path", "XDG_DOCUMENTS_DIR=\"/srv/docs\"\n", "/srv/docs"},
      {"a relative path is refused", "XDG_DOCUMENTS_DIR=\"docs\"\n", dir.path() + "/Documents"},
      {"no line", "XDG_MUSIC_DIR=\"$HOME/Music\"\n", dir.path() + "/Documents"},
      {"a FIFO", nullptr, dir.path() + "/Documents"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(file);
    if (c.content)
      test::write_file(file, c.content);
    else
      ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    auto answer = std::async(std::launch::async, [] { return platform::sys::user_dir("DOCUMENTS", "Documents"); });
    if (answer.wait_for(std::chrono::seconds(1)) != std::future_status::ready) {
      ADD_FAILURE() << "the read waits for a writer";
      int fd = ::open(file.c_str(), O_WRONLY | O_NONBLOCK);  // ends the wait
      ::close(fd);
    }
    EXPECT_EQ(answer.get(), c.expected);
  }
  test::ScopedEnv set("XDG_DOCUMENTS_DIR", "/from/env");
  EXPECT_EQ(platform::sys::user_dir("DOCUMENTS", "Documents"), "/from/env");
}
