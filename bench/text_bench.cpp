// Drawing one 40-character line of text through the canvas, as a frame draws a title:
// Latin only (the common case, which must stay as fast as it was), mixed Latin, Cyrillic
// and Chinese (fallback faces), Hebrew and Arabic (bidi and shaping); and measuring the
// Latin line, which the ellipsis does a few times for each line it shortens. One iteration
// is one line drawn or measured into a 480 x 40 bitmap, with the glyph caches warm.
#include <benchmark/benchmark.h>

#include <string>

#include "skinner/graphics/bitmap.h"
#include "skinner/graphics/canvas_impl.h"
#include "skinner/graphics/font.h"

namespace {

const std::u16string lines[] = {
    u"Tunewell plays Ode to Joy, 4th movement.",    // 40 Latin characters
    u"Tunewell: Песня о Родине 月亮代表我的心 Live!!!",  // Latin, Cyrillic and Chinese
    u"שיר השירים אשר לשלמה - Song of Songs 1:1",    // Hebrew and Latin
    u"أم كلثوم - إنت عمري (Enta Omri) live 164",     // Arabic and Latin
};
const char* const names[] = {"latin", "latin+cyrillic+cjk", "hebrew+latin", "arabic+latin"};

void DrawLine(benchmark::State& state) {
  const std::u16string& text = lines[state.range(0)];
  skinner::Font font(1);
  font.set_description(u"9 0 0 0 Tahoma");
  skinner::Bitmap bitmap(480, 40, 0xFF000000u);
  skinner::CanvasImpl canvas(bitmap, {0, 0}, {480, 40});
  for (auto _ : state) {
    canvas.draw_text(font, text, skinner::Color{255, 255, 255, 0}, {0, 0}, {480, 40}, 0, 1);
    benchmark::DoNotOptimize(bitmap.pixels().data());
  }
  state.SetLabel(names[state.range(0)]);
}

void MeasureLine(benchmark::State& state) {
  const std::u16string& text = lines[state.range(0)];
  skinner::Font font(1);
  font.set_description(u"9 0 0 0 Tahoma");
  for (auto _ : state) benchmark::DoNotOptimize(font.measure_text(text));
  state.SetLabel(names[state.range(0)]);
}

BENCHMARK(DrawLine)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK(MeasureLine)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
