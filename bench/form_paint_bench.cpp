// Painting a form of the test skin on the headless screen (the program's own painting,
// composition and present; no window system): a full repaint of the 480 x 640 form and of
// the 240 x 320 one, the repaint of one changed control (a button pressed and released in
// turn), and raising windows in turn. One iteration is one paint or one raise.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/form_bench_support.h"
#include "platform/display/headless/display_headless.h"
#include "platform/event_loop/headless/event_loop_headless.h"
#include "skinner/controls/control_button_base.h"
#include "skinner/forms/device_screen.h"
#include "skinner/forms/form.h"
#include "skinner/forms/form_window.h"
#include "skinner/skin/properties.h"

namespace {

struct Scene {
  explicit Scene(skinner::Point size) {
    properties = std::make_unique<skinner::Properties>(skin.path(), size, skinner::DeviceKind::pocket_pc);
    screen = std::make_unique<skinner::DeviceScreen>(
        loop, std::make_unique<platform::DisplayHeadless>(size.x, size.y, &loop), skinner::DeviceKind::pocket_pc);
    form = std::make_unique<skinner::Form>(nullptr, *properties, u"FormTest", nullptr);
    loop.run_until_idle();
  }
  ~Scene() {
    form.reset();
    screen.reset();
  }
  formbench::TestSkin skin;
  platform::EventLoopHeadless loop;
  std::unique_ptr<skinner::Properties> properties;
  std::unique_ptr<skinner::DeviceScreen> screen;
  std::unique_ptr<skinner::Form> form;
};

void full_repaint(benchmark::State& state, skinner::Point size) {
  Scene scene(size);
  for (auto _ : state) {
    scene.form->impl().invalidate_all();
    scene.screen->update();
  }
  state.counters["pixels"] = static_cast<double>(size.x) * size.y;
}

void BM_FullRepaint480x640(benchmark::State& state) { full_repaint(state, {480, 640}); }
void BM_FullRepaint240x320(benchmark::State& state) { full_repaint(state, {240, 320}); }

void BM_OneControlRepaint480x640(benchmark::State& state) {
  Scene scene({480, 640});
  auto* button = dynamic_cast<skinner::ControlButtonBase*>(scene.form->find_control(u"btnPlay"));
  if (!button) {
    state.SkipWithError("the test skin has no btnPlay button");
    return;
  }
  bool pressed = false;
  for (auto _ : state) {
    pressed = !pressed;
    button->set_pressed(pressed);
    scene.screen->update();
  }
  state.counters["area"] = static_cast<double>(button->size().x) * button->size().y;
}

// Presses on windows that are not in front raise them in turn: the form and a small
// window over it (the form is activated and placed again at each of its raises), or two
// small windows over the form (the raise alone).
void bring_to_front(benchmark::State& state, bool with_form) {
  Scene scene({480, 640});
  const skinner::Bitmap surface(240, 160, 0xFF336699u);
  skinner::FormWindow first(*scene.screen, nullptr, u"first");
  skinner::FormWindow second(*scene.screen, nullptr, u"second");
  first.set_surface(&surface);
  second.set_surface(&surface);
  first.move({120, 200}, {240, 160});
  second.move({160, 240}, {240, 160});
  scene.loop.run_until_idle();
  skinner::FormWindow* windows[] = {with_form ? &scene.form->impl().window() : &first, &second};
  int next = 0;
  for (auto _ : state) {
    scene.screen->bring_to_front(*windows[next]);
    next ^= 1;
  }
}

void BM_BringToFrontFormAndWindow480x640(benchmark::State& state) { bring_to_front(state, true); }
void BM_BringToFrontTwoWindows480x640(benchmark::State& state) { bring_to_front(state, false); }

BENCHMARK(BM_FullRepaint480x640)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullRepaint240x320)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OneControlRepaint480x640)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BringToFrontFormAndWindow480x640)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BringToFrontTwoWindows480x640)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
