// Screenshots of the program itself, build/app/tunewell, as the X server shows its window
// (docs/screenshots.sh runs it under Xvfb for the pictures in docs/). The program runs
// in a fresh private home whose music folder is MUSIC (the browser's first folder), is
// started with ARGS, gets KEYS typed into its window with xdotool (one key name of
// xdotool's each, separated by spaces, with a pause between them), and once its picture has
// not changed for a second and a half (or, with --wait-ms, that long after the keys: a
// playing form's clock never keeps still) the window is saved as a PNG. The program then
// gets SIGTERM.
//
// Usage: bench_app_screenshot OUT.png [--program PATH] [--screen WxH]
//          [--device pocketpc|smartphone] [--music FOLDER] [--keys "KEY ..."]
//          [--wait-ms N] [-- ARGS...]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/app_window.h"
#include "platform/display/png_writer.h"
#include "tests/app/running_program.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The window's picture once it has kept still for `quiet` (at most 20 s).
appbench::WindowPixels settled_picture(appbench::XWindows& x, std::uint64_t window, std::chrono::milliseconds quiet) {
  appbench::WindowPixels last = x.read(window);
  Clock::time_point since = Clock::now();
  const Clock::time_point start = Clock::now();
  while (Clock::now() - since < quiet && Clock::now() - start < 20s) {
    std::this_thread::sleep_for(20ms);
    appbench::WindowPixels now = x.read(window);
    if (!(now == last)) {
      last = std::move(now);
      since = Clock::now();
    }
  }
  return last;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    // Nothing to take (bench/run.sh starts every benchmark without arguments).
    std::printf("usage: bench_app_screenshot OUT.png [--program PATH] [--screen WxH] [--device KIND]"
                " [--music FOLDER] [--keys \"KEY ...\"] [--wait-ms N] [-- ARGS...]\n");
    return 0;
  }
  const std::string out = argv[1];
  std::string program = appbench::program_beside_benchmarks(), screen = "480x640", device = "pocketpc", music, keys;
  int wait_ms = -1;
  std::vector<std::string> arguments;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--") {
      arguments.assign(argv + i + 1, argv + argc);
      break;
    }
    if (i + 1 >= argc) break;
    if (a == "--program") program = argv[++i];
    else if (a == "--screen") screen = argv[++i];
    else if (a == "--device") device = argv[++i];
    else if (a == "--music") music = argv[++i];
    else if (a == "--keys") keys = argv[++i];
    else if (a == "--wait-ms") wait_ms = std::atoi(argv[++i]);
  }

  char pattern[] = "/tmp/tunewell-shot-XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  const fs::path home = pattern;
  for (const char* sub : {"config", "state", "data", "cache", "runtime", "Music"}) fs::create_directories(home / sub);
  fs::permissions(home / "runtime", fs::perms::owner_all);
  const std::vector<std::string> environment = {
      "HOME=" + home.string(), "XDG_CONFIG_HOME=" + (home / "config").string(),
      "XDG_STATE_HOME=" + (home / "state").string(), "XDG_DATA_HOME=" + (home / "data").string(),
      "XDG_CACHE_HOME=" + (home / "cache").string(), "XDG_RUNTIME_DIR=" + (home / "runtime").string(),
      "XDG_MUSIC_DIR=" + (music.empty() ? (home / "Music").string() : fs::absolute(music).string()),
      "TUNEWELL_SCREEN=" + screen, "TUNEWELL_DEVICE=" + device, "TUNEWELL_LOG", "TUNEWELL_AUDIO",
      "SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER=x11"};

  int status = 1;
  {
    appbench::XWindows x;
    apptest::RunningProgram running(program, arguments, environment, (home / "state" / "output.txt").string());
    std::uint64_t window = 0;
    const Clock::time_point start = Clock::now();
    while (x.is_open() && !(window = x.find(running.pid())) && Clock::now() - start < 20s)
      std::this_thread::sleep_for(20ms);
    if (!window) {
      std::fprintf(stderr, "app_screenshot: the program showed no window\n");
    } else {
      if (wait_ms < 0) settled_picture(x, window, 1500ms);
      std::istringstream list(keys);
      for (std::string key; list >> key;) {
        const std::string command = "xdotool key --window " + std::to_string(window) + " " + key;
        if (std::system(command.c_str()) != 0) std::fprintf(stderr, "app_screenshot: xdotool failed on %s\n", key.c_str());
        std::this_thread::sleep_for(300ms);
      }
      if (wait_ms >= 0) std::this_thread::sleep_for(std::chrono::milliseconds(wait_ms));
      const appbench::WindowPixels picture =
          wait_ms >= 0 ? x.read(window) : settled_picture(x, window, 1500ms);
      if (platform::write_png_file(out, picture.pixels.data(), picture.width, picture.height, picture.width))
        status = 0;
      else
        std::fprintf(stderr, "app_screenshot: cannot write %s\n", out.c_str());
    }
    running.signal(SIGTERM);
    if (running.wait(10s) != 0) std::fprintf(stderr, "app_screenshot: the program did not end in order\n");
  }
  std::error_code ec;
  fs::remove_all(home, ec);
  return status;
}
