/*
 * Decodes one MPEG audio frame at a time with libmad and writes it as interleaved little-endian
 * PCM of 8, 16, 24 or 32 bits. The libmad stream, frame and synth live in a State the codec owns;
 * reset finishes and reinitialises all three, dropping what they carried over from earlier frames.
 * decode_frame points the stream at the caller's bytes, decodes and synthesises one frame,
 * quantises each channel with its own error term, and reports the bytes written and consumed, or a
 * status for short input, a full output or a bad frame.
 */
#include "audio/mp3_codec.h"

#include <mad.h>

#include <algorithm>

#include "audio/blocks.h"
#include "platform/bytes/byte_order.h"

namespace audio {

struct MP3Codec::State {
  mad_stream stream;
  mad_frame frame;
  mad_synth synth;
};

MP3Codec::MP3Codec() : state_(new State{}) {
  mad_stream_init(&state_->stream);
  mad_frame_init(&state_->frame);
  mad_synth_init(&state_->synth);
}

MP3Codec::~MP3Codec() {
  mad_synth_finish(&state_->synth);
  mad_frame_finish(&state_->frame);
  mad_stream_finish(&state_->stream);
  delete state_;
}

void MP3Codec::reset() {
  mad_synth_finish(&state_->synth);
  mad_frame_finish(&state_->frame);
  mad_stream_finish(&state_->stream);
  mad_stream_init(&state_->stream);
  mad_frame_init(&state_->frame);
  mad_synth_init(&state_->synth);
}

namespace {

// Writes sample value s as `Bytes` little-endian bytes (8-bit output is unsigned).
template <int Bytes>
void put_sample(std::uint8_t* p, std::int32_t s) {
  if constexpr (Bytes == 2) {
    store_s16(p, s);
  } else if constexpr (Bytes == 1) {
    // Offset by 128 into the unsigned range, so silence 0 becomes 128.
    p[0] = static_cast<std::uint8_t>(s + 128);
  } else if constexpr (Bytes == 4) {
    platform::store_le32(p, static_cast<std::uint32_t>(s) << 8);
  } else {
    // The 3-byte width: low byte first.
    for (int b = 0; b < Bytes; ++b) p[b] = static_cast<std::uint8_t>((s >> (8 * b)) & 0xFF);
  }
}

// Quantises and interleaves a frame. The channels are walked side by side: each has its
// own error chain, so the two chains overlap in the processor instead of running one
// after the other.
template <int Bytes>
void write_pcm(const mad_pcm& pcm, std::uint8_t* out) {
  constexpr int bits = Bytes * 8;
  const unsigned length = pcm.length;  // a local, or every byte written would reload it
  if (pcm.channels == 2) {
    std::int64_t left_error = 0, right_error = 0;
    const mad_fixed_t* left = pcm.samples[0];
    const mad_fixed_t* right = pcm.samples[1];
    for (unsigned i = 0; i < length; ++i, out += 2 * Bytes) {
      put_sample<Bytes>(out, quantise_sample(left[i], left_error, bits));
      put_sample<Bytes>(out + Bytes, quantise_sample(right[i], right_error, bits));
    }
  } else {
    std::int64_t error = 0;
    const mad_fixed_t* mono = pcm.samples[0];
    for (unsigned i = 0; i < length; ++i, out += Bytes) put_sample<Bytes>(out, quantise_sample(mono[i], error, bits));
  }
}

}  // namespace

int MP3Codec::decode_frame(const std::uint8_t* input, std::int32_t input_length, std::uint8_t* output,
                           std::int32_t capacity, std::int32_t& bytes_written, std::int32_t& bytes_consumed,
                           int bits, bool half_rate) {
  // Any other width is refused before the stream is touched.
  if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return unrecoverable;
  mad_stream& stream = state_->stream;
  mad_frame& frame = state_->frame;
  // A negative length counts as no input.
  mad_stream_buffer(&stream, input, static_cast<unsigned long>(std::max(input_length, 0)));
  if (mad_frame_decode(&frame, &stream) != 0) {
    // MAD_ERROR_BUFLEN: the input ends before a whole frame, so more bytes are needed rather than
    // the frame being bad.
    if (stream.error == MAD_ERROR_BUFLEN) return too_short;
    return MAD_RECOVERABLE(stream.error) ? recoverable : unrecoverable;
  }
  // Set on the frame before synthesis, so the synth produces half as many samples per channel.
  if (half_rate)
    frame.options |= MAD_OPTION_HALFSAMPLERATE;
  else
    frame.options &= ~MAD_OPTION_HALFSAMPLERATE;
  mad_synth_frame(&state_->synth, &frame);

  const mad_pcm& pcm = state_->synth.pcm;
  const int channels = pcm.channels;
  const int bytes = bits / 8;
  // Bytes the frame needs: 1,152 stereo samples at 16 bits take 1,152 * 2 * 2 = 4,608.
  const std::int64_t needed = static_cast<std::int64_t>(channels) * pcm.length * bytes;
  // Checked after decoding, so on no_room the frame has been decoded but nothing is written and
  // bytes_consumed is left as it was.
  if (capacity - bytes_written < needed) return no_room;

  std::uint8_t* o = output + bytes_written;
  switch (bytes) {
    case 1: write_pcm<1>(pcm, o); break;
    case 2: write_pcm<2>(pcm, o); break;
    case 3: write_pcm<3>(pcm, o); break;
    default: write_pcm<4>(pcm, o); break;
  }
  // bytes_written accumulates, so consecutive frames land one after another in the same output
  // buffer.
  bytes_written += static_cast<std::int32_t>(needed);
  // next_frame is where libmad stopped in the input: the start of the following frame.
  bytes_consumed = static_cast<std::int32_t>(stream.next_frame - input);
  return ok;
}

}  // namespace audio
