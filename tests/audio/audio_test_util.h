#pragma once
// Shared pieces of the audio tests: WAV files built byte by byte, PCM blocks with a
// recognisable sample pattern, and a provider that hands out scripted blocks.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "audio/blocks.h"
#include "audio/pipeline.h"
#include "tests/support/test_support.h"

namespace audio_test {

struct WavSpec {
  std::uint16_t format_tag = 1;
  std::uint16_t channels = 2;
  std::uint32_t rate = 44100;
  std::uint32_t avg_bytes = 176400;
  std::uint16_t block_align = 4;
  std::uint16_t bits = 16;
};

// The `fmt ` fields of GSM 06.10 at 8 kHz mono: 65-byte blocks of 320 samples.
inline WavSpec gsm_wav_spec() {
  WavSpec s;
  s.format_tag = 0x31;
  s.channels = 1;
  s.rate = 8000;
  s.avg_bytes = 1625;
  s.block_align = 65;
  s.bits = 0;
  return s;
}

// "RIFF" size "WAVE" "fmt " 16 + the fields of `s` + `fmt_extra`, then `between` (whole
// chunks), then a data chunk whose size field is `data_size` (the data's real size when
// negative) followed by `data`.
inline std::string make_wav(const WavSpec& s, const std::string& data, const std::string& fmt_extra = "",
                            const std::string& between = "", std::int64_t data_size = -1) {
  std::string body = "WAVEfmt ";
  test::put_u32(body, static_cast<std::uint32_t>(16 + fmt_extra.size()));
  test::put_u16(body, s.format_tag);
  test::put_u16(body, s.channels);
  test::put_u32(body, s.rate);
  test::put_u32(body, s.avg_bytes);
  test::put_u16(body, s.block_align);
  test::put_u16(body, s.bits);
  body += fmt_extra;
  body += between;
  body += "data";
  test::put_u32(body, static_cast<std::uint32_t>(data_size < 0 ? static_cast<std::int64_t>(data.size()) : data_size));
  body += data;
  std::string file = "RIFF";
  test::put_u32(file, static_cast<std::uint32_t>(body.size()));
  return file + body;
}

inline std::string chunk(const std::string& id, const std::string& contents) {
  std::string c = id;
  test::put_u32(c, static_cast<std::uint32_t>(contents.size()));
  return c + contents;
}

// 16-bit samples counting up from `first` (wrapping inside the 16-bit range), so lost,
// doubled or reordered samples show.
inline std::string counting_samples(std::size_t samples, int first = 0) {
  std::string out;
  for (std::size_t i = 0; i < samples; ++i)
    test::put_u16(out, static_cast<std::uint16_t>((first + static_cast<int>(i)) % 30000));
  return out;
}

inline audio::PCMData pcm(const std::string& bytes, int channels, int bits, int rate) {
  audio::PCMData p;
  p.data = audio::SharedBuffer(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  p.channels = channels;
  p.bits_per_sample = bits;
  p.sample_rate = rate;
  return p;
}

inline std::string bytes_of(const audio::PCMData& p) {
  return std::string(reinterpret_cast<const char*>(p.data.data()), static_cast<std::size_t>(p.data.size()));
}

// Hands out its blocks in order, each in slices of at most the frames asked for, then
// empty blocks. Blocks may be added while connected, under the consumer's lock.
class ScriptedSource : public audio::Provider<audio::PCMData> {
 public:
  void add(const audio::PCMData& block) { blocks_.push_back(block); }
  // Largest slice handed out per get, in frames (0: no limit beyond the request).
  void set_slice_limit(int frames) { limit_ = frames; }
  int gets() const { return gets_; }

  audio::PCMData& get(audio::PCMData& out, int frames) override {
    ++gets_;
    out = audio::PCMData();
    if (blocks_.empty()) return out;
    audio::PCMData& front = blocks_.front();
    int n = std::min(frames, front.frames());
    if (limit_ > 0) n = std::min(n, limit_);
    const int bytes = n * front.frame_bytes();
    out = front;
    out.data = front.data.slice(0, bytes);
    front.data = front.data.slice(bytes, front.data.size() - bytes);
    if (front.data.empty()) blocks_.pop_front();
    return out;
  }

 private:
  std::deque<audio::PCMData> blocks_;
  int limit_ = 0;
  int gets_ = 0;
};

}  // namespace audio_test
