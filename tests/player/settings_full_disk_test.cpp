// Settings.xml when the disk is full: a save that cannot be written whole fails, says so,
// and leaves the old file whole; the next save once there is room succeeds. Two ways of
// running out: a file-size limit (RLIMIT_FSIZE, with SIGXFSZ ignored so that the write
// fails instead of killing the process) and a small tmpfs, mounted in a mount namespace
// of a child process where the system allows it.
#include <gtest/gtest.h>

#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/text.h"
#include "player/settings_file.h"
#include "tests/support/test_support.h"

namespace settings_full_disk_test {

using player::Settings;
using player::SettingsFile;

Settings with_bookmarks(int count) {
  Settings s;
  s.current_folder = u"/home/user/Audiobooks";
  std::vector<player::Bookmark> entries;
  for (int i = 1; i <= count; ++i)
    entries.push_back({u"/home/user/Audiobooks/Part " + liba::utf8_to_utf16(std::to_string(i)) + u".mp3", i});
  s.bookmarks.assign(std::move(entries));
  return s;
}

std::size_t names_in(const std::string& folder) {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++n;
  return n;
}

// Runs `body` in a child process and returns its exit status (-1 when it did not exit).
template <class Body>
int in_child(Body body) {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(body());
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

class SettingsFullDisk : public ::testing::Test {
 protected:
  test::TempDir home;
  test::ScopedEnv home_env{"HOME", home.path()};
  test::ScopedEnv music_env{"XDG_MUSIC_DIR", home.file("no-music")};
  test::ScopedEnv log_env{"TUNEWELL_LOG", std::nullopt};
};

TEST_F(SettingsFullDisk, ASaveOverTheFileSizeLimitFailsAndKeepsTheOldFile) {
  test::TempDir config;
  SettingsFile file(config.wide());
  const Settings old_settings = with_bookmarks(2), new_settings = with_bookmarks(200);
  ASSERT_TRUE(file.save(new_settings));
  const std::string new_bytes = test::read_file(config.file("Settings.xml"));
  ASSERT_TRUE(file.save(old_settings));
  const std::string old_bytes = test::read_file(config.file("Settings.xml"));

  // Limits from nothing at all to one byte short of the new file.
  for (const rlim_t limit : {rlim_t{0}, rlim_t{1}, rlim_t{old_bytes.size()}, rlim_t{new_bytes.size() - 1}}) {
    SCOPED_TRACE(limit);
    const int saved = in_child([&] {
      ::signal(SIGXFSZ, SIG_IGN);
      const rlimit cap{limit, limit};
      if (::setrlimit(RLIMIT_FSIZE, &cap) != 0) return 2;
      return SettingsFile(config.wide()).save(new_settings) ? 1 : 0;
    });
    EXPECT_EQ(saved, 0) << "1: the save claimed success";
    EXPECT_EQ(test::read_file(config.file("Settings.xml")), old_bytes);
    EXPECT_EQ(names_in(config.path()), 1u) << "the temporary file stays";
  }
  // With the limit gone the same save goes through.
  ASSERT_TRUE(file.save(new_settings));
  EXPECT_EQ(test::read_file(config.file("Settings.xml")), new_bytes);
}

// Child exit codes: 0 all held, 77 no tmpfs here, others the step that went wrong.
TEST_F(SettingsFullDisk, ASaveOnAFullFileSystemFailsAndTheNextOneWithRoomSucceeds) {
  test::TempDir mount_point;
  const std::string settings = mount_point.file("Settings.xml");
  const int result = in_child([&]() -> int {
    // A mount namespace of the child's own: the tmpfs goes with it, whatever happens.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", mount_point.path().c_str(), "tmpfs", 0, "size=256k") != 0)
      return 77;
    SettingsFile file(mount_point.wide());
    if (!file.save(with_bookmarks(2))) return 10;
    const std::string old_bytes = test::read_file(settings);
    // Fill the file system to the last byte.
    const std::string filler_path = mount_point.file("filler");
    std::FILE* filler = std::fopen(filler_path.c_str(), "wb");
    if (!filler) return 11;
    std::setvbuf(filler, nullptr, _IONBF, 0);
    const std::string block(4096, 'x');
    while (std::fwrite(block.data(), 1, block.size(), filler) == block.size()) {
    }
    while (std::fwrite("x", 1, 1, filler) == 1) {
    }
    std::fclose(filler);
    if (file.save(with_bookmarks(200))) return 12;  // claimed success
    if (test::read_file(settings) != old_bytes) return 13;
    if (names_in(mount_point.path()) != 2) return 14;  // a temporary file stayed
    // Room again: the next save succeeds.
    std::filesystem::remove(filler_path);
    if (!file.save(with_bookmarks(200))) return 15;
    Settings loaded;
    SettingsFile(mount_point.wide()).load(loaded);
    if (loaded.bookmarks.entries().size() != 200) return 16;
    return 0;
  });
  if (result == 77) GTEST_SKIP() << "no tmpfs can be mounted here";
  EXPECT_EQ(result, 0);
}

}  // namespace settings_full_disk_test
