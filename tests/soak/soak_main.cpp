// tunewell_soak: the player for a long run, headless and fast. The real main form on the
// shipped default skin plays a generated music tree on the null sound output while a
// random user (SoakDriver) plays, skips, seeks, pauses, stops, browses, and switches
// random order, the equalizer and every shipped language, thousands of times a second on
// the virtual clock. Files open on a thread of their own as in the program, a third of
// them a few milliseconds late, and half the time the next step comes while one is still
// opening. After every step, once no file is opening, what the form shows must agree
// with the player (FormStateCheck); after the warm-up and at the end, both times idle at the top of the
// music tree, the heap in use and the open descriptors must not have grown.
//
// Environment: SOAK_SECONDS (wall time, default 60), SOAK_SEED (default 1).
// Exit status: 0 when the run held, 1 at the first mismatch or growth, 2 when it could
// not start. A step that takes more than a minute ends the run (a hang) with status 3.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "audio/play_chain_factory.h"
#include "foundation/paths.h"
#include "player/form_main.h"
#include "tests/soak/form_state_check.h"
#include "tests/soak/music_tree.h"
#include "tests/soak/resource_usage.h"
#include "tests/soak/soak_driver.h"
#include "tests/support/headless_application.h"
#include "tests/support/headless_program.h"
#include "tests/support/test_support.h"

namespace soak_main {

using Clock = std::chrono::steady_clock;

// The heap may grow by this much between the warm-up and the end. Both are measured in
// the same idle state, so what is alive is the same; what may differ is the glyph and
// text caches a long run fills (bounded by the texts there are) and allocator slack.
// A leak of a few bytes a step exceeds it within a ten-minute run.
constexpr std::int64_t heap_growth_limit = 1 << 20;

std::int64_t environment_number(const char* name, std::int64_t fallback) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return fallback;
  char* end = nullptr;
  const long long value = std::strtoll(text, &end, 10);
  if (*end != '\0' || value < 0) {
    std::cerr << "soak: " << name << "=" << text << " is not a number; using " << fallback << "\n";
    return fallback;
  }
  return value;
}

// Ends the process when no step finishes for a minute: a hang is a failure, not a wait.
class Watchdog {
 public:
  explicit Watchdog(std::uint32_t seed) : seed_(seed), thread_([this] { watch(); }) {}
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> hold(mutex_);
      done_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  void stepping(std::int64_t step, const char* kind) {
    kind_.store(kind);
    step_.store(step);
  }

 private:
  void watch() {
    std::unique_lock<std::mutex> hold(mutex_);
    std::int64_t seen = -1;
    while (!done_) {
      if (wake_.wait_for(hold, std::chrono::seconds(60), [this] { return done_; })) return;
      const std::int64_t now = step_.load();
      if (now == seen) {
        std::fprintf(stderr, "soak: FAILED: step %lld (%s, seed %u) did not finish in a minute\n",
                     static_cast<long long>(now), kind_.load(), static_cast<unsigned>(seed_));
        std::fflush(stderr);
        std::_Exit(3);
      }
      seen = now;
    }
  }

  const std::uint32_t seed_;
  std::atomic<std::int64_t> step_{0};
  std::atomic<const char*> kind_{"start"};
  std::mutex mutex_;
  std::condition_variable wake_;
  bool done_ = false;
  std::thread thread_;
};

void print_usage(const char* when, const soak::ResourceUsage& u) {
  std::printf("  %-8s heap %10lld B (+ %lld B mapped)  RSS %10lld B  fds %lld\n", when,
              static_cast<long long>(u.heap_bytes), static_cast<long long>(u.mapped_bytes),
              static_cast<long long>(u.rss_bytes), static_cast<long long>(u.open_fds));
}

int run() {
  // Line by line: a run that ends early still leaves what it measured.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const std::int64_t seconds = environment_number("SOAK_SECONDS", 60);
  const auto seed = static_cast<std::uint32_t>(environment_number("SOAK_SEED", 1));

  soak::MusicTree music;
  if (!music.create()) return 2;
  test::HeadlessApplication app;
  test::ScopedEnv music_dir{"XDG_MUSIC_DIR", music.root_path()};
  test::HeadlessProgram program(app.loop());
  for (const char* language : {"English", "Deutsch", "Français", "Español", "Русский", "中文", "עברית"})
    program.copy_shipped(std::string(language) + ".lng");
  program.copy_shipped("Equalizer.xml");
  if (!program.open_screen()) {
    std::cerr << "soak: the shipped skin in " << test::shipped_program_dir << " does not load; build tunewell_app_data\n";
    return 2;
  }
  player::FormMainEnvironment environment;
  environment.seed = [seed] { return seed; };
  // Files open on their own thread as in the program; some take a few milliseconds, as on
  // a slow card, so that steps also come while a file is opening.
  environment.open_wait = std::chrono::milliseconds(1);
  environment.chain_factory = [opens = std::make_shared<std::atomic<unsigned>>(0)](std::u16string_view path) {
    const unsigned n = opens->fetch_add(1);
    if (n % 3 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1 + n % 4));
    return audio::create_play_chain(path);
  };
  player::FormMain& form = program.build(std::move(environment));
  if (form.files().current_folder() != music.root()) {
    std::cerr << "soak: the form did not open the music tree\n";
    return 2;
  }

  soak::SoakDriver driver(app.loop(), program, seed, music.root(), program.config.file("Equalizer.xml"));
  soak::FormStateCheck check(form, *program.properties, program.config.file("Settings.xml"));
  std::printf("soak: seed %u, %lld s, %d files in %d folders under %s\n", static_cast<unsigned>(seed),
              static_cast<long long>(seconds), music.file_count(), music.folder_count(), music.root_path().c_str());
  std::fflush(stdout);

  Watchdog watchdog(seed);
  const Clock::time_point start = Clock::now();
  const Clock::time_point end = start + std::chrono::seconds(seconds);
  // Every tenth of the run the form goes idle and the heap is read: the first of these
  // after warm_steps is the warm-up's figure; the others show the trend.
  const Clock::duration tenth = std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(seconds)) / 10;
  Clock::time_point next_look = start + tenth;
  constexpr std::int64_t warm_steps = 2000;
  bool warm = false;
  soak::ResourceUsage at_warm_up;
  std::int64_t step = 0;
  std::string failure;
  for (Clock::time_point now = start; now < end; now = Clock::now()) {
    ++step;
    watchdog.stepping(step, "choosing");
    const char* kind = driver.step();
    watchdog.stepping(step, kind);
    // The form is checked once the file it asked for is open.
    if (!form.controller().is_opening()) failure = check.check();
    if (!failure.empty()) {
      std::printf("soak: FAILED at step %lld (%s), seed %u: %s\n", static_cast<long long>(step), kind,
                  static_cast<unsigned>(seed), failure.c_str());
      return 1;
    }
    if (now >= next_look) {
      next_look += tenth;
      driver.go_idle();
      const soak::ResourceUsage usage = soak::ResourceUsage::read();
      std::printf("  step %8lld: heap %lld B, RSS %lld B, fds %lld%s\n", static_cast<long long>(step),
                  static_cast<long long>(usage.heap_in_use()), static_cast<long long>(usage.rss_bytes),
                  static_cast<long long>(usage.open_fds), !warm && step >= warm_steps ? " (warm-up)" : "");
      std::fflush(stdout);
      if (!warm && step >= warm_steps) {
        at_warm_up = usage;
        warm = true;
      }
    }
  }
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  driver.go_idle();
  if (!warm) at_warm_up = soak::ResourceUsage::read();  // too short a run: no growth to see
  const soak::ResourceUsage at_end = soak::ResourceUsage::read();
  failure = check.check();

  std::printf("soak: seed %u, %lld steps in %.1f s: %.0f steps/s\n", static_cast<unsigned>(seed),
              static_cast<long long>(step), elapsed, step / elapsed);
  for (const auto& [name, count] : driver.counts()) std::printf("  %-20s %lld\n", name.c_str(), static_cast<long long>(count));
  print_usage("warm-up", at_warm_up);
  print_usage("end", at_end);
  const std::int64_t heap_growth = at_end.heap_in_use() - at_warm_up.heap_in_use();
  const std::int64_t fd_growth = at_end.open_fds - at_warm_up.open_fds;
  std::printf("  growth   heap %lld B, RSS %lld B, fds %lld%s\n", static_cast<long long>(heap_growth),
              static_cast<long long>(at_end.rss_bytes - at_warm_up.rss_bytes), static_cast<long long>(fd_growth),
              warm ? "" : " (the run ended before its warm-up)");
  if (!failure.empty()) {
    std::printf("soak: FAILED idle at the end, seed %u: %s\n", static_cast<unsigned>(seed), failure.c_str());
    return 1;
  }
  if (heap_growth > heap_growth_limit) {
    std::printf("soak: FAILED: the heap grew by %lld B (limit %lld B)\n", static_cast<long long>(heap_growth),
                static_cast<long long>(heap_growth_limit));
    return 1;
  }
  if (fd_growth > 0) {
    std::printf("soak: FAILED: %lld more descriptors open\n", static_cast<long long>(fd_growth));
    return 1;
  }
  std::printf("soak: passed\n");
  return 0;
}

}  // namespace soak_main

int main() { return soak_main::run(); }
