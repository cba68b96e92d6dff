// The program itself, build/app/tunewell, in an X server (bench/xvfb.sh runs it under
// Xvfb), each run in a fresh private home, on a 480 x 640 Pocket PC with the default skin:
//  (a) start to first painted frame: from the start of the process until its window first
//      shows the main form's picture as it settles (read back from the X server every
//      millisecond or so), and until it first shows anything but black. Median of 5.
//  (b) playing a 4-minute MP3 with the window shown (SDL's "dummy" sound output, which takes the
//      sound at the pace of a real device): CPU of the whole process over 30 s as a share
//      of one core (goal: at most 0.5 %), and the GUI thread's wake-ups per second;
//      each thread's share.
//  (c) idle with nothing loaded: the GUI thread's wake-ups in 10 s (goal 0), and the
//      whole process's.
// Every run ends with SIGTERM, which must end the program in order (status 0).
//
// Usage: bench_app_xvfb_bench [--program PATH (default: BUILD/app/tunewell)] [--play-seconds N] [--idle-seconds N] [--starts N]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/app_window.h"
#include "tests/app/running_program.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A fresh home with its own XDG folders and an empty music folder; removed at the end.
class PrivateHome {
 public:
  PrivateHome() {
    char pattern[] = "/tmp/tunewell-app-bench-XXXXXX";
    if (mkdtemp(pattern)) root_ = pattern;
    for (const char* sub : {"config", "state", "data", "cache", "runtime", "Music"}) fs::create_directories(root_ / sub);
    fs::permissions(root_ / "runtime", fs::perms::owner_all);
  }
  ~PrivateHome() {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  fs::path path(const char* sub) const { return root_ / sub; }
  std::vector<std::string> environment() const {
    return {"HOME=" + root_.string(),
            "XDG_CONFIG_HOME=" + path("config").string(),
            "XDG_STATE_HOME=" + path("state").string(),
            "XDG_DATA_HOME=" + path("data").string(),
            "XDG_CACHE_HOME=" + path("cache").string(),
            "XDG_RUNTIME_DIR=" + path("runtime").string(),
            "XDG_MUSIC_DIR=" + path("Music").string(),
            "TUNEWELL_SCREEN=480x640",
            "TUNEWELL_DEVICE=pocketpc",
            "TUNEWELL_LOG",
            "TUNEWELL_AUDIO",
            "SDL_AUDIODRIVER=dummy",
            "SDL_VIDEODRIVER=x11"};
  }

 private:
  fs::path root_;
};

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

struct StartTimes {
  double first_picture = -1;  // anything but black
  double settled = -1;        // the picture the window keeps
};

// Polls the window until its picture has not changed for `quiet`; the times are counted
// from `start`.
StartTimes watch_start(appbench::XWindows& x, pid_t pid, Clock::time_point start, std::chrono::milliseconds quiet) {
  struct Seen {
    double at;
    appbench::WindowPixels picture;
  };
  std::vector<Seen> changes;
  std::uint64_t window = 0;
  Clock::time_point last_change = Clock::now();
  while (Clock::now() - start < 20s) {
    if (!window) window = x.find(pid);
    if (window) {
      appbench::WindowPixels now = x.read(window);
      if (!now.pixels.empty() && (changes.empty() || !(changes.back().picture == now))) {
        changes.push_back({seconds_since(start), std::move(now)});
        last_change = Clock::now();
      } else if (!changes.empty() && Clock::now() - last_change > quiet) {
        break;
      }
    }
    std::this_thread::sleep_for(500us);
  }
  StartTimes times;
  if (changes.empty()) return times;
  for (const Seen& seen : changes)
    if (std::any_of(seen.picture.pixels.begin(), seen.picture.pixels.end(),
                    [](std::uint32_t p) { return (p & 0xFFFFFFu) != 0; })) {
      times.first_picture = seen.at;
      break;
    }
  const appbench::WindowPixels& final_picture = changes.back().picture;
  for (const Seen& seen : changes)
    if (seen.picture == final_picture) {
      times.settled = seen.at;
      break;
    }
  return times;
}

// Per thread: CPU time in nanoseconds (schedstat's run time; the 10 ms ticks of utime and
// stime are too coarse for a few hundred milliseconds over 30 s) and voluntary context
// switches (the times it went to sleep and was woken).
struct ThreadFigures {
  std::string name;
  long long cpu_ns = 0;
  long wakeups = 0;
};
std::map<long, ThreadFigures> read_threads(pid_t pid) {
  std::map<long, ThreadFigures> result;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    const long tid = std::atol(entry.path().filename().c_str());
    ThreadFigures f;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    f.name = line.substr(open + 1, close - open - 1);
    std::ifstream schedstat(entry.path() / "schedstat");
    schedstat >> f.cpu_ns;
    std::ifstream status(entry.path() / "status");
    while (std::getline(status, line))
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0) f.wakeups = std::atol(line.c_str() + 24);
    result[tid] = f;
  }
  return result;
}

struct Interval {
  double seconds;
  double cpu_share;      // of one core, whole process
  long gui_wakeups;      // the main thread's
  long process_wakeups;  // every thread's
  std::vector<std::string> per_thread;
};

Interval measure(pid_t pid, std::chrono::seconds length) {
  const auto before = read_threads(pid);
  const Clock::time_point start = Clock::now();
  std::this_thread::sleep_for(length);
  const auto after = read_threads(pid);
  Interval r{seconds_since(start), 0, 0, 0, {}};
  long long cpu_ns = 0;
  for (const auto& [tid, a] : after) {
    const auto b = before.find(tid);
    const ThreadFigures zero;
    const ThreadFigures& was = b == before.end() ? zero : b->second;
    const long long dt = a.cpu_ns - was.cpu_ns;
    const long dw = a.wakeups - was.wakeups;
    cpu_ns += dt;
    r.process_wakeups += dw;
    if (tid == pid) r.gui_wakeups = dw;
    if (dt || dw) {
      char text[160];
      std::snprintf(text, sizeof text, "    %-16s %s %6.2f %% CPU, %6.1f wake-ups/s", a.name.c_str(),
                    tid == pid ? "(GUI)" : "     ", 100.0 * dt / 1e9 / r.seconds, dw / r.seconds);
      r.per_thread.push_back(text);
    }
  }
  r.cpu_share = static_cast<double>(cpu_ns) / 1e9 / r.seconds;
  return r;
}

// Ends the program as a session does; false unless it ends in order.
bool stop(apptest::RunningProgram& program, const char* what) {
  program.signal(SIGTERM);
  const int status = program.wait(10s);
  if (status != 0) std::printf("%s: SIGTERM ended the program with status %d (expected 0)\n", what, status);
  return status == 0;
}

// Waits until the program's window shows; false after 20 s.
bool wait_for_window(appbench::XWindows& x, pid_t pid) {
  const Clock::time_point start = Clock::now();
  while (!x.find(pid))
    if (Clock::now() - start > 20s) return false;
    else std::this_thread::sleep_for(10ms);
  return true;
}

// A tune of `seconds` as an MP3, made with sox and lame; empty when they are missing.
std::string make_mp3(const fs::path& folder, int seconds) {
  const std::string wav = (folder / "tune.wav").string(), mp3 = (folder / "Tune.mp3").string();
  const std::string command = "sox -n -r 44100 -c 2 -b 16 '" + wav + "' synth " + std::to_string(seconds) +
                              " pluck C4 pluck E4 vol 0.5 2>/dev/null && lame --quiet -b 128 '" + wav + "' '" + mp3 +
                              "' && rm -f '" + wav + "'";
  return std::system(command.c_str()) == 0 ? mp3 : std::string();
}

}  // namespace

int main(int argc, char** argv) {
  std::string program = appbench::program_beside_benchmarks();
  int play_seconds = 30, idle_seconds = 10, starts = 5;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--program")) program = argv[i + 1];
    else if (!std::strcmp(argv[i], "--play-seconds")) play_seconds = std::atoi(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--idle-seconds")) idle_seconds = std::atoi(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--starts")) starts = std::atoi(argv[i + 1]);
  }
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    std::printf("skipped: no X display (bench/xvfb.sh runs this under Xvfb)\n");
    return 0;
  }
  if (access(program.c_str(), X_OK) != 0) {
    std::printf("app_xvfb: %s is not built\n", program.c_str());
    return 1;
  }
  appbench::XWindows x;
  if (!x.is_open()) {
    std::printf("app_xvfb: cannot open the X display %s\n", display);
    return 1;
  }
  bool ok = true;

  // (a) Start to first painted frame.
  std::vector<double> pictures, settled;
  for (int i = 0; i < starts; ++i) {
    PrivateHome home;
    const Clock::time_point start = Clock::now();
    apptest::RunningProgram running(program, {}, home.environment(), (home.path("state") / "output.txt").string());
    const StartTimes times = watch_start(x, running.pid(), start, 1500ms);
    ok = stop(running, "start") && ok;
    if (times.settled < 0) {
      std::printf("start: the window never showed a picture\n");
      ok = false;
      continue;
    }
    pictures.push_back(times.first_picture * 1000);
    settled.push_back(times.settled * 1000);
  }
  if (!settled.empty()) {
    std::sort(pictures.begin(), pictures.end());
    std::sort(settled.begin(), settled.end());
    std::printf("start to first painted frame (480x640, default skin, %zu starts): median %.0f ms (min %.0f, max %.0f);"
                " first non-black picture: median %.0f ms\n",
                settled.size(), settled[settled.size() / 2], settled.front(), settled.back(),
                pictures[pictures.size() / 2]);
  }

  // (b) Playing an MP3 with the window shown.
  {
    PrivateHome home;
    // A song's length (four minutes, or longer for a long measurement): the position bar
    // then moves a pixel every few status ticks, as it does for most music.
    const std::string mp3 = make_mp3(home.path("Music"), std::max(240, play_seconds + 15));
    if (mp3.empty()) {
      std::printf("playing: sox or lame is missing (scripts/install-deps.sh)\n");
      ok = false;
    } else {
      apptest::RunningProgram running(program, {mp3}, home.environment(), (home.path("state") / "output.txt").string());
      if (!wait_for_window(x, running.pid())) {
        std::printf("playing: no window\n");
        ok = false;
      } else {
        std::this_thread::sleep_for(3s);  // started, painted, the file open and playing
        const Interval r = measure(running.pid(), std::chrono::seconds(play_seconds));
        std::printf("playing a 4-minute MP3, %.0f s: CPU %.2f %% of one core (goal at most 0.5 %%); GUI thread %.1f wake-ups/s;"
                    " all threads %.1f wake-ups/s\n",
                    r.seconds, 100 * r.cpu_share, r.gui_wakeups / r.seconds, r.process_wakeups / r.seconds);
        for (const std::string& line : r.per_thread) std::printf("%s\n", line.c_str());
      }
      ok = stop(running, "playing") && ok;
    }
  }

  // (c) Idle with nothing loaded.
  {
    PrivateHome home;
    apptest::RunningProgram running(program, {}, home.environment(), (home.path("state") / "output.txt").string());
    if (!wait_for_window(x, running.pid())) {
      std::printf("idle: no window\n");
      ok = false;
    } else {
      std::this_thread::sleep_for(3s);
      const Interval r = measure(running.pid(), std::chrono::seconds(idle_seconds));
      std::printf("idle, nothing loaded, %.0f s: %ld wake-ups of the GUI thread (goal 0), %ld of all threads;"
                  " CPU %.2f %%\n",
                  r.seconds, r.gui_wakeups, r.process_wakeups, 100 * r.cpu_share);
      for (const std::string& line : r.per_thread) std::printf("%s\n", line.c_str());
    }
    ok = stop(running, "idle") && ok;
  }
  return ok ? 0 : 1;
}
