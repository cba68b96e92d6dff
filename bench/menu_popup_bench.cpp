// Opening a soft key's menu of the size of the player's main menu (twelve entries, one of
// them a submenu) on the headless screen of the test skin: the time from the soft key's
// press to the composed frame that shows the menu (the menu filled by its owner, laid
// out, painted over the forms and presented). One iteration is one opening; the menu is
// closed again outside the measured time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "bench/form_bench_support.h"
#include "platform/display/headless/display_headless.h"
#include "platform/event_loop/headless/event_loop_headless.h"
#include "skinner/forms/device_screen.h"
#include "skinner/forms/form.h"
#include "skinner/menus/control_menu_main.h"
#include "skinner/menus/menu_main_button.h"
#include "skinner/skin/properties.h"

namespace {

using Clock = std::chrono::steady_clock;

// The "Menu" soft key: eleven entries and a submenu of five.
class MainMenu final : public skinner::MenuMainSubMenu {
 public:
  explicit MainMenu(skinner::Container& form) : MenuMainSubMenu(form, u"Menu", u"Menu", 0, u"#smartphone_menu#") {}
  bool on_menu_popup(skinner::MenuEntry& entry) override {
    if (entry.id != id()) return false;
    for (const char16_t* text : {u"&Play", u"&Next track", u"Pre&vious track", u"&Stop", u"&Refresh list", u"R&andom",
                                 u"Re&peat", u"&Equalizer", u"Screen &off", u"&Help", u"A&bout", u"E&xit"}) {
      skinner::MenuEntry e;
      e.id = e.text = text;
      e.checked = e.id == u"R&andom";
      e.separator_after = e.id == u"&Stop" || e.id == u"&Equalizer";
      entry.children.push_back(e);
    }
    for (const char16_t* text : {u"&Never", u"&10 seconds", u"&30 seconds", u"&1 minute", u"&2 minutes"}) {
      skinner::MenuEntry e;
      e.id = e.text = text;
      entry.children[8].children.push_back(e);
    }
    return true;
  }
};

// Marks the moment an open menu's loop first waits: the frame with the menu is out.
class Stopwatch final : platform::MessageHandler {
 public:
  explicit Stopwatch(platform::EventLoop& loop) : loop_(loop), target_(loop.add_target(this)) {}
  ~Stopwatch() override { loop_.remove_target(target_); }
  void arm() { loop_.set_timer(target_, 1, 1); }
  Clock::time_point shown_at;
  bool menu_open = false;
  skinner::DeviceScreen* screen = nullptr;
  platform::DisplayHeadless* display = nullptr;

 private:
  void handle_message(const platform::Message&) override {
    shown_at = Clock::now();
    loop_.kill_timer(target_, 1);
    menu_open = screen->overlay() != nullptr;
    display->key_down(platform::key::escape);
  }
  platform::EventLoop& loop_;
  platform::TargetId target_;
};

void open_menu(benchmark::State& state, skinner::Point size) {
  formbench::TestSkin skin;
  platform::EventLoopHeadless loop;
  auto properties = std::make_unique<skinner::Properties>(skin.path(), size, skinner::DeviceKind::pocket_pc);
  auto display = std::make_unique<platform::DisplayHeadless>(size.x, size.y, &loop);
  platform::DisplayHeadless& shown = *display;
  skinner::DeviceScreen screen(loop, std::move(display), skinner::DeviceKind::pocket_pc);
  skinner::Form form(nullptr, *properties, u"FormTest", nullptr);
  skinner::ControlMenuMain main(form, u"MenuMain");
  MainMenu menu(form);
  loop.run_until_idle();
  Stopwatch stopwatch(loop);
  stopwatch.screen = &screen;
  stopwatch.display = &shown;
  for (auto _ : state) {
    stopwatch.arm();
    stopwatch.menu_open = false;
    shown.key_down(platform::key::soft_right);
    const Clock::time_point pressed = Clock::now();
    loop.run_until_idle();
    if (!stopwatch.menu_open) {
      state.SkipWithError("the menu did not open");
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(stopwatch.shown_at - pressed).count());
  }
  state.counters["pixels"] = static_cast<double>(size.x) * size.y;
}

void BM_OpenMainMenu240x320(benchmark::State& state) { open_menu(state, {240, 320}); }
void BM_OpenMainMenu480x640(benchmark::State& state) { open_menu(state, {480, 640}); }

BENCHMARK(BM_OpenMainMenu240x320)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenMainMenu480x640)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
