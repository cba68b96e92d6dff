// CTest gives every suite a home of its own under the build tree, with its own XDG folders
// (cmake/TunewellLibrary.cmake), so no test reads the developer's registry.conf (their Log
// and Flicker values) or writes into their home. A suite started by hand runs with its
// caller's home; this test then has nothing to check.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

std::string parent_command() {
  std::ifstream in("/proc/" + std::to_string(::getppid()) + "/comm");
  std::string name;
  std::getline(in, name);
  return name;
}

}  // namespace

TEST(TestEnvironment, EverySuiteHasAHomeOfItsOwn) {
  if (parent_command() != "ctest") GTEST_SKIP() << "not started by ctest";
  const std::string tree = std::string(TUNEWELL_BINARY_DIR) + "/test-home/";
  for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                           "XDG_RUNTIME_DIR"}) {
    SCOPED_TRACE(name);
    const char* value = std::getenv(name);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(std::string(value).rfind(tree, 0), 0u) << value;
    struct stat st {};
    EXPECT_EQ(::stat(value, &st), 0) << value;
    EXPECT_TRUE(S_ISDIR(st.st_mode));
  }
  struct stat runtime {};
  ASSERT_EQ(::stat(std::getenv("XDG_RUNTIME_DIR"), &runtime), 0);
  EXPECT_EQ(runtime.st_mode & 0777, 0700u);
  EXPECT_EQ(runtime.st_uid, ::geteuid());
}
