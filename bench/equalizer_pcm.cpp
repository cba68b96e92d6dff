// The equalizer's cost per stereo frame at 44.1 kHz with its default setting (80 Hz,
// 2 octaves, +8 dB), beside a plain copy of the same block, in the player's 16,384-frame
// pulls. "loud" drives the limiter hard (most half-waves are scaled); "quiet" leaves it
// idle, so the difference is the limiter's scaling.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <random>
#include <vector>

#include "audio/equalizer_pcm.h"

namespace {

constexpr int kFrames = 16384;
constexpr int kRate = 44100;

audio::PCMData block(double level, int index) {
  std::mt19937 random(static_cast<unsigned>(index));
  std::uniform_real_distribution<double> noise(-0.05, 0.05);
  std::vector<std::int16_t> s(2 * kFrames);
  for (int f = 0; f < kFrames; ++f) {
    const double t = static_cast<double>(index * kFrames + f) / kRate;
    for (int ch = 0; ch < 2; ++ch) {
      double x = level * std::sin(2 * std::numbers::pi * (80 + 3 * ch) * t) + 0.2 * std::sin(2 * std::numbers::pi * 1000 * t) +
                 noise(random);
      s[2 * f + ch] = static_cast<std::int16_t>(std::clamp(x, -1.0, 1.0) * 32767);
    }
  }
  audio::PCMData p;
  p.data = audio::SharedBuffer(s.data(), static_cast<std::int32_t>(s.size() * 2));
  p.channels = 2;
  p.bits_per_sample = 16;
  p.sample_rate = kRate;
  return p;
}

void report(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * kFrames);
  state.counters["per_frame"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kFrames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void equalizer(benchmark::State& state, double level) {
  std::vector<audio::PCMData> blocks;
  for (int i = 0; i < 8; ++i) blocks.push_back(block(level, i));
  audio::EqualizerPCM eq;
  eq.set_frequency(80);
  eq.set_width(2);
  eq.set_amplitude(8);
  std::size_t i = 0;
  for (auto _ : state) {
    audio::PCMData out;
    eq.process(out, blocks[i++ % blocks.size()]);
    benchmark::DoNotOptimize(out.data.data());
  }
  report(state);
}

void BM_EqualizerLoud(benchmark::State& state) { equalizer(state, 0.9); }
void BM_EqualizerQuiet(benchmark::State& state) { equalizer(state, 0.2); }

// The floor under the equalizer: only its fixed-point biquad (coefficients of the default
// setting, 28 fractional bits) over the same block, no limiter, no conversion back. Each
// output depends on the previous one through a 64-bit multiply, so this is latency-bound.
void BM_BiquadAlone(benchmark::State& state) {
  const audio::PCMData in = block(0.2, 0);
  const auto* s = reinterpret_cast<const std::int16_t*>(in.data.data());
  std::vector<std::int32_t> out(2 * kFrames);
  const double A = std::pow(10.0, 8 * 0.025), w0 = 2 * std::numbers::pi * 80 / kRate;
  const double alpha = std::sin(w0) * std::sinh(std::numbers::ln2 / 2 * 2), a0 = 1 + alpha / A;
  const auto q = [](double v) { return static_cast<std::uint64_t>(static_cast<std::int64_t>(v * 268435456.0)); };
  const std::uint64_t b0 = q((1 + alpha * A) / a0), a1 = q(-2 * std::cos(w0) / a0), b2 = q((1 - alpha * A) / a0),
                      a2 = q((1 - alpha / A) / a0);
  struct Channel {
    std::int32_t x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  };
  auto step = [&](Channel& c, std::int32_t x) {
    const std::uint64_t acc = b0 * static_cast<std::uint64_t>(static_cast<std::int64_t>(x)) +
                              a1 * static_cast<std::uint64_t>(static_cast<std::int64_t>(c.x1)) +
                              b2 * static_cast<std::uint64_t>(static_cast<std::int64_t>(c.x2)) -
                              a2 * static_cast<std::uint64_t>(static_cast<std::int64_t>(c.y2)) -
                              a1 * static_cast<std::uint64_t>(static_cast<std::int64_t>(c.y1));
    const auto y = static_cast<std::int32_t>(static_cast<std::int64_t>(acc) >> 28);
    c = Channel{x, c.x1, y, c.y1};
    return y;
  };
  Channel left, right;
  for (auto _ : state) {
    for (int f = 0; f < kFrames; ++f) {
      out[2 * f] = step(left, s[2 * f] * 4096);
      out[2 * f + 1] = step(right, s[2 * f + 1] * 4096);
    }
    benchmark::DoNotOptimize(out.data());
  }
  report(state);
}

void BM_PlainCopy(benchmark::State& state) {
  const audio::PCMData in = block(0.9, 0);
  for (auto _ : state) {
    audio::PCMData out = in;
    audio::SharedBuffer copy(in.data.size());
    std::memcpy(copy.writable(), in.data.data(), static_cast<std::size_t>(in.data.size()));
    out.data = copy;
    benchmark::DoNotOptimize(out.data.data());
  }
  report(state);
}

// The machine is shared: the fastest of several repetitions is the figure to compare.
double fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
#define TUNEWELL_BENCH(f) BENCHMARK(f)->Repetitions(7)->ComputeStatistics("min", fastest)->ReportAggregatesOnly(true)
TUNEWELL_BENCH(BM_EqualizerLoud);
TUNEWELL_BENCH(BM_EqualizerQuiet);
TUNEWELL_BENCH(BM_BiquadAlone);
TUNEWELL_BENCH(BM_PlainCopy);

}  // namespace

BENCHMARK_MAIN();
