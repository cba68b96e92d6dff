// The figures a user feels, of the program itself (build/app/tunewell) in an X server
// (bench/xvfb.sh runs it under Xvfb), each program in a fresh private home, on a 480 x 640
// Pocket PC with the default skin, driven with real X key presses (xdotool, XTEST) into its
// window with the focus. One run prints them all as one table:
//  - playing a long MP3 (SDL's "dummy" sound output, which takes the sound at the pace of
//    a real device), window shown: CPU of every thread as a share of one core, resident
//    memory and its growth, wake-ups (context switches) per second, pictures that changed;
//  - the same program once the user chose "Screen off > After 10 seconds" in the main menu
//    and the screen went dark (the window blanked: TUNEWELL_BACKLIGHT=0 keeps a real
//    backlight out of it): it should then stop repainting;
//  - idle with nothing loaded: wake-ups (goal 0);
//  - start to the first painted frame; opening a folder of 5,000 files (Return on its
//    row), opening the main menu (the right soft key, F2), switching the language (Return
//    on the language's item): from the key press, as the X server delivers it to the
//    window, to the window's picture as it settles; median and worst of several.
// Every program ends with SIGTERM, which must end it in order (status 0).
//
// Usage: bench_app_xvfb_bench [--program PATH (default: BUILD/app/tunewell)] [--play-seconds N]
//          [--idle-seconds N] [--starts N] [--repeats N] [--folder-files N] [--details]
#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/app_process.h"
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
    for (const char* sub : {"config/Tarvik", "state", "data", "cache", "runtime", "Music"})
      fs::create_directories(root_ / sub);
    fs::permissions(root_ / "runtime", fs::perms::owner_all);
  }
  ~PrivateHome() {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  PrivateHome(const PrivateHome&) = delete;
  PrivateHome& operator=(const PrivateHome&) = delete;

  fs::path path(const char* sub) const { return root_ / sub; }
  fs::path settings() const { return root_ / "config/Tarvik/Settings.xml"; }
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
            "TUNEWELL_BACKLIGHT=0",
            "TUNEWELL_LOG",
            "TUNEWELL_AUDIO",
            "SDL_AUDIODRIVER=dummy",
            "SDL_VIDEODRIVER=x11"};
  }
  std::string output() const { return (root_ / "state/output.txt").string(); }

 private:
  fs::path root_;
};

double ms_between(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* pattern, ...) {
  char text[512];
  va_list arguments;
  va_start(arguments, pattern);
  std::vsnprintf(text, sizeof text, pattern, arguments);
  va_end(arguments);
  return text;
}

// ---- the table ------------------------------------------------------------------------

struct Row {
  std::string figure, value, goal, how;
};

class Table {
 public:
  void add(std::string figure, std::string value, std::string goal, std::string how) {
    rows_.push_back({std::move(figure), std::move(value), std::move(goal), std::move(how)});
  }
  void print() const {
    std::size_t widths[3] = {6, 5, 4};
    for (const Row& r : rows_) {
      widths[0] = std::max(widths[0], r.figure.size());
      widths[1] = std::max(widths[1], r.value.size());
      widths[2] = std::max(widths[2], r.goal.size());
    }
    auto line = [&](const std::string& a, const std::string& b, const std::string& c, const std::string& d) {
      std::printf("%-*s | %-*s | %-*s | %s\n", static_cast<int>(widths[0]), a.c_str(), static_cast<int>(widths[1]),
                  b.c_str(), static_cast<int>(widths[2]), c.c_str(), d.c_str());
    };
    line("figure", "value", "goal", "how it was measured");
    line(std::string(widths[0], '-'), std::string(widths[1], '-'), std::string(widths[2], '-'), "---");
    for (const Row& r : rows_) line(r.figure, r.value, r.goal, r.how);
  }

 private:
  std::vector<Row> rows_;
};

// Several timings of one thing in milliseconds, as "median M ms, worst W ms (N)".
std::string spread(std::vector<double> ms) {
  if (ms.empty()) return "not measured";
  std::sort(ms.begin(), ms.end());
  return format("median %.0f ms, worst %.0f ms (%zu)", ms[ms.size() / 2], ms.back(), ms.size());
}

// ---- driving the window ---------------------------------------------------------------

bool is_black(const std::vector<char>& raw) {
  return !raw.empty() && std::all_of(raw.begin(), raw.end(), [](char c) { return c == 0; });
}

// Runs xdotool to its end; false when it fails.
bool xdotool(const std::string& arguments) {
  return std::system(("xdotool " + arguments + " >/dev/null 2>&1").c_str()) == 0;
}

// Waits until the window's picture has not changed for `quiet` (at most `limit`).
void wait_settled(appbench::XWindows& x, std::uint64_t window, std::chrono::milliseconds quiet,
                  std::chrono::milliseconds limit = 20s) {
  std::vector<char> last = x.read_raw(window);
  Clock::time_point since = Clock::now();
  const Clock::time_point start = since;
  while (Clock::now() - since < quiet && Clock::now() - start < limit) {
    std::this_thread::sleep_for(10ms);
    std::vector<char> now = x.read_raw(window);
    if (now != last) {
      last = std::move(now);
      since = Clock::now();
    }
  }
}

// Keys typed one after the other (xdotool's key names, separated by spaces), then the
// picture left to settle.
bool type_keys(appbench::XWindows& x, std::uint64_t window, const std::string& keys, std::chrono::milliseconds quiet) {
  const bool ok = xdotool("key --delay 120 " + keys);
  wait_settled(x, window, quiet);
  return ok;
}

// What a key press did to the window: the first change of its picture and the last one
// before it kept still for the quiet time, counted from the moment the press reached the
// window; negative when the picture never changed.
struct Reaction {
  double first_ms = -1;
  double settled_ms = -1;
  double cpu_ms = 0;        // the program's CPU time (every thread) from before the press to the end
  bool press_seen = false;  // else counted from the start of xdotool
  double poll_ms = 0;       // the mean time between two looks at the window
};

Reaction time_key(appbench::XWindows& x, std::uint64_t window, pid_t pid, const appbench::KeyPressWatch& presses,
                  const std::string& key, std::chrono::milliseconds quiet, bool first_change_only = false) {
  Reaction r;
  std::vector<char> last = x.read_raw(window);
  const appbench::ProcessSample before = appbench::sample_process(pid);
  const long presses_before = presses.count();
  const Clock::time_point spawned = Clock::now();
  apptest::RunningProgram typing("/usr/bin/xdotool", {"key", key}, {});
  Clock::time_point first{}, latest{};
  long looks = 0;
  for (;;) {
    const Clock::time_point now = Clock::now();
    if (now - spawned > 10s) break;
    if (latest != Clock::time_point{} && (first_change_only || now - latest > quiet)) break;
    std::vector<char> picture = x.read_raw(window);
    ++looks;
    if (picture != last) {
      latest = Clock::now();
      if (first == Clock::time_point{}) first = latest;
      last = std::move(picture);
    }
    std::this_thread::sleep_for(500us);
  }
  r.poll_ms = looks ? ms_between(spawned, Clock::now()) / static_cast<double>(looks) : 0;
  r.cpu_ms = 1000 * appbench::difference(pid, before, appbench::sample_process(pid), 1).cpu_share;
  typing.wait(5s);
  Clock::time_point pressed = spawned;
  if (presses.count() > presses_before) {
    pressed = presses.last();
    r.press_seen = true;
  }
  if (first != Clock::time_point{}) {
    r.first_ms = ms_between(pressed, first);
    r.settled_ms = ms_between(pressed, latest);
  }
  return r;
}

// Ends the program as a session does; false unless it ends in order.
bool stop(apptest::RunningProgram& program, const char* what) {
  program.signal(SIGTERM);
  const int status = program.wait(10s);
  if (status != 0) std::printf("%s: SIGTERM ended the program with status %d (expected 0)\n", what, status);
  return status == 0;
}

// The program's window once it shows, with the keyboard focus; 0 after 20 s.
std::uint64_t wait_for_window(appbench::XWindows& x, pid_t pid) {
  const Clock::time_point start = Clock::now();
  std::uint64_t window = 0;
  while (!(window = x.find(pid)))
    if (Clock::now() - start > 20s) return 0;
    else std::this_thread::sleep_for(10ms);
  xdotool("windowfocus --sync " + std::to_string(window));
  return window;
}

// ---- one interval of a running program --------------------------------------------------

struct Watched {
  appbench::IntervalFigures figures;
  long rss_start_kb = 0, rss_end_kb = 0, rss_peak_kb = 0;
  long anon_start_kb = 0, anon_end_kb = 0;
  int picture_changes = 0;  // of the samples taken once a second
  int samples = 0;
  bool black_throughout = true;
};

// Watches the program for `length`: /proc at both ends, its memory and window once a
// second (reading the window costs the X server, not the program).
Watched watch(appbench::XWindows& x, std::uint64_t window, pid_t pid, std::chrono::seconds length) {
  Watched w;
  const appbench::ProcessSample before = appbench::sample_process(pid);
  const Clock::time_point start = Clock::now();
  w.rss_start_kb = w.rss_peak_kb = before.rss_kb;
  w.anon_start_kb = before.anon_kb;
  std::vector<char> last = x.read_raw(window);
  w.black_throughout = is_black(last);
  for (long second = 1; second <= length.count(); ++second) {
    std::this_thread::sleep_until(start + std::chrono::seconds(second));
    std::vector<char> picture = x.read_raw(window);
    ++w.samples;
    if (picture != last) ++w.picture_changes;
    if (!is_black(picture)) w.black_throughout = false;
    last = std::move(picture);
    const appbench::ProcessSample now = appbench::sample_process(pid);
    w.rss_peak_kb = std::max(w.rss_peak_kb, now.rss_kb);
    if (second == length.count()) {
      w.figures = appbench::difference(pid, before, now, std::chrono::duration<double>(Clock::now() - start).count());
      w.rss_end_kb = now.rss_kb;
      w.anon_end_kb = now.anon_kb;
    }
  }
  return w;
}

void add_interval_rows(Table& table, const std::string& what, const Watched& w, bool details) {
  const appbench::IntervalFigures& f = w.figures;
  const std::string over = format("%.0f s", f.seconds);
  table.add(what + ": CPU", format("%.3f %% of one core (GUI thread %.3f %%)", 100 * f.cpu_share, 100 * f.gui_cpu_share),
            "<= 0.5 %", "schedstat run time of every thread, /proc/PID/task/*/schedstat, over " + over);
  table.add(what + ": resident memory",
            format("%.1f MB -> %.1f MB (%+.0f kB; heap+stacks %+.0f kB), peak %.1f MB", w.rss_start_kb / 1024.0,
                   w.rss_end_kb / 1024.0, static_cast<double>(w.rss_end_kb - w.rss_start_kb),
                   static_cast<double>(w.anon_end_kb - w.anon_start_kb), w.rss_peak_kb / 1024.0),
            "no growth", "VmRSS and RssAnon of /proc/PID/status at start and end, peak of 1 s samples, over " + over);
  table.add(what + ": wake-ups",
            format("%.1f /s (GUI thread %.1f /s; voluntary %.1f /s)", f.switches / f.seconds,
                   f.gui_switches / f.seconds, f.voluntary / f.seconds),
            "", "context switches, voluntary + involuntary, of every thread, /proc/PID/task/*/status, over " + over);
  table.add(what + ": pictures shown",
            format("%d of %d once-a-second looks changed%s", w.picture_changes, w.samples,
                   w.black_throughout ? ", all black" : ""),
            "", "the window read back from the X server once a second");
  if (details) {
    std::printf("%s, per thread:\n", what.c_str());
    for (const std::string& line : f.per_thread) std::printf("%s\n", line.c_str());
  }
}

// ---- the scenes -------------------------------------------------------------------------

// A tune of `seconds` as an MP3, made with sox and lame; empty when they are missing.
std::string make_mp3(const fs::path& folder, int seconds) {
  const std::string wav = (folder / "tune.wav").string(), mp3 = (folder / "Tune.mp3").string();
  const std::string command = "sox -n -r 44100 -c 2 -b 16 '" + wav + "' synth " + std::to_string(seconds) +
                              " pluck C4 pluck E4 vol 0.5 2>/dev/null && lame --quiet -b 128 '" + wav + "' '" + mp3 +
                              "' && rm -f '" + wav + "'";
  return std::system(command.c_str()) == 0 ? mp3 : std::string();
}

// Start to the first painted frame: from the start of the process until its window first
// shows the picture it keeps (read back about every millisecond), and until it first
// shows anything but black.
bool measure_starts(appbench::XWindows& x, const std::string& program, int starts, Table& table) {
  bool ok = true;
  std::vector<double> first_pictures, settled;
  for (int i = 0; i < starts; ++i) {
    PrivateHome home;
    const Clock::time_point start = Clock::now();
    apptest::RunningProgram running(program, {}, home.environment(), home.output());
    struct Seen {
      Clock::time_point at;
      std::vector<char> picture;
    };
    std::vector<Seen> changes;
    std::uint64_t window = 0;
    Clock::time_point last_change = Clock::now();
    while (Clock::now() - start < 20s) {
      if (!window) window = x.find(running.pid());
      if (window) {
        std::vector<char> now = x.read_raw(window);
        if (!now.empty() && (changes.empty() || changes.back().picture != now)) {
          changes.push_back({Clock::now(), std::move(now)});
          last_change = Clock::now();
        } else if (!changes.empty() && Clock::now() - last_change > 1500ms) {
          break;
        }
      }
      std::this_thread::sleep_for(500us);
    }
    ok = stop(running, "start") && ok;
    const auto shown = std::find_if(changes.begin(), changes.end(), [](const Seen& s) { return !is_black(s.picture); });
    if (shown == changes.end()) {
      std::printf("start: the window never showed a picture\n");
      ok = false;
      continue;
    }
    first_pictures.push_back(ms_between(start, shown->at));
    const auto kept = std::find_if(changes.begin(), changes.end(),
                                   [&](const Seen& s) { return s.picture == changes.back().picture; });
    settled.push_back(ms_between(start, kept->at));
  }
  table.add("start to first painted frame", spread(settled), "",
            "process start to the window first showing the picture it keeps (1.5 s unchanged), read back ~1/ms");
  table.add("start to first non-black picture", spread(first_pictures), "", "as above, the first picture not all black");
  return ok;
}

// Idle with nothing loaded, after 3 s to settle.
bool measure_idle(appbench::XWindows& x, const std::string& program, int seconds, Table& table, bool details) {
  PrivateHome home;
  apptest::RunningProgram running(program, {}, home.environment(), home.output());
  const std::uint64_t window = wait_for_window(x, running.pid());
  if (!window) {
    std::printf("idle: no window\n");
    return false;
  }
  std::this_thread::sleep_for(3s);
  const Watched w = watch(x, window, running.pid(), std::chrono::seconds(seconds));
  const appbench::IntervalFigures& f = w.figures;
  table.add("idle, nothing loaded: wake-ups",
            format("%ld in %.0f s (GUI thread %ld); CPU %.3f %%", f.switches, f.seconds, f.gui_switches,
                   100 * f.cpu_share),
            "0", "context switches, voluntary + involuntary, of every thread, /proc/PID/task/*/status");
  table.add("idle, nothing loaded: resident memory",
            format("%.1f MB (%+.0f kB over %.0f s)", w.rss_end_kb / 1024.0,
                   static_cast<double>(w.rss_end_kb - w.rss_start_kb), f.seconds),
            "", "VmRSS of /proc/PID/status");
  if (details) {
    std::printf("idle, per thread:\n");
    for (const std::string& line : f.per_thread) std::printf("%s\n", line.c_str());
  }
  return stop(running, "idle");
}

// Playing an MP3 with the window shown, then with the screen off as the user turns it
// off: Menu (F2) > Screen off > After 10 seconds, and no input since.
bool measure_playing(appbench::XWindows& x, const std::string& program, int seconds, Table& table, bool details) {
  PrivateHome home;
  const std::string mp3 = make_mp3(home.path("Music"), std::max(240, 2 * seconds + 60));
  if (mp3.empty()) {
    std::printf("playing: sox or lame is missing (scripts/install-deps.sh)\n");
    return false;
  }
  apptest::RunningProgram running(program, {mp3}, home.environment(), home.output());
  const std::uint64_t window = wait_for_window(x, running.pid());
  if (!window) {
    std::printf("playing: no window\n");
    return false;
  }
  bool ok = true;
  std::this_thread::sleep_for(3s);  // started, painted, the file open and playing
  const Watched shown = watch(x, window, running.pid(), std::chrono::seconds(seconds));
  add_interval_rows(table, "playing MP3, screen on", shown, details);

  // The main menu while playing: Stop, Random order, Repeat, Bass boost, Screen off >
  // (Never, After 10 seconds, ...).
  appbench::KeyPressWatch presses(window);
  type_keys(x, window, "F2 Down Down Down Down Right Down", 300ms);
  const Reaction chosen = time_key(x, window, running.pid(), presses, "Return", 300ms, true);
  const Clock::time_point chosen_at = chosen.press_seen ? presses.last() : Clock::now();
  Clock::time_point dark{};
  while (Clock::now() - chosen_at < 30s) {
    if (is_black(x.read_raw(window))) {
      dark = Clock::now();
      break;
    }
    std::this_thread::sleep_for(50ms);
  }
  if (dark == Clock::time_point{}) {
    std::printf("screen off: the window never went dark after \"After 10 seconds\" was chosen\n");
    table.add("screen off after 10 s without input", "never went dark", "10 s", "Menu > Screen off > After 10 seconds");
    ok = false;
  } else {
    table.add("screen off after 10 s without input", format("%.1f s", ms_between(chosen_at, dark) / 1000),
              "10-11 s", "Return on \"After 10 seconds\" to the window read back all black, every 50 ms");
    const Watched off = watch(x, window, running.pid(), std::chrono::seconds(seconds));
    add_interval_rows(table, "playing MP3, screen off", off, details);
    table.add("playing MP3: resident memory over both",
              format("%.1f MB -> %.1f MB (%+.0f kB in %.0f s)", shown.rss_start_kb / 1024.0, off.rss_end_kb / 1024.0,
                     static_cast<double>(off.rss_end_kb - shown.rss_start_kb),
                     shown.figures.seconds + off.figures.seconds + ms_between(chosen_at, dark) / 1000),
              "no growth", "VmRSS from the start of the screen-on minute to the end of the screen-off one");
    // Any key wakes the screen; Shift does nothing else.
    const Reaction back = time_key(x, window, running.pid(), presses, "shift", 300ms, true);
    table.add("screen back on at a key", back.first_ms < 0 ? std::string("stayed dark") : format("%.0f ms", back.first_ms),
              "", "Shift pressed to the first change of the window, read back about every " +
                      format("%.1f ms", back.poll_ms));
    if (back.first_ms < 0) ok = false;
  }
  return stop(running, "playing") && ok;
}

// The language files beside the program in the menu's order: by name without regard to
// (ASCII) case.
std::vector<std::string> language_names(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec))
    if (entry.path().extension() == ".lng") names.push_back(entry.path().filename().string());
  auto lower = [](std::string s) {
    for (char& c : s)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
  };
  std::sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) { return lower(a) < lower(b); });
  return names;
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Opening a folder of `files` files, opening the main menu and switching the language, in
// one program with nothing loaded; each `repeats` times.
bool measure_reactions(appbench::XWindows& x, const std::string& program, int repeats, int files, Table& table) {
  PrivateHome home;
  const fs::path big = home.path("Music") / "Big";
  fs::create_directories(big);
  for (int i = 0; i < files; ++i) std::ofstream(big / format("Track %05d.mp3", i));
  std::ofstream(home.settings()) << "<Settings>\n  <Filelist CurrentFolder=\"" << home.path("Music").string()
                                 << "\" SelectedPath=\"" << big.string() << "\" />\n</Settings>\n";
  apptest::RunningProgram running(program, {}, home.environment(), home.output());
  const std::uint64_t window = wait_for_window(x, running.pid());
  if (!window) {
    std::printf("reactions: no window\n");
    return false;
  }
  bool ok = true;
  wait_settled(x, window, 1500ms);
  appbench::KeyPressWatch presses(window);
  double poll_ms = 0;
  int polls = 0;
  bool all_seen = true;
  // Per kind: the wall time to the settled picture, and the program's CPU time for it.
  struct Timings {
    std::vector<double> wall, cpu;
  };
  auto note = [&](const Reaction& r, Timings& into, const char* what) {
    poll_ms += r.poll_ms;
    ++polls;
    all_seen = all_seen && r.press_seen;
    if (r.settled_ms < 0) {
      std::printf("%s: the window did not change\n", what);
      ok = false;
    } else {
      into.wall.push_back(r.settled_ms);
      into.cpu.push_back(r.cpu_ms);
    }
  };

  // Return on the folder's row opens it; Escape goes back up with the folder selected.
  Timings folder;
  for (int i = 0; i < repeats; ++i) {
    note(time_key(x, window, running.pid(), presses, "Return", 1000ms), folder, "folder");
    type_keys(x, window, "Escape", 700ms);
  }
  // The right soft key opens the main menu; Escape closes it.
  Timings menu;
  for (int i = 0; i < repeats; ++i) {
    note(time_key(x, window, running.pid(), presses, "F2", 1000ms), menu, "menu");
    type_keys(x, window, "Escape", 500ms);
  }
  // Menu > Language > a language, from English to another and back: Refresh list, Random
  // order, Repeat, Bass boost, Screen off, Language > (the language files by name).
  const std::vector<std::string> names = language_names(fs::path(program).parent_path());
  const auto english = std::find(names.begin(), names.end(), "English.lng");
  const std::size_t other = english == names.begin() ? 1 : 0;
  Timings language;
  if (english == names.end() || names.size() < 2) {
    std::printf("language: English.lng and another language file are needed beside the program\n");
    ok = false;
  } else {
    for (int i = 0; i < repeats; ++i) {
      const std::size_t target = i % 2 == 0 ? other : static_cast<std::size_t>(english - names.begin());
      std::string keys = "F2 Down Down Down Down Down Right";
      for (std::size_t k = 0; k < target; ++k) keys += " Down";
      type_keys(x, window, keys, 300ms);
      note(time_key(x, window, running.pid(), presses, "Return", 1000ms), language, "language");
      if (read_file(home.settings()).find(names[target]) == std::string::npos) {
        std::printf("language: the settings do not name %s after it was chosen\n", names[target].c_str());
        ok = false;
      }
    }
  }
  const std::string how = ", from the press reaching the window to its picture's last change before 1 s without"
                          " any (read back about every " +
                          format("%.1f ms", polls ? poll_ms / polls : 0.0) + ")" +
                          (all_seen ? "" : "; some presses unseen, counted from xdotool's start");
  auto row = [&](const std::string& figure, const Timings& t, const std::string& what) {
    table.add(figure, spread(t.wall), "", what + how);
    table.add(figure + ": CPU", spread(t.cpu), "", "the program's CPU time for it, every thread (schedstat)");
  };
  row(format("opening a folder of %d files", files), folder, "Return on the folder's row");
  row("opening the main menu", menu, "F2 (the right soft key)");
  row("switching the language", language,
      "Return on Menu > Language > " + (names.size() > other ? names[other] : std::string("?")) + " or English.lng");
  return stop(running, "reactions") && ok;
}

}  // namespace

int main(int argc, char** argv) {
  std::string program = appbench::program_beside_benchmarks();
  int play_seconds = 60, idle_seconds = 60, starts = 5, repeats = 5, folder_files = 5000;
  bool details = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--details") {
      details = true;
      continue;
    }
    if (i + 1 >= argc) break;
    if (a == "--program") program = argv[++i];
    else if (a == "--play-seconds") play_seconds = std::max(1, std::atoi(argv[++i]));
    else if (a == "--idle-seconds") idle_seconds = std::max(1, std::atoi(argv[++i]));
    else if (a == "--starts") starts = std::max(1, std::atoi(argv[++i]));
    else if (a == "--repeats") repeats = std::max(1, std::atoi(argv[++i]));
    else if (a == "--folder-files") folder_files = std::max(1, std::atoi(argv[++i]));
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
  if (std::system("command -v xdotool >/dev/null") != 0) {
    std::printf("app_xvfb: xdotool is missing (scripts/install-deps.sh)\n");
    return 1;
  }
  XInitThreads();
  appbench::XWindows x;
  if (!x.is_open()) {
    std::printf("app_xvfb: cannot open the X display %s\n", display);
    return 1;
  }
  const std::string load_before = appbench::load_average();
  Table table;
  bool ok = measure_starts(x, program, starts, table);
  ok = measure_idle(x, program, idle_seconds, table, details) && ok;
  ok = measure_playing(x, program, play_seconds, table, details) && ok;
  ok = measure_reactions(x, program, repeats, folder_files, table) && ok;
  std::printf("the program: %s, 480x640 Pocket PC, default skin; machine load (1, 5, 15 min) %s before, %s after\n",
              program.c_str(), load_before.c_str(), appbench::load_average().c_str());
  table.print();
  return ok ? 0 : 1;
}
