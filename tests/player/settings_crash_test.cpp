// Settings.xml under SIGKILL: a child process saves two different complete settings in a
// tight loop through the program's own save code, and is killed at random moments. After
// every kill the file must be one of the two complete files, load as it was saved, and the
// temporary files of interrupted saves must not pile up.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "foundation/text.h"
#include "player/settings_file.h"
#include "tests/support/test_support.h"

namespace settings_crash_test {

using player::Settings;
using player::SettingsFile;

// Two settings that differ in every value and in size: the larger holds many bookmarks.
Settings small_settings() {
  Settings s;
  s.language_path = u"/usr/share/tunewell/Deutsch.lng";
  s.current_folder = u"/home/user/Music";
  s.selected_path = u"/home/user/Music/a.mp3";
  s.volume = 0.25;
  s.equalizer_on = true;
  s.screen_off = 2;
  s.random = false;
  s.repeat = true;
  return s;
}

Settings large_settings() {
  Settings s;
  s.current_folder = u"/home/user/Audiobooks/Long title of a book";
  s.selected_path = s.current_folder + u"/Chapter 07.mp3";
  s.volume = 0.75;
  s.screen_off = 4;
  s.random = true;
  s.repeat = false;
  std::vector<player::Bookmark> entries;
  for (int i = 1; i <= 300; ++i)
    entries.push_back({s.current_folder + u"/Chapter " + liba::utf8_to_utf16(std::to_string(i)) + u".mp3", i * 1000});
  s.bookmarks.assign(std::move(entries));
  return s;
}

bool same_settings(const Settings& a, const Settings& b) {
  return a.language_path == b.language_path && a.current_folder == b.current_folder &&
         a.selected_path == b.selected_path && a.volume == b.volume && a.equalizer_on == b.equalizer_on &&
         a.screen_off == b.screen_off && a.random == b.random && a.repeat == b.repeat &&
         a.bookmarks.entries() == b.bookmarks.entries();
}

// Names in the folder other than the ones given.
std::vector<std::string> other_names(const std::string& folder, const std::vector<std::string>& known) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::string name = entry.path().filename();
    if (std::find(known.begin(), known.end(), name) == known.end()) names.push_back(name);
  }
  return names;
}

// A child that runs `warm_up` once and then `work` forever; the parent learns through a
// pipe that the warm-up is done. A forked child's first writes are slow (its pages are
// copied on first touch, many of them under a sanitizer), so a kill timed from the start
// of the work must not also wait out the child's start.
class LoopingChild {
 public:
  template <class WarmUp, class Work>
  LoopingChild(WarmUp warm_up, Work work) {
    int ends[2];
    if (::pipe(ends) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ends[0]);
      warm_up();
      const char ready = 1;
      [[maybe_unused]] ssize_t n = ::write(ends[1], &ready, 1);
      ::close(ends[1]);
      for (;;) work();
    }
    ::close(ends[1]);
    char ready = 0;
    if (pid_ > 0) [[maybe_unused]] ssize_t n = ::read(ends[0], &ready, 1);
    ::close(ends[0]);
  }
  bool started() const { return pid_ > 0; }
  // True when the child was killed by the signal (it never ends by itself).
  bool kill_after(std::chrono::microseconds delay) {
    std::this_thread::sleep_for(delay);
    ::kill(pid_, SIGKILL);
    int status = 0;
    return ::waitpid(pid_, &status, 0) == pid_ && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  }

 private:
  pid_t pid_ = -1;
};

class SettingsCrash : public ::testing::Test {
 protected:
  std::string settings_path() const { return config.file("Settings.xml"); }
  // The bytes a save of `settings` writes.
  std::string bytes_of(const Settings& settings) {
    EXPECT_TRUE(file.save(settings));
    return test::read_file(settings_path());
  }
  // How long one save of each of the two takes, on average, here.
  std::chrono::microseconds pair_duration(const Settings& a, const Settings& b) {
    const auto start = std::chrono::steady_clock::now();
    constexpr int rounds = 10;
    for (int i = 0; i < rounds; ++i) {
      file.save(a);
      file.save(b);
    }
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start) / rounds;
  }

  test::TempDir home;
  test::ScopedEnv home_env{"HOME", home.path()};
  test::ScopedEnv music_env{"XDG_MUSIC_DIR", home.file("no-music")};
  test::ScopedEnv log_env{"TUNEWELL_LOG", std::nullopt};
  test::TempDir config;
  SettingsFile file{config.wide()};
};

TEST_F(SettingsCrash, KilledDuringSavesLeavesOneWholeFileAndNoPileOfTemporaries) {
  const Settings small = small_settings();
  const Settings large = large_settings();
  const std::string small_bytes = bytes_of(small);
  const std::string large_bytes = bytes_of(large);
  ASSERT_GT(large_bytes.size(), 10 * small_bytes.size());
  const std::chrono::microseconds pair = pair_duration(small, large);
  ASSERT_TRUE(file.save(small));

  std::mt19937 random(17);
  // Kills from the start of the first save to well past the end of the second, so every
  // stage of a save (making the temporary file, writing, flushing, renaming) is hit.
  std::uniform_int_distribution<std::int64_t> delay(0, 2 * pair.count() + 200);
  int seen_small = 0, seen_large = 0, seen_leftover = 0;
  constexpr int kills = 300;
  for (int k = 0; k < kills; ++k) {
    SCOPED_TRACE("kill " + std::to_string(k));
    // The child's first save always changes the file, so both outcomes of a kill during
    // it show whatever the machine's speed.
    const bool now_small = test::read_file(settings_path()) == small_bytes;
    const Settings& first = now_small ? large : small;
    const Settings& second = now_small ? small : large;
    // The warm-up saves what the file holds already, so the file's bytes do not change.
    SettingsFile writer(config.wide());
    LoopingChild child([&] { writer.save(now_small ? small : large); },
                       [&] {
                         writer.save(first);
                         writer.save(second);
                       });
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(child.kill_after(std::chrono::microseconds(delay(random))));

    const std::string bytes = test::read_file(settings_path());
    ASSERT_TRUE(bytes == small_bytes || bytes == large_bytes) << bytes.size() << " bytes";
    (bytes == small_bytes ? seen_small : seen_large)++;
    Settings loaded;
    SettingsFile(config.wide()).load(loaded);
    EXPECT_TRUE(same_settings(loaded, bytes == small_bytes ? small : large));

    // At most the one save the kill cut short has left its file; the ones before were
    // cleaned by the saves that followed them.
    const std::vector<std::string> leftovers = other_names(config.path(), {"Settings.xml"});
    ASSERT_LE(leftovers.size(), 1u) << leftovers.size() << " leftover temporary files";
    seen_leftover += static_cast<int>(leftovers.size());
  }
  // How the kills fell over the phases of a save is recorded, not required: under a
  // sanitizer building the file's text takes nearly all of a save, and a kill seldom meets
  // the few microseconds between making the temporary file and the rename.
  EXPECT_GT(seen_small, 0);
  RecordProperty("pair_us", static_cast<int>(pair.count()));
  RecordProperty("small_large_leftover",
                 std::to_string(seen_small) + "/" + std::to_string(seen_large) + "/" + std::to_string(seen_leftover));

  // A save after the storm leaves the file alone in its folder.
  ASSERT_TRUE(file.save(large));
  EXPECT_EQ(test::read_file(settings_path()), large_bytes);
  EXPECT_TRUE(other_names(config.path(), {"Settings.xml"}).empty());
}

// A Settings.xml the loader cannot read is moved aside before the save that replaces it.
// Killed anywhere in that, the user's unreadable file is never lost: it is at its name or
// at the aside name, and Settings.xml is absent or whole.
TEST_F(SettingsCrash, KilledWhileSettingAsideAnUnreadableFileLosesNeither) {
  const Settings large = large_settings();
  const std::string large_bytes = bytes_of(large);
  const std::string unreadable = "<Settings><General Language=\"x.lng\"";  // cut short
  const std::string aside_path = config.file("Settings.xml.bad");
  const std::chrono::microseconds pair = pair_duration(large, large);

  const test::TempDir warm_up;
  std::mt19937 random(29);
  std::uniform_int_distribution<std::int64_t> delay(0, pair.count() + 200);
  int seen_aside = 0;
  for (int k = 0; k < 150; ++k) {
    SCOPED_TRACE("kill " + std::to_string(k));
    std::filesystem::remove(aside_path);
    test::write_file(settings_path(), unreadable);
    // The warm-up saves elsewhere: the unreadable file must meet the work's first save.
    LoopingChild child([&] { SettingsFile(warm_up.wide()).save(large); },
                       [&] {
                         SettingsFile writer(config.wide());
                         Settings loaded;
                         writer.load(loaded);
                         writer.save(large);
                       });
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(child.kill_after(std::chrono::microseconds(delay(random))));

    const bool aside = test::file_exists(aside_path);
    if (aside) {
      ++seen_aside;
      EXPECT_EQ(test::read_file(aside_path), unreadable);
      if (test::file_exists(settings_path())) {
        EXPECT_EQ(test::read_file(settings_path()), large_bytes);
      }
    } else {
      EXPECT_EQ(test::read_file(settings_path()), unreadable);
    }
    EXPECT_LE(other_names(config.path(), {"Settings.xml", "Settings.xml.bad"}).size(), 1u);
  }
  EXPECT_GT(seen_aside, 0);
}

}  // namespace settings_crash_test
