// The program itself, build/app/tunewell, started as a user starts it, each run in a home
// of its own, in an X server, driven with real X input (xdotool's keys and the window
// system's close request), playing to a WAV file (TUNEWELL_AUDIO=wav:PATH): what it plays,
// the Settings.xml it leaves, the hand-over of a second start, the end on SIGTERM, and a
// start without a usable skin.
//
// It runs under its own Xvfb (ctest's TunewellApp.UnderXvfb runs this suite with xvfb-run
// and TUNEWELL_XVFB_TEST=1); elsewhere it is skipped.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/running_program.h"
#include "tests/audio/audio_test_util.h"
#include "tests/support/private_bus.h"
#include "tests/support/test_support.h"
#include "tools/skin/skin_tool.h"

// Last: Xlib's macros (Status, None, Bool) would break the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const std::string app_folder = std::string(TUNEWELL_BINARY_DIR) + "/app";

bool under_xvfb() { return std::getenv("TUNEWELL_XVFB_TEST") && std::string(std::getenv("TUNEWELL_XVFB_TEST")) == "1"; }

// What a command prints to stdout, and its exit status.
struct Output {
  int status = -1;
  std::string text;
};
Output capture(const std::string& command) {
  Output out;
  if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) out.text += buffer;
    const int raw = ::pclose(pipe);
    out.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }
  return out;
}

// The first visible window of the process, as xdotool finds it: 0 when none shows
// within the time.
unsigned long wait_for_window(pid_t pid, std::chrono::milliseconds limit = 20s) {
  const Clock::time_point start = Clock::now();
  while (Clock::now() - start < limit) {
    const Output found = capture("xdotool search --onlyvisible --pid " + std::to_string(pid) + " 2>/dev/null");
    if (found.status == 0 && !found.text.empty()) return std::stoul(found.text);
    std::this_thread::sleep_for(50ms);
  }
  return 0;
}

// The visible top-level window with this title (_NET_WM_NAME, which a message box has
// too, though it carries no process id): 0 when none shows within the time.
unsigned long wait_for_titled(const std::string& title, std::chrono::milliseconds limit = 20s) {
  Display* x = XOpenDisplay(nullptr);
  if (!x) return 0;
  const Atom name_atom = XInternAtom(x, "_NET_WM_NAME", False), utf8 = XInternAtom(x, "UTF8_STRING", False);
  unsigned long found = 0;
  const Clock::time_point start = Clock::now();
  while (!found && Clock::now() - start < limit) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count);
    for (unsigned int i = 0; i < count && !found; ++i) {
      XWindowAttributes attributes;
      if (!XGetWindowAttributes(x, children[i], &attributes) || attributes.map_state != IsViewable) continue;
      Atom type = 0;
      int format = 0;
      unsigned long items = 0, after = 0;
      unsigned char* data = nullptr;
      if (XGetWindowProperty(x, children[i], name_atom, 0, 256, False, utf8, &type, &format, &items, &after, &data) ==
              Success &&
          data && std::string(reinterpret_cast<char*>(data), items) == title)
        found = children[i];
      if (data) XFree(data);
    }
    if (children) XFree(children);
    if (!found) std::this_thread::sleep_for(50ms);
  }
  XCloseDisplay(x);
  return found;
}

// Keys typed into the window as the X server delivers them from a keyboard (XTEST), once
// the window has the focus.
void type_keys(unsigned long window, const std::string& keys) {
  ASSERT_EQ(capture("xdotool windowfocus --sync " + std::to_string(window)).status, 0);
  ASSERT_EQ(capture("xdotool key --delay 150 " + keys).status, 0) << keys;
}

// What the window system sends when the user closes a window (WM_DELETE_WINDOW).
void request_close(unsigned long window) {
  Display* x = XOpenDisplay(nullptr);
  ASSERT_TRUE(x);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(x, window, False, NoEventMask, &event);
  XSync(x, False);
  XCloseDisplay(x);
}

// The samples a WAV output file holds (after its 44-byte header).
std::string played(const std::string& wav) {
  const std::string file = test::file_exists(wav) ? test::read_file(wav) : "";
  return file.size() >= 44 ? file.substr(44) : "";
}

// Waits until the WAV output holds at least `bytes` of samples.
bool wait_for_played(const std::string& wav, std::size_t bytes, std::chrono::seconds limit = 20s) {
  const Clock::time_point start = Clock::now();
  while (played(wav).size() < bytes)
    if (Clock::now() - start > limit) return false;
    else std::this_thread::sleep_for(20ms);
  return true;
}

// A home of the test's own: the XDG folders, a music folder with two short WAV files of
// recognisable samples and a subfolder, a Settings.xml that plays each file once in the
// folder's order, and the program's sound going to out.wav.
class TunewellApp : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!under_xvfb()) GTEST_SKIP() << "runs under Xvfb only (ctest starts it)";
    ASSERT_TRUE(fs::exists(app_folder + "/tunewell")) << "the program is not built";
    for (const char* sub : {"config/Tarvik", "state", "data", "cache", "runtime", "Music/Sub"})
      fs::create_directories(home_.file(sub));
    fs::permissions(home_.file("runtime"), fs::perms::owner_all);
    a_ = audio_test::counting_samples(2 * 11025, 1);  // 0.25 s of stereo
    b_ = audio_test::counting_samples(2 * 8820, 20000);  // 0.2 s, other values
    test::write_file(music("a.wav"), audio_test::make_wav(audio_test::WavSpec{}, a_));
    test::write_file(music("b.wav"), audio_test::make_wav(audio_test::WavSpec{}, b_));
    write_settings(music("a.wav"));
  }

  std::string music(const std::string& name = "") const { return home_.file("Music") + (name.empty() ? "" : "/" + name); }
  std::string settings_path() const { return home_.file("config/Tarvik/Settings.xml"); }
  std::string out_wav() const { return home_.file("out.wav"); }

  void write_settings(const std::string& selected) {
    test::write_file(settings_path(),
                     "<Settings>\n"
                     "  <Filelist CurrentFolder=\"" + music() + "\" SelectedPath=\"" + selected + "\" />\n"
                     "  <Sound Volume=\"1\" EqualizerOn=\"false\" />\n"
                     "  <Playback ScreenOff=\"0\" Random=\"false\" Repeat=\"false\" />\n"
                     "</Settings>\n");
  }

  std::vector<std::string> environment() const {
    return {"HOME=" + home_.path(),
            "XDG_CONFIG_HOME=" + home_.file("config"),
            "XDG_STATE_HOME=" + home_.file("state"),
            "XDG_DATA_HOME=" + home_.file("data"),
            "XDG_CACHE_HOME=" + home_.file("cache"),
            "XDG_RUNTIME_DIR=" + home_.file("runtime"),
            "XDG_MUSIC_DIR=" + music(),
            "TUNEWELL_AUDIO=wav:" + out_wav(),
            "TUNEWELL_SCREEN=480x640",
            "TUNEWELL_DEVICE=pocketpc",
            "TUNEWELL_CALLS=none",
            "TUNEWELL_LOG",
            "SDL_VIDEODRIVER=x11"};
  }

  std::unique_ptr<apptest::RunningProgram> start(const std::vector<std::string>& arguments,
                                                 const std::string& program = app_folder + "/tunewell") {
    return std::make_unique<apptest::RunningProgram>(program, arguments, environment(), home_.file("output.txt"));
  }
  // Waits until the running copy has loaded its settings and listens: a start without a
  // path waits for that copy's start-up lock, then hands it nothing but a call to the front.
  void wait_until_started() { EXPECT_EQ(start({})->wait(20s), 0) << "the running copy never finished starting"; }

  std::string output() const { return test::file_exists(home_.file("output.txt")) ? test::read_file(home_.file("output.txt")) : ""; }

  // A sanitizer build of the program writes its reports into the output, and a copy that is
  // ended by a signal or whose status no test reads would lose them.
  void TearDown() override {
    const std::string text = output();
    for (const char* report : {"WARNING: ThreadSanitizer", "ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:"})
      EXPECT_EQ(text.find(report), std::string::npos) << text;
  }

  test::TempDir home_;
  std::string a_, b_;
};

// The user moves to the second file with the keys and plays it; closing the window saves
// the folder and the row the user left.
TEST_F(TunewellApp, KeysPlayAFileAndClosingTheWindowSavesWhereTheUserWas) {
  auto program = start({});
  const unsigned long window = wait_for_window(program->pid());
  ASSERT_NE(window, 0u) << output();
  wait_until_started();
  EXPECT_EQ(played(out_wav()), "") << "nothing plays before the user asks";

  // The rows: the way up, Sub, a.wav (selected by the settings), b.wav. F1 is the left
  // soft key, "Play".
  type_keys(window, "Down F1");
  ASSERT_TRUE(wait_for_played(out_wav(), b_.size())) << output();
  std::this_thread::sleep_for(300ms);  // the player would go on, were it to
  EXPECT_TRUE(played(out_wav()) == b_) << "b.wav, whole, and nothing after it ("
                                       << played(out_wav()).size() << " bytes)";

  type_keys(window, "Up");
  request_close(window);
  EXPECT_EQ(program->wait(20s), 0) << output();
  const std::string settings = test::read_file(settings_path());
  EXPECT_NE(settings.find("CurrentFolder=\"" + music() + "\""), std::string::npos) << settings;
  EXPECT_NE(settings.find("SelectedPath=\"" + music("a.wav") + "\""), std::string::npos) << settings;
  EXPECT_NE(settings.find("Random=\"false\""), std::string::npos) << settings;
}

// A second start, given a path relative to where it was started, hands it over and ends
// at once; the running copy plays it. SIGTERM then ends the running copy in order, even
// with a form open over the main form: the settings are saved and the status is 0.
TEST_F(TunewellApp, ASecondStartHandsItsPathOverAndSigtermEndsInOrder) {
  auto first = start({});
  const unsigned long window = wait_for_window(first->pid());
  ASSERT_NE(window, 0u) << output();

  const std::string relative = fs::relative(music("b.wav"), fs::current_path()).string();
  auto second = start({relative});
  EXPECT_EQ(second->wait(10s), 0) << output();
  ASSERT_TRUE(wait_for_played(out_wav(), b_.size())) << output();
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(played(out_wav()) == b_) << played(out_wav()).size() << " bytes";
  EXPECT_EQ(wait_for_window(second->pid(), 1s), 0u) << "the second start shows nothing";

  // SIGTERM with a form open over the main form (About, from the menu: F2, then the
  // second entry from the end).
  type_keys(window, "F2 Up Up Return");
  EXPECT_NE(wait_for_titled("About Tunewell", 5s), 0u) << "the About form did not open";
  ASSERT_TRUE(first->signal(SIGTERM));
  EXPECT_EQ(first->wait(20s), 0) << output();
  // Saved: the program's own layout, with the row of the file handed over.
  const std::string settings = test::read_file(settings_path());
  EXPECT_NE(settings.find("<Bookmarks"), std::string::npos) << settings;
  EXPECT_NE(settings.find("SelectedPath=\"" + music("b.wav") + "\""), std::string::npos) << settings;

  // Ended, it no longer answers: the next start runs on its own.
  auto third = start({});
  EXPECT_NE(wait_for_window(third->pid()), 0u) << output();
  ASSERT_TRUE(third->signal(SIGINT));
  EXPECT_EQ(third->wait(20s), 0) << output();
}

// A program folder of the test's own: the program and its files copied, then its skins
// changed.
class TunewellAppSkins : public TunewellApp {
 protected:
  void SetUp() override {
    TunewellApp::SetUp();
    if (IsSkipped()) return;
    fs::copy(app_folder, folder_.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  }
  std::string program() const { return folder_.file("tunewell"); }

  // A skin that loads but is made for another program.
  void place_foreign_skin(const std::string& path) {
    fs::create_directories(fs::path(path).parent_path());
    const std::string source = folder_.file("foreign.xml");
    test::write_file(source,
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<skin app=\"Another_1.00\" devices=\"PS\">\n"
                     "  <size width=\"240\" height=\"320\"/>\n  <form name=\"FormMain\"/>\n</skin>\n");
    std::ostringstream err;
    ASSERT_EQ(skintool::compile_skin(source, path, err), 0) << err.str();
  }

  test::TempDir folder_;
};

// Without a usable skin the warning shows by itself, and once the user dismisses it the
// program ends with status 1, having neither read nor written Settings.xml.
TEST_F(TunewellAppSkins, NoUsableSkinWarnsEndsWithStatusOneAndLeavesTheSettingsAlone) {
  const std::string settings_before = test::read_file(settings_path());
  const auto written_before = fs::last_write_time(settings_path());
  struct Case {
    const char* what;
    bool foreign;  // a default skin of another program, else none at all
  };
  for (const Case c : {Case{"no default skin", false}, Case{"a default skin of another program", true}}) {
    SCOPED_TRACE(c.what);
    fs::remove(folder_.file("skins/default/default.skin"));
    if (c.foreign) place_foreign_skin(folder_.file("skins/default/default.skin"));
    auto program = start({music("a.wav")}, this->program());
    const unsigned long box = wait_for_titled("Warning");
    ASSERT_NE(box, 0u) << "no warning shows: " << output();
    EXPECT_EQ(wait_for_window(program->pid(), 1s), 0u) << "no form shows behind the warning";
    type_keys(box, "Return");
    EXPECT_EQ(program->wait(20s), 1) << output();
    EXPECT_NE(output().find("Default skin not found or it is incompatible with this version of Tunewell"),
              std::string::npos)
        << output();
    EXPECT_EQ(played(out_wav()), "");
  }
  EXPECT_EQ(test::read_file(settings_path()), settings_before);
  EXPECT_EQ(fs::last_write_time(settings_path()), written_before);
}

// An alternative skin made for another program: the default skin is used, the warning
// shows over the main form, and the program runs on once it is dismissed.
TEST_F(TunewellAppSkins, AnAlternativeSkinOfAnotherProgramIsWarnedOfOverTheMainForm) {
  place_foreign_skin(folder_.file("skins/alternative/alternative.skin"));
  auto program = start({}, this->program());
  const unsigned long box = wait_for_titled("Warning");
  ASSERT_NE(box, 0u) << "no warning shows: " << output();
  EXPECT_NE(wait_for_window(program->pid(), 1s), 0u) << "the main form shows behind its warning";
  type_keys(box, "Return");
  const unsigned long window = wait_for_window(program->pid());
  ASSERT_NE(window, 0u);
  type_keys(window, "Down F1");  // the form takes keys: b.wav plays
  EXPECT_TRUE(wait_for_played(out_wav(), b_.size())) << output();
  request_close(window);
  EXPECT_EQ(program->wait(20s), 0) << output();
}

// What a terminal user types: the answers go to stdout with status 0, a mistake to stderr
// with status 2, and none of them opens a window or touches the settings.
// Runs a shell command with the test's buses and returns what it printed.
std::string shell(const std::string& command, int* status = nullptr) {
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  std::string out;
  if (!pipe) return out;
  char buffer[512];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  const int raw = pclose(pipe);
  if (status) *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return out;
}

// The program on private buses: a desktop client (playerctl) sees and drives it, a file
// URI plays as the command line would, logind is asked to hold the idle action while the
// file is loaded and sees the hold closed when it ends, and Quit ends the program in order.
TEST_F(TunewellApp, TheDesktopDrivesThePlayerOverDBus) {
  test::PrivateBus system(test::PrivateBus::Kind::system);
  test::PrivateBus session(test::PrivateBus::Kind::session);
  if (!system.running() || !session.running() || shell("command -v playerctl").empty())
    GTEST_SKIP() << "no dbus-daemon or playerctl";
  const std::string fixtures = std::string(TUNEWELL_SOURCE_DIR) + "/tests/fixtures/dbus/";
  test::ChildProcess logind;
  ASSERT_TRUE(logind.start({"/usr/bin/python3", fixtures + "mock_logind.py", "serve"}));

  auto program = start({});
  ASSERT_NE(wait_for_window(program->pid()), 0u) << output();
  wait_until_started();
  std::string status;
  for (int i = 0; i < 100 && status != "Stopped\n"; ++i) {
    status = shell("playerctl -p tunewell status");
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_EQ(status, "Stopped\n") << output();
  EXPECT_EQ(shell("playerctl -p tunewell volume 0.5; playerctl -p tunewell volume"), "0.500000\n");

  int exit_status = 0;
  shell("playerctl -p tunewell open file:///no/such/file.wav", &exit_status);
  EXPECT_EQ(played(out_wav()), "") << "a missing file plays nothing";
  shell("playerctl -p tunewell open file://" + music("b.wav"), &exit_status);
  ASSERT_TRUE(wait_for_played(out_wav(), b_.size() / 2)) << output();
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(shell("/usr/bin/python3 " + fixtures + "mock_logind.py calls"), "idle Tunewell Playing audio block\n");
  EXPECT_EQ(shell("/usr/bin/python3 " + fixtures + "mock_logind.py open"), "0\n") << "released when playback ended";
  EXPECT_EQ(shell("playerctl -p tunewell status"), "Stopped\n");

  shell("busctl --user call org.mpris.MediaPlayer2.tunewell /org/mpris/MediaPlayer2 org.mpris.MediaPlayer2 Quit",
        &exit_status);
  EXPECT_EQ(exit_status, 0);
  EXPECT_EQ(program->wait(20s), 0) << output();
  const std::string settings = test::read_file(settings_path());
  EXPECT_NE(settings.find("Volume=\"0.500000\""), std::string::npos) << "the volume bar followed: " << settings;
}

TEST_F(TunewellApp, HelpVersionAndMistakesAnswerWithoutStarting) {
  struct Case {
    std::vector<std::string> arguments;
    int status;
    const char* part;
  };
  const Case cases[] = {{{"--help"}, 0, "usage: tunewell [FILE | FOLDER]"},
                        {{"--version"}, 0, "tunewell 1.00"},
                        {{"--shuffle"}, 2, "unknown option '--shuffle'"},
                        {{"a.mp3", "b.mp3"}, 2, "one file or folder at a time"}};
  const std::string settings_before = test::read_file(settings_path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.part);
    fs::remove(home_.file("output.txt"));
    EXPECT_EQ(apptest::run_to_end(app_folder + "/tunewell", c.arguments, environment(), 10s, home_.file("output.txt")),
              c.status);
    EXPECT_NE(output().find(c.part), std::string::npos) << output();
  }
  EXPECT_EQ(test::read_file(settings_path()), settings_before);
}

}  // namespace
