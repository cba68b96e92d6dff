#include "audio/decoder_adpcm.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/bytes/byte_order.h"

namespace audio {

namespace {

constexpr std::int32_t coefficient_table[7][2] = {{256, 0},  {512, -256}, {0, 0},     {192, 64},
                                                  {240, 0},  {460, -208}, {392, -232}};
constexpr std::int32_t adaptation_table[16] = {230, 230, 230, 230, 307, 409, 512, 614,
                                               768, 614, 512, 409, 307, 230, 230, 230};

std::int16_t read_s16(const std::uint8_t* p) { return static_cast<std::int16_t>(platform::load_le16(p)); }

// The step arithmetic is 64-bit and the step is kept within 32 bits: a hostile block can
// make it grow threefold per sample, which real encoders never do.
struct ChannelState {
  std::int32_t c1, c2;
  std::int64_t delta, sample1, sample2;

  std::int32_t next(std::int32_t nibble) {
    const std::int64_t signed_nibble = (nibble ^ 8) - 8;  // 8..15 are -8..-1
    const std::int64_t predicted = (sample1 * c1 + sample2 * c2) >> 8;
    const std::int64_t value = std::clamp<std::int64_t>(predicted + signed_nibble * delta, -32768, 32767);
    sample2 = sample1;
    sample1 = value;
    delta = std::min<std::int64_t>((adaptation_table[nibble] * delta) >> 8, std::numeric_limits<std::int32_t>::max());
    if (delta < 16) delta = 16;
    return static_cast<std::int32_t>(value);
  }
};

// The nibble loops work on copies of the channel states, so that the compiler keeps them
// in registers: every sample waits for the one before it in its channel, and a state
// kept in memory would lengthen that wait.
void decode_stereo_nibbles(const std::uint8_t* p, std::int32_t bytes, ChannelState left, ChannelState right,
                           std::uint8_t* o) {
  for (std::int32_t i = 0; i < bytes; ++i, o += 4) {
    const std::uint8_t byte = p[i];
    store_s16(o, left.next(byte >> 4));
    store_s16(o + 2, right.next(byte & 0x0F));
  }
}

void decode_mono_nibbles(const std::uint8_t* p, std::int32_t bytes, ChannelState state, std::uint8_t* o) {
  for (std::int32_t i = 0; i < bytes; ++i, o += 4) {
    const std::uint8_t byte = p[i];
    store_s16(o, state.next(byte >> 4));
    store_s16(o + 2, state.next(byte & 0x0F));
  }
}

// One block into `out` (channels x spb samples, interleaved). False, leaving `out`
// untouched (silent), when a predictor index is out of range.
bool decode_block(const std::uint8_t* in, std::int32_t channels, std::int32_t spb, std::uint8_t* out) {
  ChannelState state[2];
  const std::uint8_t* header = in;
  for (std::int32_t c = 0; c < channels; ++c) {
    const std::uint8_t predictor = header[c];
    if (predictor > 6) return false;
    state[c].c1 = coefficient_table[predictor][0];
    state[c].c2 = coefficient_table[predictor][1];
  }
  header += channels;
  for (std::int32_t c = 0; c < channels; ++c) state[c].delta = read_s16(header + 2 * c);
  header += 2 * channels;
  for (std::int32_t c = 0; c < channels; ++c) state[c].sample1 = read_s16(header + 2 * c);
  header += 2 * channels;
  for (std::int32_t c = 0; c < channels; ++c) state[c].sample2 = read_s16(header + 2 * c);
  header += 2 * channels;

  // The block starts with both header samples, the older first.
  std::uint8_t* o = out;
  for (std::int32_t c = 0; c < channels; ++c, o += 2) store_s16(o, state[c].sample2);
  for (std::int32_t c = 0; c < channels; ++c, o += 2) store_s16(o, state[c].sample1);

  // Then one nibble per sample, high nibble first; in stereo a byte is one frame, left
  // in the high nibble.
  const std::int32_t nibble_bytes = (spb - 2) * channels / 2;
  if (channels == 2)
    decode_stereo_nibbles(header, nibble_bytes, state[0], state[1], o);
  else
    decode_mono_nibbles(header, nibble_bytes, state[0], o);
  return true;
}

}  // namespace

std::int32_t DecoderADPCM::samples_per_block(std::int32_t block_align, std::int32_t channels, std::int32_t bits) {
  if (channels <= 0 || bits <= 0) return 0;
  return ((block_align - 7 * channels) * 8) / (channels * bits) + 2;
}

void DecoderADPCM::decode(PCMData& out, const ADPCMData& in) {
  out = PCMData();
  const std::int32_t channels = in.channels;
  // The block must hold its header; anything else is not a stream this decoder knows.
  if ((channels != 1 && channels != 2) || in.bits_per_sample != 4 || in.block_align < 7 * channels) return;
  const std::int32_t spb = samples_per_block(in.block_align, channels, in.bits_per_sample);
  const std::int32_t blocks = in.data.size() / in.block_align;
  if (blocks == 0) return;

  const std::int32_t block_bytes = channels * spb * 2;
  SharedBuffer pcm(blocks * block_bytes);
  std::uint8_t* dst = pcm.writable();
  const std::uint8_t* src = in.data.data();
  // A decoded block writes all of its slot; one that cannot be decoded stays silent.
  for (std::int32_t b = 0; b < blocks; ++b) {
    if (!decode_block(src + b * in.block_align, channels, spb, dst + b * block_bytes))
      std::memset(dst + b * block_bytes, 0, static_cast<std::size_t>(block_bytes));
  }

  out.data = pcm;
  out.channels = channels;
  out.bits_per_sample = 16;
  out.sample_rate = in.sample_rate;
}

}  // namespace audio
