#pragma once
// The equalizer between the play chain and the player: one peaking (bell) filter with a
// centre frequency, a width in octaves and a gain in dB, in fixed point, followed by a
// look-ahead limiter that scales each half-wave (the samples between two zero crossings)
// so that the boosted signal does not clip. The limiter looks one tenth of a second ahead,
// so the output lags the input by that much; at the end of a stream, and at a change of
// format within it, the held tenth is handed out, so every frame that goes in comes out,
// in order and in its own format. A gain of 0 dB switches it off (blocks pass untouched).
//
// Mono and stereo 8- and 16-bit PCM at up to max_rate Hz is filtered; anything else
// passes through unchanged.
//
// Threads: process runs on the player thread under `lock` (the pull path takes it); the
// setters and reset take it too, so the GUI thread may call them during playback. A
// changed parameter takes effect with the next block, with the filter memory cleared.
#include <cstdint>
#include <vector>

#include "audio/blocks.h"
#include "audio/pipeline.h"

namespace audio {

class EqualizerPCM : public Processor<PCMData, PCMData> {
 public:
  EqualizerPCM();

  void set_frequency(double hz);
  void set_width(double octaves);
  void set_amplitude(double db);
  // Forgets the stream: coefficients, filter memory and the look-ahead. Call it for each
  // new file.
  void reset();
  // One block in, one out. At a change of format (channels, bits or rate) while frames are
  // held, `out` is the held frames in the old format and `in` waits: get and on_data pass
  // it through process next, before anything else. Under `lock`.
  void process(PCMData& out, const PCMData& in) override;
  // The pull path: the waiting block, if any, else a block pulled from upstream.
  PCMData& get(PCMData& out, int frames) override;
  // The push path: pushes what leaves for `in`, then what leaves for a block it left waiting.
  void on_data(const PCMData& in) override;

  static constexpr std::int32_t max_rate = 768000;
  // Internal sample scale: full scale is about 2^27.
  static constexpr std::int32_t knee = 0x6000000;
  static constexpr std::int32_t ceiling = 0x8000000;
  static constexpr int fraction_bits = 28;

 private:
  struct Memory {
    std::int32_t x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  };
  // The limiter's walk through one channel: the half-wave still open (not yet followed by
  // a change of sign) begins at `start`, the frame the limiter examines next from.
  struct Wave {
    std::int32_t start = 0;
    std::int64_t peak = 0;   // largest magnitude in it so far
    std::int32_t last = 0;   // its last sample
    bool fresh = false;      // the next sample begins a new half-wave
  };

  struct Channel;

  bool design();
  // Converts and filters n frames into the line behind the look-ahead and walks the
  // limiter along, scaling each half-wave as soon as it ends.
  template <int C, int Bits>
  void filter_and_limit(const std::uint8_t* src, std::int32_t n, std::int32_t look_ahead);
  // Scales the half-wave [from, to) of the channel whose peak is `peak` (above the knee).
  void scale(int channel, int channels, std::int32_t from, std::int32_t to, std::int64_t peak);
  // The first `frames` frames of the line as PCM of the given format, saturated.
  void emit(PCMData& out, std::int32_t frames, int channels, int bits, std::int32_t rate) const;
  // Hands out the held frames with the last half-wave closed; what follows starts afresh.
  void flush(PCMData& out);

  double frequency_ = 0.0;
  double width_ = 1.0;
  double amplitude_ = 0.0;
  std::int32_t rate_ = 0;
  bool ready_ = false;
  std::int64_t a1_ = 0, a2_ = 0, b0_ = 1, b1_ = 0, b2_ = 0;
  Memory memory_[2];
  // The look-ahead line, interleaved: filtered samples not yet output, then the block.
  std::vector<std::int32_t> history_;
  std::int32_t history_channels_ = 0;
  std::int32_t history_rate_ = 0;
  std::int32_t history_bits_ = 0;
  Wave wave_[2];
  std::int32_t held_ = 0;          // frames at the start of the line waiting to be output
  PCMData waiting_;                // a block of a new format, behind the old format's held frames
};

}  // namespace audio
