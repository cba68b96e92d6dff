#pragma once
// Shared pieces of the codec tests: the fixtures, reader-plus-decoder pairs connected as
// the chains connect them, pulling a stream to its end, running the reference decoders
// (sox, ffmpeg) and comparing two decodings sample by sample.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "audio/blocks.h"
#include "audio/pipeline.h"
#include "foundation/paths.h"
#include "platform/bytes/byte_order.h"
#include "tests/audio/audio_test_util.h"
#include "tests/support/test_support.h"

namespace codec_test {

inline std::string fixture(const std::string& name) { return test::fixture("audio/codecs/" + name); }
inline std::u16string wide(const std::string& native) { return os::from_native_path(native); }

// A reader R connected to a decoder D, as PlayChainReaderDecoder connects them.
template <class R, class D>
struct Pair {
  explicit Pair(const std::string& path) : reader(std::make_unique<R>(wide(path))), decoder(std::make_unique<D>()) {
    audio::connect<typename D::Input>(reader.get(), decoder.get());
  }
  ~Pair() {
    audio::connect<typename D::Input>(reader.get(), nullptr);
    decoder.reset();
  }
  std::unique_ptr<R> reader;
  std::unique_ptr<D> decoder;
};

// What a stream delivered: its bytes, the format of its blocks, and how many blocks.
struct Decoded {
  std::string bytes;
  audio::PCMData format;  // format fields of the first block
  int blocks = 0;
  bool ended = false;  // an empty block came before the guard ran out
  std::vector<std::int16_t> samples() const {
    std::vector<std::int16_t> s(bytes.size() / 2);
    for (std::size_t i = 0; i < s.size(); ++i)
      s[i] = static_cast<std::int16_t>(platform::load_le16(bytes.data() + 2 * i));
    return s;
  }
};

// Pulls `frames` at a time until an empty block, at most `max_pulls` times.
inline Decoded pull_all(audio::Provider<audio::PCMData>& provider, int frames = 16384, int max_pulls = 1000000) {
  Decoded d;
  for (int i = 0; i < max_pulls; ++i) {
    audio::PCMData b;
    provider.get(b, frames);
    if (b.data.empty()) {
      d.ended = true;
      return d;
    }
    if (d.blocks++ == 0) d.format = b;
    d.bytes += audio_test::bytes_of(b);
  }
  return d;
}

// Runs a shell command; true when it exits with status 0.
inline bool run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

inline std::vector<std::int16_t> raw_samples(const std::string& path) {
  const std::string bytes = test::read_file(path);
  std::vector<std::int16_t> s(bytes.size() / 2);
  for (std::size_t i = 0; i < s.size(); ++i)
    s[i] = static_cast<std::int16_t>(platform::load_le16(bytes.data() + 2 * i));
  return s;
}

// sox's decoding of a file as raw 16-bit signed samples.
inline std::vector<std::int16_t> sox_decode(const std::string& in, const test::TempDir& dir) {
  const std::string out = dir.file("sox.raw");
  EXPECT_TRUE(run("sox '" + in + "' -t raw -e signed -b 16 '" + out + "'")) << "sox failed on " << in;
  return raw_samples(out);
}

// ffmpeg's decoding of a file as raw 16-bit signed little-endian samples.
inline std::vector<std::int16_t> ffmpeg_decode(const std::string& in, const test::TempDir& dir) {
  const std::string out = dir.file("ffmpeg.raw");
  EXPECT_TRUE(run("ffmpeg -v error -y -i '" + in + "' -f s16le -acodec pcm_s16le '" + out + "'"))
      << "ffmpeg failed on " << in;
  return raw_samples(out);
}

// How two decodings of one stream compare once aligned.
struct Comparison {
  int lag = 0;             // frames: ours[i + lag] lines up with reference[i]
  std::int64_t frames = 0;  // frames compared
  double snr_db = 0.0;     // reference power over difference power, in decibels
};

// Finds the lag (ours against the reference, within +-max_lag frames) at which the two
// correlate best, judged on a window from the middle of the reference, then measures the
// signal-to-noise ratio over every frame the two share at that lag. Decoders differ in
// how much of the encoder's delay and padding they strip, hence the search.
inline Comparison compare_aligned(const std::vector<std::int16_t>& ours, const std::vector<std::int16_t>& reference,
                                  int channels, int max_lag) {
  Comparison c;
  const std::int64_t ours_frames = static_cast<std::int64_t>(ours.size()) / channels;
  const std::int64_t ref_frames = static_cast<std::int64_t>(reference.size()) / channels;
  const std::int64_t window = std::min<std::int64_t>(4096, ref_frames / 2);
  const std::int64_t start = ref_frames / 2 - window / 2;
  double best = -1e300;
  for (int lag = -max_lag; lag <= max_lag; ++lag) {
    if (start + lag < 0 || start + window + lag > ours_frames) continue;
    double dot = 0, energy = 0;
    for (std::int64_t i = start * channels; i < (start + window) * channels; ++i) {
      const double o = ours[i + static_cast<std::int64_t>(lag) * channels];
      dot += o * reference[i];
      energy += o * o;
    }
    const double score = energy > 0 ? dot / std::sqrt(energy) : -1e300;
    if (score > best) {
      best = score;
      c.lag = lag;
    }
  }
  double signal = 0, noise = 0;
  for (std::int64_t f = 0; f < ref_frames; ++f) {
    const std::int64_t g = f + c.lag;
    if (g < 0 || g >= ours_frames) continue;
    ++c.frames;
    for (int ch = 0; ch < channels; ++ch) {
      const double r = reference[f * channels + ch];
      const double d = r - ours[g * channels + ch];
      signal += r * r;
      noise += d * d;
    }
  }
  c.snr_db = noise > 0 ? 10.0 * std::log10(signal / noise) : 200.0;
  return c;
}

}  // namespace codec_test
