// Decoding time of our PNG decoder against libpng's on the same files, both producing
// 8-bit B, G, R, A pixels. The images are generated like skin art and screenshots:
// gradients, hard-edged text-like strokes and a little noise, written by libpng at its
// default compression and filter choice.
//
// Prints one line per image with the thread CPU time per decode and the ratio
// ours / libpng (below 1 is faster than libpng).
// Lines slower than 1.5 times libpng are marked; the exit status is 1 only when an image
// decodes differently.
#include <algorithm>
#include <ctime>
#include <utility>
#include <cstdio>
#include <string>
#include <vector>

#include "skinner/graphics/png_decoder.h"
#include "tests/skinner/graphics/png_reference.h"

namespace {

struct Set {
  const char* name;
  std::uint32_t width, height;
  int color_type;
  int depth;
  bool interlaced;
};

const Set kSets[] = {
    {"skin RGBA", 64, 64, PNG_COLOR_TYPE_RGB_ALPHA, 8, false},
    {"skin RGBA", 128, 128, PNG_COLOR_TYPE_RGB_ALPHA, 8, false},
    {"skin RGBA", 256, 256, PNG_COLOR_TYPE_RGB_ALPHA, 8, false},
    {"skin RGB", 64, 64, PNG_COLOR_TYPE_RGB, 8, false},
    {"skin RGB", 128, 128, PNG_COLOR_TYPE_RGB, 8, false},
    {"skin RGB", 256, 256, PNG_COLOR_TYPE_RGB, 8, false},
    {"skin palette", 128, 128, PNG_COLOR_TYPE_PALETTE, 8, false},
    {"skin grey 4-bit", 128, 128, PNG_COLOR_TYPE_GRAY, 4, false},
    {"skin RGBA Adam7", 128, 128, PNG_COLOR_TYPE_RGB_ALPHA, 8, true},
    {"screen RGB", 480, 640, PNG_COLOR_TYPE_RGB, 8, false},
    {"screen RGBA", 480, 640, PNG_COLOR_TYPE_RGB_ALPHA, 8, false},
    {"screen RGB", 960, 1280, PNG_COLOR_TYPE_RGB, 8, false},
    {"screen RGBA", 960, 1280, PNG_COLOR_TYPE_RGB_ALPHA, 8, false},
    {"screen RGB Adam7", 480, 640, PNG_COLOR_TYPE_RGB, 8, true},
    {"screen RGB 16-bit", 480, 640, PNG_COLOR_TYPE_RGB, 16, false},
};

// CPU time of this thread, so that other work on a busy machine counts less.
double cpu_seconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

template <typename Decode>
double run(Decode& decode, int iterations) {
  const double start = cpu_seconds();
  for (int i = 0; i < iterations; ++i) decode();
  return (cpu_seconds() - start) / iterations;
}

// Seconds per decode for each decoder: the best of several rounds, each long enough to
// time well, the two decoders taking turns so that both see the same machine.
template <typename Ours, typename Theirs>
std::pair<double, double> time_both(Ours&& ours, Theirs&& theirs) {
  int iterations = 1;
  while (run(ours, iterations) * iterations < 0.03) iterations *= 2;
  double best_ours = 1e9;
  double best_theirs = 1e9;
  for (int round = 0; round < 9; ++round) {
    best_ours = std::min(best_ours, run(ours, iterations));
    best_theirs = std::min(best_theirs, run(theirs, iterations));
  }
  return {best_ours, best_theirs};
}

}  // namespace

int main() {
  int status = 0;
  double worst = 0;
  std::printf("%-20s %10s %9s %11s %11s %7s\n", "image", "size", "bytes", "ours ms", "libpng ms", "ratio");
  for (const Set& set : kSets) {
    const auto image = test::png::make_image(set.width, set.height, set.depth, set.color_type, set.interlaced, 42, 4);
    const std::vector<std::uint8_t> file = test::png::encode(image);
    const test::png::Decoded reference = test::png::decode_reference(file);
    const skinner::Bitmap ours = skinner::PngDecoder::decode(file);
    if (!reference.ok || ours.empty() || ours.pixels() != reference.pixels) {
      std::printf("%-20s decodes differently from libpng\n", set.name);
      status = 1;
      continue;
    }
    std::size_t sink = 0;
    const auto [ours_s, libpng_s] =
        time_both([&] { sink += skinner::PngDecoder::decode(file).pixels().size(); },
                  [&] { sink += test::png::decode_reference(file).pixels.size(); });
    const double ratio = ours_s / libpng_s;
    worst = std::max(worst, ratio);
    const std::string size = std::to_string(set.width) + "x" + std::to_string(set.height);
    std::printf("%-20s %10s %9zu %11.3f %11.3f %7.2f%s\n", set.name, size.c_str(), file.size(), ours_s * 1e3,
                libpng_s * 1e3, ratio, ratio > 1.5 ? "  over the limit" : "");
    if (sink == 0) status = 1;
  }
  std::printf("worst ratio ours/libpng: %.2f (limit 1.50)\n", worst);
  return status;
}
