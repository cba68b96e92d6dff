// `make install` and `make uninstall` into a staging folder (DESTDIR): the program folder,
// the command, a desktop entry that desktop-file-validate accepts and the icon land where
// the desktop looks for them; the installed command, started through its link under an
// Xvfb of its own, finds its skins and languages beside the file the link resolves to,
// loads a language whose name is in its own script, and writes nothing into the installed
// folder; uninstalling then leaves no file behind.
//
// Runs under Xvfb only (ctest's TunewellApp.UnderXvfb starts this suite with xvfb-run
// and TUNEWELL_XVFB_TEST=1); elsewhere it is skipped.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/running_program.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool under_xvfb() { return std::getenv("TUNEWELL_XVFB_TEST") && std::string(std::getenv("TUNEWELL_XVFB_TEST")) == "1"; }

// The full path of a program on PATH; empty when there is none (posix_spawn does not search).
std::string on_path(const std::string& name) {
  std::istringstream folders(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
  for (std::string folder; std::getline(folders, folder, ':');) {
    const fs::path candidate = fs::path(folder) / name;
    if (!folder.empty() && fs::is_regular_file(candidate) && ::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

// Every file and link under a folder with its size and time of change: what a run must
// leave as it was.
std::map<std::string, std::string> snapshot(const std::string& folder) {
  std::map<std::string, std::string> entries;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(folder)) {
    std::string what = e.is_symlink() ? "link " + fs::read_symlink(e.path()).string() : e.is_directory() ? "folder" : "file";
    if (e.is_regular_file() && !e.is_symlink())
      what += " " + std::to_string(e.file_size()) + " " +
              std::to_string(e.last_write_time().time_since_epoch().count());
    entries[fs::relative(e.path(), folder).string()] = what;
  }
  return entries;
}

class Install : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!under_xvfb()) GTEST_SKIP() << "runs under Xvfb only (ctest starts it)";
    make_ = on_path("make");
    ASSERT_FALSE(make_.empty()) << "make is not on PATH";
    for (const char* sub : {"config/Tarvik", "state", "data", "cache", "runtime", "Music"})
      fs::create_directories(home_.file(sub));
    fs::permissions(home_.file("runtime"), fs::perms::owner_all);
  }

  // Runs `make TARGET` on the source tree with this build's program folder; its exit status.
  int make(const std::string& target) {
    return apptest::run_to_end(make_,
                               {"-C", TUNEWELL_SOURCE_DIR, target, "BUILD_DIR=" TUNEWELL_BINARY_DIR,
                                "DESTDIR=" + stage_.path(), "PREFIX=/usr"},
                               {}, 120s, home_.file("make.txt"));
  }
  std::string staged(const std::string& relative) const { return stage_.file("usr/" + relative); }
  std::string make_output() const { return test::file_exists(home_.file("make.txt")) ? test::read_file(home_.file("make.txt")) : ""; }

  std::vector<std::string> environment() const {
    return {"HOME=" + home_.path(),
            "XDG_CONFIG_HOME=" + home_.file("config"),
            "XDG_STATE_HOME=" + home_.file("state"),
            "XDG_DATA_HOME=" + home_.file("data"),
            "XDG_CACHE_HOME=" + home_.file("cache"),
            "XDG_RUNTIME_DIR=" + home_.file("runtime"),
            "XDG_MUSIC_DIR=" + home_.file("Music"),
            "TUNEWELL_AUDIO=null",
            "TUNEWELL_SCREEN=240x320",
            "TUNEWELL_DEVICE=pocketpc",
            "TUNEWELL_CALLS=none",
            "TUNEWELL_LOG",
            "SDL_VIDEODRIVER=x11"};
  }
  // Runs the installed program until it has started and taken its place as the running
  // copy, then ends it with SIGTERM; its exit status (-1 when it did not end).
  int run_installed(const std::string& program) {
    apptest::RunningProgram running(program, {}, environment(), home_.file("output.txt"));
    if (!running.started()) return -1;
    // The settings read at start are written back whole at once (the first start's rule):
    // then the copy holds the single-instance lock, and a second start only calls it.
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (settings().find("<Playback") == std::string::npos && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(20ms);
    EXPECT_NE(settings().find("<Playback"), std::string::npos) << "the program never wrote its settings";
    EXPECT_EQ(apptest::run_to_end(program, {}, environment(), 60s, home_.file("output.txt")), 0)
        << "a second start did not hand over to the running copy";
    running.signal(SIGTERM);
    return running.wait(60s);
  }
  std::string settings() const {
    const std::string path = home_.file("config/Tarvik/Settings.xml");
    return test::file_exists(path) ? test::read_file(path) : "";
  }

  std::string make_;
  test::TempDir home_;
  test::TempDir stage_;
};

TEST_F(Install, InstallsRunsFromItsResolvedFolderAndUninstallsWithoutATrace) {
  ASSERT_EQ(make("install"), 0) << make_output();

  // Where the desktop and the shell look.
  const std::string program = staged("bin/tunewell");
  ASSERT_TRUE(fs::is_symlink(program));
  EXPECT_EQ(fs::canonical(program), fs::canonical(staged("lib/tunewell/tunewell")));
  for (const char* name : {"English", "Deutsch", "Français", "Español", "Русский", "中文", "עברית"}) {
    EXPECT_TRUE(fs::is_regular_file(staged("lib/tunewell/" + std::string(name) + ".lng"))) << name;
    EXPECT_TRUE(fs::is_regular_file(staged("lib/tunewell/help/" + std::string(name) + ".html"))) << name;
  }
  for (const char* file : {"lib/tunewell/skins/default/default.skin", "lib/tunewell/skins/settings/dialogs.skin",
                           "lib/tunewell/Equalizer.xml", "share/applications/tunewell.desktop",
                           "share/icons/hicolor/scalable/apps/tunewell.svg"})
    EXPECT_TRUE(fs::is_regular_file(staged(file))) << file;

  const std::string validate = on_path("desktop-file-validate");
  ASSERT_FALSE(validate.empty()) << "desktop-file-validate is missing (Debian: desktop-file-utils)";
  EXPECT_EQ(apptest::run_to_end(validate, {staged("share/applications/tunewell.desktop")}, {}, 20s,
                                home_.file("validate.txt")),
            0)
      << test::read_file(home_.file("validate.txt"));
  const std::string entry = test::read_file(staged("share/applications/tunewell.desktop"));
  EXPECT_NE(entry.find("\nExec=tunewell %f\n"), std::string::npos);
  for (const char* type : {"audio/mpeg;", "audio/x-wav;", "audio/x-vorbis+ogg;", "audio/x-musepack;"})
    EXPECT_NE(entry.find(type), std::string::npos) << type;

  // The installed program, started through the link, in a language named in its own
  // script: it runs (its skins were found), keeps that language (the file loaded; one
  // that does not load falls back to English) and leaves the installed folder as it was.
  const std::string installed = fs::canonical(staged("lib/tunewell")).string();
  const std::string russian = installed + "/Русский.lng";
  test::write_file(home_.file("config/Tarvik/Settings.xml"),
                   "<Settings><General Language=\"" + russian + "\"/></Settings>\n");
  const auto before = snapshot(stage_.path());
  EXPECT_EQ(run_installed(program), 0) << test::read_file(home_.file("output.txt"));
  EXPECT_NE(settings().find("Language=\"" + russian + "\""), std::string::npos) << settings();
  EXPECT_EQ(snapshot(stage_.path()), before) << "the run changed the installed folder";

  // A language file that does not load: the program keeps the English it loaded at start
  // from "%app_path%", the folder the link resolves to (bin/ holds no language file).
  test::write_file(home_.file("config/Tarvik/Settings.xml"),
                   "<Settings><General Language=\"" + installed + "/Missing.lng\"/></Settings>\n");
  EXPECT_EQ(run_installed(program), 0) << test::read_file(home_.file("output.txt"));
  EXPECT_NE(settings().find("Language=\"%app_path%/English.lng\""), std::string::npos) << settings();

  ASSERT_EQ(make("uninstall"), 0) << make_output();
  std::vector<std::string> left;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(stage_.path()))
    if (!e.is_directory() || e.is_symlink()) left.push_back(e.path().string());
  EXPECT_TRUE(left.empty()) << left.size() << " left, e.g. " << left.front();
  EXPECT_FALSE(fs::exists(staged("lib/tunewell")));
}

}  // namespace
