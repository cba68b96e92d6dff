// Drawing a nine-part picture over a whole 480 x 640 screen: tiled and stretched, without
// a mask, with a hard mask and with an alpha mask. One iteration is one draw.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "skinner/graphics/bitmap.h"
#include "skinner/graphics/nine_part.h"

namespace {

using skinner::Bitmap;

// A 64 x 64 panel picture with 16-pixel corners, a patterned middle, and masks that are
// opaque in the middle and soft or cut at the corners.
struct Panel {
  Bitmap colour{64, 64};
  Bitmap hard{64, 64};
  Bitmap alpha{64, 64};

  Panel() {
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        colour.set_pixel(x, y, 0xFF000000u | static_cast<std::uint32_t>(x * 4) << 16 | static_cast<std::uint32_t>(y * 4) << 8 | 0x40);
        const int edge = std::min(std::min(x, 63 - x), std::min(y, 63 - y));
        hard.set_pixel(x, y, edge < 2 ? 0xFF000000u : 0xFFFFFFFFu);
        const std::uint32_t a = static_cast<std::uint32_t>(std::min(255, edge * 32));
        alpha.set_pixel(x, y, 0xFF000000u | a << 16 | a << 8 | a);
      }
  }
};

enum Mask { none, hard, alpha };

void DrawNinePart(benchmark::State& state) {
  static const Panel panel;
  const int fill_mode = static_cast<int>(state.range(0));
  const Mask mask = static_cast<Mask>(state.range(1));
  Bitmap screen(480, 640, 0xFF202020);
  skinner::NinePartSource source;
  source.colour = &panel.colour;
  source.mask = mask == none ? nullptr : mask == hard ? &panel.hard : &panel.alpha;
  source.alpha = mask == alpha;
  source.p1 = {0, 0};
  source.p2 = {16, 16};
  source.p3 = {48, 48};
  source.p4 = {64, 64};
  source.fill_mode = fill_mode;
  for (auto _ : state) {
    skinner::draw_nine_part(screen, screen.bounds(), source, {0, 0}, {480, 640});
    benchmark::DoNotOptimize(screen.pixels().data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 480 * 640);
  state.SetLabel(std::string(fill_mode ? "stretch" : "tile") + (mask == none ? "" : mask == hard ? " hard mask" : " alpha mask"));
}

BENCHMARK(DrawNinePart)->ArgsProduct({{0, 1}, {none, hard, alpha}})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
