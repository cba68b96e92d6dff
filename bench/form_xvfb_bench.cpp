// The form of the test skin in a real SDL window (480 x 640), on the program's SDL event
// loop, in an X server (bench/xvfb.sh runs it under Xvfb):
//  (a) idle: the form's modal loop with nothing happening, 10 s: how often the GUI thread
//      wakes up (voluntary context switches, and returns from its waits in the display).
//      Goal: 0. Then the same with the power manager's 1 s timer: goal 10.
//  (b) input to repaint: a stylus press or release pushed into SDL's queue from another
//      thread while the GUI thread sleeps, until the repainted button has been handed to
//      the window system (the present returned). Median and 99th percentile.
//
// Usage: bench_form_xvfb_bench [--idle-seconds N] [--presses N]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/form_bench_support.h"
#include "platform/display/sdl/display_sdl.h"
#include "platform/event_loop/event_loop.h"
#include "platform/system/system.h"
#include "skinner/forms/device_screen.h"
#include "skinner/forms/form.h"
#include "skinner/forms/power_manager.h"
#include "skinner/skin/properties.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int width = 480, height = 640;

long voluntary_switches(std::uint64_t tid) {
  std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::atol(line.c_str() + 24);
  return -1;
}

// Forwards everything to the SDL display and notes when each present returns.
class TimedDisplay final : public platform::Display {
 public:
  explicit TimedDisplay(std::unique_ptr<platform::DisplaySdl> inner) : inner_(std::move(inner)) {}
  platform::DisplaySdl& sdl() { return *inner_; }

  std::atomic<std::int64_t> pushed_ns{0};
  std::vector<double> latencies_ms;

  int width() const override { return inner_->width(); }
  int height() const override { return inner_->height(); }
  void set_input_target(platform::TargetId target) override { inner_->set_input_target(target); }
  void present(const std::uint32_t* pixels, int stride, platform::ScreenRect changed) override {
    inner_->present(pixels, stride, changed);
    const std::int64_t pushed = pushed_ns.exchange(0);
    if (pushed != 0)
      latencies_ms.push_back((Clock::now().time_since_epoch().count() - pushed) / 1e6);
  }
  void set_title(std::string_view utf8) override { inner_->set_title(utf8); }
  void set_cursor(platform::SystemCursor cursor) override { inner_->set_cursor(cursor); }
  void set_visible(bool visible) override { inner_->set_visible(visible); }
  void capture_pointer(bool capture) override { inner_->capture_pointer(capture); }
  void show_input_panel(bool show) override { inner_->show_input_panel(show); }
  void message_box(std::string_view c, std::string_view t) override { inner_->message_box(c, t); }
  bool modifier_down(int key_code) const override { return inner_->modifier_down(key_code); }
  bool has_focus() const override { return inner_->has_focus(); }
  void set_blanked(bool blanked) override { inner_->set_blanked(blanked); }
  bool is_blanked() const override { return inner_->is_blanked(); }
  bool wait_input(int timeout_ms, platform::Message& out) override { return inner_->wait_input(timeout_ms, out); }
  bool poll_input(platform::Message& out) override { return inner_->poll_input(out); }
  void wake() override { inner_->wake(); }

 private:
  std::unique_ptr<platform::DisplaySdl> inner_;
};

// Each figure runs the form's modal loop while a driver thread acts and measures; the
// driver ends the loop with the form's private end message, so the form can run again.
void idle(skinner::Form& form, platform::EventLoop& loop, int seconds, bool with_power_manager) {
  std::unique_ptr<skinner::PowerManagerImpl> power;
  if (with_power_manager) {
    power = skinner::make_power_manager(form);
    power->set_interval(0);  // the check runs every second; the display stays on
  }
  const std::uint64_t gui = platform::sys::current_thread_id();
  long before = 0, after = 0;
  std::thread driver([&] {
    std::this_thread::sleep_for(std::chrono::seconds(1));  // let the window settle
    before = voluntary_switches(gui);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    after = voluntary_switches(gui);
    form.impl().window().post(skinner::form_msg::end_modal);
  });
  form.do_modal();
  driver.join();
  std::printf("idle %2d s%s: %ld wake-ups of the GUI thread (goal %d)\n", seconds,
              with_power_manager ? " with the power manager's 1 s timer" : "", after - before,
              with_power_manager ? seconds : 0);
}

void latency(skinner::Form& form, TimedDisplay& display, int presses) {
  skinner::Control* button = form.find_control(u"btnPlay");
  if (!button) {
    std::printf("latency: the test skin has no btnPlay\n");
    return;
  }
  // The button's centre on the screen.
  const skinner::Point at = form.impl().window().position() + button->position() +
                            skinner::Point{button->size().x / 2, button->size().y / 2};
  std::thread driver([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    for (int i = 0; i < presses; ++i) {
      display.pushed_ns = Clock::now().time_since_epoch().count();
      display.sdl().push_mouse_button(at.x, at.y, 1, i % 2 == 0);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    form.impl().window().post(skinner::form_msg::end_modal);
  });
  form.do_modal();
  driver.join();
  std::vector<double> l = display.latencies_ms;
  if (l.empty()) {
    std::printf("latency: no repaint followed the input\n");
    return;
  }
  std::sort(l.begin(), l.end());
  std::printf("input to repaint: %zu presses and releases, median %.3f ms, 99th percentile %.3f ms, max %.3f ms\n",
              l.size(), l[l.size() / 2], l[std::min(l.size() - 1, l.size() * 99 / 100)], l.back());
}

}  // namespace

int main(int argc, char** argv) {
  int idle_seconds = 10, presses = 200;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--idle-seconds")) idle_seconds = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "--presses")) presses = std::atoi(argv[i + 1]);
  }
  if (platform::sys::env("DISPLAY").empty()) {
    std::printf("skipped: no X display (bench/xvfb.sh runs this under Xvfb)\n");
    return 0;
  }
  formbench::TestSkin skin;
  skinner::Properties properties(skin.path(), {width, height}, skinner::DeviceKind::pocket_pc);
  auto loop = platform::make_event_loop_monotonic();
  std::string error;
  auto sdl = platform::DisplaySdl::open(width, height, false, "Tunewell bench", &error);
  if (!sdl) {
    std::fprintf(stderr, "no SDL window: %s\n", error.c_str());
    return 1;
  }
  auto timed = std::make_unique<TimedDisplay>(std::move(sdl));
  TimedDisplay& display = *timed;
  skinner::DeviceScreen screen(*loop, std::move(timed), skinner::DeviceKind::pocket_pc);
  skinner::Form form(nullptr, properties, u"FormTest", nullptr);

  idle(form, *loop, idle_seconds, false);
  idle(form, *loop, idle_seconds, true);
  latency(form, display, presses);
  std::printf("display waits returned %llu times in all\n", static_cast<unsigned long long>(display.sdl().wakeups()));
  return 0;
}
