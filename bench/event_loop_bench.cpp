// Figures of the GUI thread's event loop (the program's, make_event_loop_monotonic), on
// each of the two ways it sleeps:
//  queue: no display installed (before the window opens, or a program without one): the
//         GUI thread waits on the loop's own condition variable.
//  sdl:   an SDL display (an X11 window) installed as the loop's input source, as in the
//         running program: the GUI thread waits in SDL_WaitEventTimeout, and a post wakes
//         it by pushing an SDL event. Needs an X server; bench/xvfb.sh runs this
//         path under an Xvfb of its own, and without DISPLAY it is skipped.
// For each:
//  (a) idle: the loop blocked in get() with nothing posted and no timers; how often the
//      GUI thread wakes up meanwhile (voluntary context switches). Goal: 0.
//  (b) a 200 ms repeating timer, like the main form's status refresh: wake-ups of the
//      GUI thread per timer message. Goal: 1.
//  (c) latency: a completion notified from a worker thread until RunL runs on the GUI
//      thread; median and 99th percentile over many posts. Goal: median within 1 ms.
//
// Usage: bench_event_loop_bench [--idle-seconds N] [--timer-seconds N] [--posts N]
//                               [--path queue|sdl|both]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/active.h"
#include "foundation/application.h"
#include "foundation/thread.h"
#include "platform/display/sdl/display_sdl.h"
#include "platform/event_loop/event_loop.h"
#include "platform/system/system.h"

namespace {

using Clock = std::chrono::steady_clock;

// A field ("voluntary_ctxt_switches", say) of a thread's status, or the thread's state
// letter for "State"; read from /proc.
std::string status_field(std::uint64_t tid, const std::string& field) {
  std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(field + ":", 0) == 0) {
      std::size_t v = line.find_first_not_of(" \t", field.size() + 1);
      return v == std::string::npos ? std::string() : line.substr(v);
    }
  return {};
}

long switches(std::uint64_t tid, const char* kind) { return std::atol(status_field(tid, kind).c_str()); }

// Waits (by looking, not by sleeping in turn) until the thread sleeps in a wait.
void wait_until_sleeping(std::uint64_t tid) {
  while (status_field(tid, "State").rfind("S", 0) != 0) std::this_thread::yield();
}

enum class Path { queue, sdl };

const char* name_of(Path path) { return path == Path::queue ? "queue" : "sdl"; }

// Puts the loop on the path: for sdl, opens a small SDL window and installs it as the
// loop's input source (removed again when the object goes). False when no window opens.
class OnPath {
 public:
  OnPath(platform::EventLoop& loop, Path path) : loop_(loop) {
    if (path == Path::queue) return;
    std::string error;
    display_ = platform::DisplaySdl::open(160, 120, false, "Tunewell event loop bench", &error);
    if (!display_) {
      std::fprintf(stderr, "no SDL window: %s\n", error.c_str());
      failed_ = true;
      return;
    }
    loop_.set_input_source(display_.get());
    // What the window system sends a new window (exposure, focus) is taken now, so the
    // figures count only the loop's own wake-ups.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    platform::Message m;
    while (display_->poll_input(m)) {
    }
  }
  ~OnPath() {
    if (display_) loop_.set_input_source(nullptr);
  }
  bool failed() const { return failed_; }
  std::uint64_t display_wakeups() const { return display_ ? display_->wakeups() : 0; }

 private:
  platform::EventLoop& loop_;
  std::unique_ptr<platform::DisplaySdl> display_;
  bool failed_ = false;
};

void idle_loop(Path path, int seconds) {
  auto loop = platform::make_event_loop_monotonic();
  OnPath on(*loop, path);
  if (on.failed()) return;
  struct Sink : platform::MessageHandler {
    void handle_message(const platform::Message&) override {}
  } sink;
  const platform::TargetId target = loop->add_target(&sink);
  const std::uint64_t gui = platform::sys::current_thread_id();
  long voluntary = 0, involuntary = 0;

  std::thread monitor([&] {
    wait_until_sleeping(gui);
    const long v0 = switches(gui, "voluntary_ctxt_switches");
    const long n0 = switches(gui, "nonvoluntary_ctxt_switches");
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    voluntary = switches(gui, "voluntary_ctxt_switches") - v0;
    involuntary = switches(gui, "nonvoluntary_ctxt_switches") - n0;
    loop->post(platform::Message{target, platform::msg::user, 0, 0});  // lets get() return
  });
  platform::Message m;
  const bool got = loop->get(m);
  monitor.join();
  std::printf("[%s] idle loop, %d s blocked in get(): %ld voluntary and %ld involuntary context switches "
              "of the GUI thread (goal 0)%s\n",
              name_of(path), seconds, voluntary, involuntary, got ? "" : " [get failed]");
}

void repeating_timer(Path path, int seconds) {
  auto loop = platform::make_event_loop_monotonic();
  OnPath on(*loop, path);
  if (on.failed()) return;
  const std::uint64_t gui = platform::sys::current_thread_id();
  struct Counter : platform::MessageHandler {
    void handle_message(const platform::Message& m) override {
      if (m.id == platform::msg::timer) ++ticks;
    }
    int ticks = 0;
  } counter;
  const platform::TargetId target = loop->add_target(&counter);
  const long v0 = switches(gui, "voluntary_ctxt_switches");
  loop->set_timer(target, 1, 200);
  const auto end = Clock::now() + std::chrono::seconds(seconds);
  platform::Message m;
  while (Clock::now() < end && loop->get(m)) loop->dispatch(m);
  const long woke = switches(gui, "voluntary_ctxt_switches") - v0;
  std::printf("[%s] 200 ms repeating timer for %d s: %d timer messages, %ld wake-ups of the GUI thread (goal: one "
              "per message)\n",
              name_of(path), seconds, counter.ticks, woke);
}

// The active object the worker completes; RunL notes the time and issues the next request.
class Completion final : public liba::CActive {
 public:
  Completion(int posts, platform::EventLoop& loop) : posts_(posts), loop_(loop) { latencies_us.reserve(posts); }

  void start() {
    set_active();
    ready.set();
  }
  void RunL() override {
    const auto now = Clock::now();
    latencies_us.push_back(std::chrono::duration<double, std::micro>(now - posted_at).count());
    if (static_cast<int>(latencies_us.size()) < posts_)
      start();
    else
      loop_.post_quit(0);
  }
  void DoCancel() override { notify(); }

  liba::Event ready;         // the worker may notify
  Clock::time_point posted_at;  // written by the worker before notify, read in RunL
  std::vector<double> latencies_us;

 private:
  int posts_;
  platform::EventLoop& loop_;
};

void completion_latency(Path path, int posts) {
  os::Application app(nullptr, u"TunewellBench");  // the program's loop
  platform::EventLoop& loop = app.loop();
  OnPath on(loop, path);
  if (on.failed()) return;
  Completion completion(posts, loop);
  const std::uint64_t gui = platform::sys::current_thread_id();

  std::thread worker([&] {
    for (int i = 0; i < posts; ++i) {
      completion.ready.wait();
      completion.ready.reset();
      // Notify only once the GUI thread sleeps in its wait, as a phone-line event or the
      // player's end-of-file arrives at an idle program.
      wait_until_sleeping(gui);
      completion.posted_at = Clock::now();
      completion.notify();
    }
  });
  completion.start();
  platform::Message m;
  while (loop.get(m)) loop.dispatch(m);
  worker.join();

  std::vector<double>& l = completion.latencies_us;
  std::sort(l.begin(), l.end());
  auto at = [&](double q) { return l[std::min(l.size() - 1, static_cast<std::size_t>(q * static_cast<double>(l.size())))]; };
  std::printf("[%s] completion latency, notify on a worker thread to RunL on the GUI thread, %zu posts: "
              "median %.1f us, 99th percentile %.1f us, max %.1f us (goal: median within 1000 us)\n",
              name_of(path), l.size(), at(0.5), at(0.99), l.back());
}

}  // namespace

int main(int argc, char** argv) {
  int idle_seconds = 10;
  int timer_seconds = 4;
  int posts = 10'000;
  std::string which = "both";
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--idle-seconds") == 0) idle_seconds = std::max(1, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--timer-seconds") == 0) timer_seconds = std::max(1, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--posts") == 0) posts = std::max(1, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--path") == 0) which = argv[i + 1];
  }
  for (Path path : {Path::queue, Path::sdl}) {
    if (which != "both" && which != name_of(path)) continue;
    if (path == Path::sdl && platform::sys::env("DISPLAY").empty()) {
      std::printf("[sdl] skipped: no X display (bench/xvfb.sh runs it under Xvfb)\n");
      continue;
    }
    idle_loop(path, idle_seconds);
    repeating_timer(path, timer_seconds);
    completion_latency(path, posts);
  }
  return 0;
}
