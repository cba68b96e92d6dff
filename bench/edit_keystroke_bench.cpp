// A keystroke in an edit field holding 200 characters, on the headless screen: the key
// goes from the display through the form to the field, which changes its text, measures
// it again and keeps the caret in view; then the screen repaints the field and presents
// it. One iteration is one keystroke with its repaint: a character typed and a Backspace
// in turn, at the end of the text (scrolled to the right) or at its start.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/form_bench_support.h"
#include "platform/display/headless/display_headless.h"
#include "platform/event_loop/headless/event_loop_headless.h"
#include "skinner/controls/control_edit.h"
#include "skinner/forms/device_screen.h"
#include "skinner/forms/form.h"
#include "skinner/skin/properties.h"

namespace {

constexpr int characters = 200;

struct Scene {
  Scene() {
    properties = std::make_unique<skinner::Properties>(skin.path(), skinner::Point{240, 320},
                                                       skinner::DeviceKind::pocket_pc);
    auto owned = std::make_unique<platform::DisplayHeadless>(240, 320, &loop);
    display = owned.get();
    screen = std::make_unique<skinner::DeviceScreen>(loop, std::move(owned), skinner::DeviceKind::pocket_pc);
    form = std::make_unique<skinner::Form>(nullptr, *properties, u"FormTest", nullptr);
    edit = std::make_unique<skinner::ControlEdit>(*form, u"edtBench", skinner::SkinBinding::detached);
    edit->set_design_rect({8, 114}, {184, 24});
    form->layout(form->origin(), form->current_size());
    form->set_active(true);
    edit->take_focus();
    std::u16string text;
    for (int i = 0; i < characters; ++i) text += static_cast<char16_t>(i % 7 == 6 ? u' ' : u'a' + i % 26);
    edit->set_text(text);
    loop.run_until_idle();
    screen->update();
  }
  ~Scene() {
    edit.reset();
    form.reset();
    screen.reset();
  }
  formbench::TestSkin skin;
  platform::EventLoopHeadless loop;
  platform::DisplayHeadless* display = nullptr;
  std::unique_ptr<skinner::Properties> properties;
  std::unique_ptr<skinner::DeviceScreen> screen;
  std::unique_ptr<skinner::Form> form;
  std::unique_ptr<skinner::ControlEdit> edit;
};

void keystrokes(benchmark::State& state, int place_key) {
  Scene scene;
  scene.display->key_down(place_key);
  scene.loop.run_until_idle();
  scene.screen->update();
  const int presents = scene.display->presents();
  bool type = true;
  for (auto _ : state) {
    if (type)
      scene.display->key_down(platform::key::a + 23, U'x');
    else
      scene.display->key_down(platform::key::backspace);
    type = !type;
    scene.loop.run_until_idle();
    scene.screen->update();
  }
  if (scene.edit->text().size() < characters) state.SkipWithError("the keys did not reach the field");
  state.counters["presents"] =
      benchmark::Counter(static_cast<double>(scene.display->presents() - presents), benchmark::Counter::kAvgIterations);
}

void BM_EditKeystrokeAtTheEnd200(benchmark::State& state) { keystrokes(state, platform::key::end); }
void BM_EditKeystrokeAtTheStart200(benchmark::State& state) { keystrokes(state, platform::key::home); }

BENCHMARK(BM_EditKeystrokeAtTheEnd200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EditKeystrokeAtTheStart200)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
