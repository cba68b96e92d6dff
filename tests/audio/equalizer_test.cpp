// The equalizer against a model of its arithmetic computed here independently, over the
// whole stream at once: the biquad with 28-bit fixed-point coefficients, a tenth of a
// second of silence in front (the look-ahead delay), every half-wave between zero
// crossings limited, the end of the stream closing the last one, then the conversion
// back with saturation. The equalizer works block by block; for signals whose half-waves
// are shorter than its look-ahead the two must agree sample for sample, whatever the
// block sizes.
#include "audio/equalizer_pcm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

#include "platform/bytes/byte_order.h"
#include "tests/audio/audio_test_util.h"

namespace equalizer_test {

using audio::EqualizerPCM;
using audio::PCMData;
using audio_test::pcm;
using audio_test::ScriptedSource;

struct Coefficients {
  std::int64_t b0, b1, b2, a1, a2;
};

Coefficients design(double frequency, double width, double db, int rate) {
  const double A = std::pow(10.0, db / 40.0);
  const double w0 = 2.0 * std::numbers::pi * frequency / rate;
  const double alpha = std::sin(w0) * std::sinh(std::log(2.0) / 2.0 * width);
  const double a0 = 1.0 + alpha / A;
  auto q = [](double v) { return static_cast<std::int64_t>(v * 268435456.0); };
  return {q((1 + alpha * A) / a0), q(-2 * std::cos(w0) / a0), q((1 - alpha * A) / a0), q(-2 * std::cos(w0) / a0),
          q((1 - alpha / A) / a0)};
}

struct Model {
  std::vector<std::int32_t> filtered;  // the line before limiting (silence, then the filtered input)
  std::vector<std::int32_t> output;    // PCM samples as they leave
};

// `input` holds internal-scale samples, interleaved.
Model model(const std::vector<std::int32_t>& input, int channels, int rate, int bits, const Coefficients& k) {
  const std::size_t look_ahead = static_cast<std::size_t>(rate / 10) * channels;
  Model m;
  m.filtered.assign(look_ahead + input.size(), 0);
  for (int ch = 0; ch < channels; ++ch) {
    __int128 x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (std::size_t i = ch; i < input.size(); i += channels) {
      __int128 x = input[i];
      __int128 sum = k.b0 * x + k.b1 * x1 + k.b2 * x2 - k.a1 * y1 - k.a2 * y2;
      std::int32_t y = static_cast<std::int32_t>(static_cast<std::int64_t>(sum >> 28));
      x2 = x1;
      x1 = x;
      y2 = y1;
      y1 = y;
      m.filtered[look_ahead + i] = y;
    }
  }
  std::vector<std::int64_t> v(m.filtered.begin(), m.filtered.end());
  const std::size_t frames = v.size() / channels;
  for (int ch = 0; ch < channels; ++ch) {
    auto at = [&](std::size_t f) -> std::int64_t& { return v[f * channels + ch]; };
    std::size_t start = 0;
    while (start < frames) {
      std::size_t end = start + 1;
      while (end < frames && !((at(end - 1) >= 0 && at(end) < 0) || (at(end - 1) <= 0 && at(end) > 0))) ++end;
      std::int64_t peak = 0;
      for (std::size_t f = start; f < end; ++f) peak = std::max(peak, std::abs(at(f)));
      if (peak > 0x6000000) {
        std::int64_t target = peak > 0x8000000 ? 0x8000000 : (peak + 0x6000000) / 2;
        for (std::size_t f = start; f < end; ++f) at(f) = std::clamp<std::int64_t>(at(f) * target / peak, -0x8000000, 0x7FFFFFF);
      }
      start = end;
    }
  }
  for (std::int64_t s : v) {
    if (bits == 16)
      m.output.push_back(static_cast<std::int32_t>(std::clamp<std::int64_t>(s >> 12, -32768, 32767)));
    else
      m.output.push_back(static_cast<std::int32_t>(std::clamp<std::int64_t>((s >> 20) + 128, 0, 255)));
  }
  return m;
}

std::string to_bytes(const std::vector<std::int32_t>& samples, int bits) {
  std::string out;
  for (std::int32_t s : samples) {
    if (bits == 16)
      test::put_u16(out, static_cast<std::uint16_t>(s));
    else
      out.push_back(static_cast<char>(s));
  }
  return out;
}

std::vector<std::int32_t> samples_of(const std::string& bytes, int bits) {
  std::vector<std::int32_t> out;
  if (bits == 16) {
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
      out.push_back(static_cast<std::int16_t>(platform::load_le16(bytes.data() + i)));
  } else {
    for (char c : bytes) out.push_back(static_cast<std::uint8_t>(c));
  }
  return out;
}

// Pulls everything through the equalizer, the source answering in slices that cycle
// through `slices` frames. Returns the PCM samples of every block until the first empty one.
std::vector<std::int32_t> run(EqualizerPCM& eq, const std::vector<std::int32_t>& pcm_samples, int channels, int bits,
                              int rate, const std::vector<int>& slices) {
  ScriptedSource source;
  source.add(pcm(to_bytes(pcm_samples, bits), channels, bits, rate));
  audio::connect<PCMData>(&source, &eq);
  std::vector<std::int32_t> out;
  for (std::size_t i = 0;; ++i) {
    source.set_slice_limit(slices[i % slices.size()]);
    PCMData block;
    eq.get(block, 16384);
    if (block.data.empty()) break;
    EXPECT_EQ(block.channels, channels);
    EXPECT_EQ(block.bits_per_sample, bits);
    EXPECT_EQ(block.sample_rate, rate);
    auto s = samples_of(audio_test::bytes_of(block), bits);
    out.insert(out.end(), s.begin(), s.end());
  }
  PCMData after;
  EXPECT_TRUE(eq.get(after, 16384).data.empty());  // the look-ahead is handed out once
  audio::connect<PCMData>(&source, nullptr);
  return out;
}

std::vector<std::int32_t> internal(const std::vector<std::int32_t>& pcm_samples, int bits) {
  std::vector<std::int32_t> v;
  for (std::int32_t s : pcm_samples) v.push_back(bits == 16 ? s * 4096 : (s - 128) * 1048576);
  return v;
}

// A loud bass tone with a quieter treble tone and noise: the +8 dB boost at 80 Hz takes
// many half-waves past the knee and some past full scale.
std::vector<std::int32_t> music(int frames, int channels, int rate, int bits, double level) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> noise(-0.05, 0.05);
  std::vector<std::int32_t> out;
  for (int f = 0; f < frames; ++f) {
    double t = static_cast<double>(f) / rate;
    for (int ch = 0; ch < channels; ++ch) {
      double x = level * std::sin(2 * std::numbers::pi * (80 + 5 * ch) * t) * (0.5 + 0.5 * std::sin(2 * std::numbers::pi * 0.7 * t)) +
                 0.2 * std::sin(2 * std::numbers::pi * 1000 * t) + noise(random);
      x = std::clamp(x, -1.0, 1.0);
      out.push_back(bits == 16 ? static_cast<std::int32_t>(x * 32767) : static_cast<std::int32_t>(128 + x * 127));
    }
  }
  return out;
}

void set_defaults(EqualizerPCM& eq) {
  eq.set_frequency(80);
  eq.set_width(2);
  eq.set_amplitude(8);
}

struct ModelCase {
  const char* name;
  int channels, bits, rate, frames;
  double level;
  std::vector<int> slices;
};

TEST(Equalizer, MatchesTheModelSampleForSample) {
  const std::vector<ModelCase> cases = {
      {"stereo 16-bit 44.1 kHz, player-sized pulls", 2, 16, 44100, 44100 * 3, 0.9, {16384}},
      {"stereo 16-bit 44.1 kHz, odd slices", 2, 16, 44100, 44100 * 2, 0.9, {1, 1000, 4410, 7, 20000, 333}},
      {"mono 16-bit 22.05 kHz, quiet (the limiter rests)", 1, 16, 22050, 22050, 0.2, {4096}},
      {"mono 8-bit 8 kHz", 1, 8, 8000, 16000, 0.9, {100, 2500}},
      {"stereo 8-bit 11.025 kHz", 2, 8, 11025, 11025, 0.9, {16384}},
      {"a stream shorter than the look-ahead", 2, 16, 44100, 1000, 0.9, {300}},
  };
  for (const ModelCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto in = music(c.frames, c.channels, c.rate, c.bits, c.level);
    const Model expected = model(internal(in, c.bits), c.channels, c.rate, c.bits, design(80, 2, 8, c.rate));
    EqualizerPCM eq;
    set_defaults(eq);
    const auto got = run(eq, in, c.channels, c.bits, c.rate, c.slices);
    ASSERT_EQ(got.size(), expected.output.size());  // the input plus a tenth of a second
    for (std::size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], expected.output[i]) << "sample " << i;

    // The first tenth is the delay's silence.
    const std::size_t look_ahead = static_cast<std::size_t>(c.rate / 10) * c.channels;
    const std::int32_t silence = c.bits == 16 ? 0 : 128;
    EXPECT_TRUE(std::all_of(got.begin(), got.begin() + static_cast<std::ptrdiff_t>(look_ahead),
                            [&](std::int32_t s) { return s == silence; }));
    if (c.level > 0.5) {  // the cases meant to exercise the limiter do
      const bool past_knee = std::any_of(expected.filtered.begin(), expected.filtered.end(),
                                         [](std::int32_t v) { return std::abs(static_cast<std::int64_t>(v)) > 0x8000000; });
      EXPECT_TRUE(past_knee);
      if (c.bits == 16) {
        EXPECT_EQ(*std::max_element(got.begin(), got.end()), 32767);
        EXPECT_EQ(*std::min_element(got.begin(), got.end()), -32768);
      }
    }
  }
}

// A second, literal model: the equalizer's block-by-block steps as written down (line of
// look-ahead plus block, a limiter walk restarted from each channel's scan position, the
// line moved on by the block), for signals whose half-waves outlast the look-ahead, where
// the whole-stream model no longer applies. Frames that leave unlimited saturate, and the
// end of the stream hands out the line with its last half-wave closed.
class StreamingModel {
 public:
  StreamingModel(int channels, int rate, const Coefficients& k) : c_(channels), look_ahead_(rate / 10), k_(k) {}

  std::vector<std::int32_t> process(const std::vector<std::int32_t>& block) {  // internal scale in, PCM out
    const int n = static_cast<int>(block.size()) / c_;
    const int needed = look_ahead_ + n;
    line_.resize(static_cast<std::size_t>(needed) * c_, 0);
    for (int f = 0; f < n; ++f)
      for (int ch = 0; ch < c_; ++ch) {
        Memory& m = memory_[ch];
        const std::int64_t x = block[static_cast<std::size_t>(f) * c_ + ch];
        const __int128 sum = k_.b0 * static_cast<__int128>(x) + k_.b1 * static_cast<__int128>(m.x1) +
                             k_.b2 * static_cast<__int128>(m.x2) - k_.a1 * static_cast<__int128>(m.y1) -
                             k_.a2 * static_cast<__int128>(m.y2);
        const auto y = static_cast<std::int32_t>(static_cast<std::int64_t>(sum >> 28));
        m = {static_cast<std::int32_t>(x), m.x1, y, m.y1};
        line_[static_cast<std::size_t>(look_ahead_ + f) * c_ + ch] = y;
      }
    for (int ch = 0; ch < c_; ++ch) limit(ch, needed, false);
    std::vector<std::int32_t> out(line_.begin(), line_.begin() + static_cast<std::ptrdiff_t>(n) * c_);
    line_.erase(line_.begin(), line_.begin() + static_cast<std::ptrdiff_t>(n) * c_);
    for (int& s : scan_) s = std::max(s - n, 0);
    for (std::int32_t& v : out) v = static_cast<std::int32_t>(std::clamp(v >> 12, -32768, 32767));
    return out;
  }

  std::vector<std::int32_t> flush() {
    for (int ch = 0; ch < c_; ++ch) limit(ch, look_ahead_, true);
    std::vector<std::int32_t> out(line_.begin(), line_.begin() + static_cast<std::ptrdiff_t>(look_ahead_) * c_);
    for (std::int32_t& v : out) v = static_cast<std::int32_t>(std::clamp(v >> 12, -32768, 32767));
    return out;
  }

 private:
  struct Memory {
    std::int32_t x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  };

  void limit(int ch, int end, bool complete) {
    auto v = [&](int f) -> std::int32_t& { return line_[static_cast<std::size_t>(f) * c_ + ch]; };
    int s = scan_[ch];
    while (s < end) {
      std::int64_t peak = std::abs(static_cast<std::int64_t>(v(s)));
      int j = s + 1;
      while (j < end && !((v(j - 1) >= 0 && v(j) < 0) || (v(j - 1) <= 0 && v(j) > 0))) {
        peak = std::max(peak, std::abs(static_cast<std::int64_t>(v(j))));
        ++j;
      }
      if (j == end && v(end - 1) != 0 && !complete) break;
      if (peak > 0x6000000) {
        const std::int64_t target = peak > 0x8000000 ? 0x8000000 : (peak + 0x6000000) / 2;
        for (int f = s; f < j; ++f) v(f) = static_cast<std::int32_t>(std::clamp<std::int64_t>(v(f) * target / peak, -0x8000000, 0x7FFFFFF));
      }
      s = j;
    }
    scan_[ch] = s;
  }

  int c_, look_ahead_;
  Coefficients k_;
  Memory memory_[2];
  std::vector<std::int32_t> line_;
  int scan_[2] = {0, 0};
};

TEST(Equalizer, MatchesTheLiteralModelWhereHalfWavesOutlastTheLookAhead) {
  struct Case {
    const char* name;
    int channels, rate;
    double frequency, db;
    std::vector<int> slices;
    std::vector<std::int32_t> signal;
  };
  std::vector<std::int32_t> slow_sine, gated, slow_stereo;
  for (int f = 0; f < 2500; ++f) slow_sine.push_back(static_cast<std::int32_t>(30000 * std::sin(2 * std::numbers::pi * 3 * f / 1000)));
  // Loud bursts between stretches of digital silence, which the filter rings down into.
  for (int f = 0; f < 6000; ++f)
    gated.push_back((f / 700) % 2 ? 0 : static_cast<std::int32_t>(32000 * std::sin(2 * std::numbers::pi * 40 * f / 8000)));
  for (int f = 0; f < 3000; ++f) {
    slow_stereo.push_back(static_cast<std::int32_t>(28000 * std::sin(2 * std::numbers::pi * 4 * f / 1000)));
    slow_stereo.push_back(static_cast<std::int32_t>(20000 * std::sin(2 * std::numbers::pi * 60 * f / 1000)));
  }
  const std::vector<Case> cases = {
      {"3 Hz at 1 kHz in slices of 10", 1, 1000, 3, 12, {10}, slow_sine},
      {"3 Hz at 1 kHz in uneven slices", 1, 1000, 3, 12, {7, 130, 1, 64}, slow_sine},
      {"gated 40 Hz at 8 kHz", 1, 8000, 40, 12, {333, 50}, gated},
      {"stereo, one channel slow", 2, 1000, 4, 10, {9, 200}, slow_stereo},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Coefficients k = design(c.frequency, 2, c.db, c.rate);
    StreamingModel literal(c.channels, c.rate, k);
    std::vector<std::int32_t> expected;
    std::size_t at = 0;
    for (std::size_t i = 0; at < c.signal.size(); ++i) {
      const std::size_t take = std::min(static_cast<std::size_t>(c.slices[i % c.slices.size()]) * c.channels, c.signal.size() - at);
      std::vector<std::int32_t> block;
      for (std::size_t j = at; j < at + take; ++j) block.push_back(c.signal[j] * 4096);
      const auto out = literal.process(block);
      expected.insert(expected.end(), out.begin(), out.end());
      at += take;
    }
    const auto tail = literal.flush();
    expected.insert(expected.end(), tail.begin(), tail.end());

    EqualizerPCM eq;
    eq.set_frequency(c.frequency);
    eq.set_width(2);
    eq.set_amplitude(c.db);
    const auto got = run(eq, c.signal, c.channels, 16, c.rate, c.slices);
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], expected[i]) << "sample " << i;
  }
}

TEST(Equalizer, FramesLeavingUnlimitedSaturateInsteadOfWrapping) {
  // Half-waves of 3 Hz at 1 kHz are longer than the 100-frame look-ahead; fed in slices of
  // 10 frames, most of each leaves the line before its end is seen.
  const int rate = 1000;
  std::vector<std::int32_t> in;
  for (int f = 0; f < 2000; ++f) in.push_back(static_cast<std::int32_t>(30000 * std::sin(2 * std::numbers::pi * 3 * f / rate)));
  EqualizerPCM eq;
  eq.set_frequency(3);
  eq.set_width(2);
  eq.set_amplitude(12);
  const auto got = run(eq, in, 1, 16, rate, {10});
  const Model m = model(internal(in, 16), 1, rate, 16, design(3, 2, 12, rate));
  ASSERT_EQ(got.size(), m.filtered.size());
  int saturated = 0;
  for (std::size_t i = 0; i < got.size(); ++i) {
    const std::int64_t v = m.filtered[i];
    EXPECT_GE(got[i] * (v > 0 ? 1 : v < 0 ? -1 : 0), 0) << "sample " << i << " changed sign";
    if ((v >> 12) > 32767 && got[i] == 32767) ++saturated;
    if ((v >> 12) < -32768 && got[i] == -32768) ++saturated;
  }
  EXPECT_GT(saturated, 100);
}

TEST(Equalizer, OffPassesTheVeryBlockWithoutDelay) {
  EqualizerPCM eq;
  PCMData in = pcm(audio_test::counting_samples(100), 2, 16, 44100);
  PCMData out;
  eq.process(out, in);
  EXPECT_TRUE(out.data.shares_with(in.data));
  EXPECT_EQ(out.data.data(), in.data.data());
  EXPECT_EQ(out.data.size(), in.data.size());
}

TEST(Equalizer, SwitchingOffAndOnHandsOutTheWaitingTenthFirst) {
  const auto a = music(8820, 2, 44100, 16, 0.5);
  const auto c = music(8820, 2, 44100, 16, 0.6);
  const std::string b = audio_test::counting_samples(2000);
  auto block = [](const std::vector<std::int32_t>& s) { return pcm(to_bytes(s, 16), 2, 16, 44100); };

  EqualizerPCM eq;
  set_defaults(eq);
  PCMData out_a, out_b, out_c;
  eq.process(out_a, block(a));
  eq.set_amplitude(0);
  PCMData in_b = pcm(b, 2, 16, 44100);
  eq.process(out_b, in_b);
  EXPECT_EQ(out_b.data.data(), in_b.data.data());  // off: untouched, undelayed
  eq.set_amplitude(8);
  eq.process(out_c, block(c));

  // The same as if the off stretch had never happened (switching on clears the filter memory,
  // as any change of a parameter does).
  EqualizerPCM twin;
  set_defaults(twin);
  PCMData twin_a, twin_c;
  twin.process(twin_a, block(a));
  twin.set_amplitude(8);
  twin.process(twin_c, block(c));
  EXPECT_EQ(audio_test::bytes_of(out_c), audio_test::bytes_of(twin_c));
  // And its first tenth is the tail of `a`, not silence.
  const auto first = samples_of(audio_test::bytes_of(out_c).substr(0, 4410 * 4), 16);
  EXPECT_TRUE(std::any_of(first.begin(), first.end(), [](std::int32_t s) { return s != 0; }));
}

TEST(Equalizer, ResetStartsAfreshWithATenthOfSilence) {
  const auto in = music(8820, 2, 44100, 16, 0.9);
  EqualizerPCM eq;
  set_defaults(eq);
  PCMData first, again;
  eq.process(first, pcm(to_bytes(in, 16), 2, 16, 44100));
  eq.reset();
  eq.process(again, pcm(to_bytes(in, 16), 2, 16, 44100));
  EXPECT_EQ(audio_test::bytes_of(again), audio_test::bytes_of(first));
  const auto s = samples_of(audio_test::bytes_of(again), 16);
  EXPECT_TRUE(std::all_of(s.begin(), s.begin() + 4410 * 2, [](std::int32_t v) { return v == 0; }));
  EXPECT_FALSE(std::all_of(s.begin() + 4410 * 2, s.end(), [](std::int32_t v) { return v == 0; }));
}

TEST(Equalizer, PassesThroughWhatItCannotFilter) {
  struct Case {
    const char* name;
    double frequency, amplitude;
    int channels, bits, rate;
  };
  const std::vector<Case> cases = {
      {"22 kHz at 44.1 kHz, above the band limit", 22000, 8, 2, 16, 44100},
      {"24-bit", 80, 8, 2, 24, 44100},
      {"5 channels", 80, 8, 5, 16, 44100},
      {"a rate above 768 kHz", 80, 8, 2, 16, 2000000},
      {"an absurd gain", 80, 1e300, 2, 16, 44100},
      {"a NaN frequency", std::nan(""), 8, 2, 16, 44100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EqualizerPCM eq;
    eq.set_frequency(c.frequency);
    eq.set_width(2);
    eq.set_amplitude(c.amplitude);
    PCMData in = pcm(audio_test::counting_samples(static_cast<std::size_t>(c.channels) * 300 * (c.bits / 8) / 2),
                     c.channels, c.bits, c.rate);
    PCMData out;
    eq.process(out, in);
    EXPECT_EQ(out.data.data(), in.data.data());
  }
  // 20 kHz at 44.1 kHz is below the limit: filtered and delayed.
  EqualizerPCM eq;
  eq.set_frequency(20000);
  eq.set_width(2);
  eq.set_amplitude(8);
  PCMData in = pcm(audio_test::counting_samples(600), 2, 16, 44100);
  PCMData out;
  eq.process(out, in);
  EXPECT_NE(out.data.data(), in.data.data());
  EXPECT_EQ(out.data.size(), in.data.size());
}

// What an equalizer on its own makes of one format's samples: a tenth of silence, then
// every frame, the last tenth handed out at the end.
std::string alone(const std::vector<std::int32_t>& samples, int channels, int bits, int rate) {
  EqualizerPCM eq;
  set_defaults(eq);
  return to_bytes(run(eq, samples, channels, bits, rate, {16384}), bits);
}

// A change of format in the stream ends the old format's stretch as the end of a stream
// does: its look-ahead comes out, in the old format, before the first frame of the new
// one, which starts afresh. Both the pull and the push path.
TEST(Equalizer, AFormatChangeHandsOutTheLookAheadFirst) {
  struct Format {
    int channels, bits, rate;
  };
  struct Case {
    const char* name;
    Format a, b;
  };
  const std::vector<Case> cases = {
      {"rate 44.1 kHz to 22.05 kHz", {2, 16, 44100}, {2, 16, 22050}},
      {"stereo to mono", {2, 16, 22050}, {1, 16, 22050}},
      {"mono to stereo and 8 to 16 kHz", {1, 16, 8000}, {2, 16, 16000}},
      {"16 to 8 bits", {1, 16, 11025}, {1, 8, 11025}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto a = music(3000, c.a.channels, c.a.rate, c.a.bits, 0.9);
    const auto b = music(2500, c.b.channels, c.b.rate, c.b.bits, 0.9);
    const PCMData block_a = pcm(to_bytes(a, c.a.bits), c.a.channels, c.a.bits, c.a.rate);
    const PCMData block_b = pcm(to_bytes(b, c.b.bits), c.b.channels, c.b.bits, c.b.rate);
    const std::string expected_a = alone(a, c.a.channels, c.a.bits, c.a.rate);
    const std::string expected_b = alone(b, c.b.channels, c.b.bits, c.b.rate);

    // The blocks that leave, joined while their format stays the same.
    struct Stretch {
      int channels, bits, rate;
      std::string bytes;
    };
    auto join = [](std::vector<Stretch>& out, const PCMData& block) {
      if (out.empty() || out.back().channels != block.channels || out.back().bits != block.bits_per_sample ||
          out.back().rate != block.sample_rate)
        out.push_back(Stretch{block.channels, block.bits_per_sample, block.sample_rate, {}});
      out.back().bytes += audio_test::bytes_of(block);
    };
    auto check = [&](const std::vector<Stretch>& out) {
      ASSERT_EQ(out.size(), 2u);
      EXPECT_EQ(out[0].channels, c.a.channels);
      EXPECT_EQ(out[0].bits, c.a.bits);
      EXPECT_EQ(out[0].rate, c.a.rate);
      EXPECT_TRUE(out[0].bytes == expected_a) << out[0].bytes.size() << " bytes, " << expected_a.size() << " expected";
      EXPECT_EQ(out[1].channels, c.b.channels);
      EXPECT_EQ(out[1].bits, c.b.bits);
      EXPECT_EQ(out[1].rate, c.b.rate);
      EXPECT_TRUE(out[1].bytes == expected_b) << out[1].bytes.size() << " bytes, " << expected_b.size() << " expected";
    };

    {
      SCOPED_TRACE("pulled");
      ScriptedSource source;
      source.add(block_a);
      source.add(block_b);
      EqualizerPCM eq;
      set_defaults(eq);
      audio::connect<PCMData>(&source, &eq);
      std::vector<Stretch> out;
      for (int guard = 0; guard < 100; ++guard) {
        source.set_slice_limit(700 + 300 * (guard % 3));
        PCMData block;
        eq.get(block, 16384);
        if (block.data.empty()) break;
        join(out, block);
      }
      audio::connect<PCMData>(&source, nullptr);
      check(out);
    }
    {
      SCOPED_TRACE("pushed");
      // Collects what the equalizer pushes on.
      struct Sink : audio::Consumer<PCMData> {
        void on_data(const PCMData& block) override { blocks.push_back(block); }
        std::vector<PCMData> blocks;
      } sink;
      EqualizerPCM eq;
      set_defaults(eq);
      audio::connect<PCMData>(&eq, &sink);
      eq.on_data(block_a);
      eq.on_data(block_b);
      eq.on_data(PCMData());  // the end of the stream
      audio::connect<PCMData>(&eq, nullptr);
      std::vector<Stretch> out;
      for (const PCMData& block : sink.blocks)
        if (!block.data.empty()) join(out, block);
      check(out);
    }
  }
}

// A block of the new format that waits behind the old look-ahead belongs to the stream it
// came from: a reset for the next file forgets it.
TEST(Equalizer, ResetForgetsABlockWaitingBehindAFormatChange) {
  const auto a = music(3000, 2, 44100, 16, 0.9);
  const auto b = music(3000, 1, 22050, 16, 0.9);
  const auto next = music(3000, 2, 44100, 16, 0.5);
  ScriptedSource first;
  first.add(pcm(to_bytes(a, 16), 2, 16, 44100));
  first.add(pcm(to_bytes(b, 16), 1, 16, 22050));
  EqualizerPCM eq;
  set_defaults(eq);
  audio::connect<PCMData>(&first, &eq);
  PCMData out;
  eq.get(out, 16384);  // a
  eq.get(out, 16384);  // a's look-ahead, with b pulled and waiting
  ASSERT_EQ(out.sample_rate, 44100);
  ASSERT_EQ(out.frames(), 4410);

  ScriptedSource second;
  second.add(pcm(to_bytes(next, 16), 2, 16, 44100));
  audio::connect<PCMData>(&second, &eq);
  eq.reset();
  EXPECT_TRUE(to_bytes(run(eq, next, 2, 16, 44100, {16384}), 16) == alone(next, 2, 16, 44100));
}

}  // namespace
