#pragma once
// The program's layer around libmad: one stream, frame and synthesis object that decode
// MPEG audio frames handed over one at a time, in stream order (the layer 3 bit reservoir
// carries over between calls), and the quantiser that turns libmad's fixed-point samples
// (28 fractional bits, 1.0 = 0x10000000) into integer PCM.
//
// Threads: one codec is used by one thread at a time (the decoder's lock ensures it).
#include <cstdint>

#include "foundation/nocopy.h"

namespace audio {

class MP3Codec : liba::Nocopy {
 public:
  enum Result : int {
    ok = 0,
    too_short = 1,      // the input does not hold a whole frame
    recoverable = -1,   // a damaged frame; the next one may decode
    unrecoverable = -2,
    no_room = 2,        // the output capacity is too small for the frame
  };

  MP3Codec();
  ~MP3Codec();

  // Forgets every frame decoded so far (the bit reservoir, the overlap of the transform and
  // the synthesis filter), as a new codec would: for a stream that goes on elsewhere.
  void reset();

  // Decodes the frame at the start of `input` into `output`, interleaved (left, right),
  // with samples of `bits` (8, 16, 24 or 32) bits. `bytes_written` grows by the bytes
  // written; `bytes_consumed` is the offset of the next frame within the input.
  int decode_frame(const std::uint8_t* input, std::int32_t input_length, std::uint8_t* output,
                   std::int32_t capacity, std::int32_t& bytes_written, std::int32_t& bytes_consumed, int bits,
                   bool half_rate);

 private:
  struct State;
  State* state_;  // owned
};

// One libmad sample to an integer of min(bits, 24) bits: the sample plus the channel's
// carried error is clipped to -1.0 .. just below 1.0 and truncated; what truncation and
// clipping removed is carried into the channel's next sample. The error is 64-bit, since
// a run of loud samples makes it grow beyond 32 bits within a frame.
inline std::int32_t quantise_sample(std::int32_t sample, std::int64_t& error, int bits) {
  constexpr std::int64_t one = 0x10000000;  // 1.0
  const int shift = 29 - (bits < 24 ? bits : 24);
  const std::int64_t mask = (std::int64_t{1} << shift) - 1;
  const std::int64_t v = sample + error;
  // Nearly every sample is in range; the clipped ones take the slower path.
  const std::int64_t q = (v >= -one && v < one) ? (v & ~mask) : ((v < 0 ? -one : one - 1) & ~mask);
  error = v - q;
  return static_cast<std::int32_t>(q >> shift);
}

}  // namespace audio
