#include "platform/system/system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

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
