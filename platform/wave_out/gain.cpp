/*
 * Scales PCM samples in place by a per-channel 16-bit gain. Even channel indices take the low half
 * of the volume and odd ones the high half. apply_gain chooses the sample width, handling 8-bit
 * inline and passing 16- and 32-bit samples to the scale template and 24-bit samples to scale24.
 */
#include "platform/wave_out/gain.h"

#include <cstring>

namespace platform {

namespace {
template <class Sample, class Wide>
void scale(std::uint8_t* bytes, std::size_t length, int channels, std::uint32_t left, std::uint32_t right) {
  // Trailing bytes that do not form a whole sample are not counted, so they stay untouched.
  std::size_t count = length / sizeof(Sample);
  for (std::size_t i = 0; i < count; ++i) {
    Sample s;
    std::memcpy(&s, bytes + i * sizeof(Sample), sizeof s);
    // Parity of the channel index picks the gain: in stereo, sample 0 is left and sample 1 is
    // right; with four channels, samples 0 and 2 are left and 1 and 3 are right.
    std::uint32_t g = ((i % static_cast<std::size_t>(channels)) & 1) ? right : left;
    // The product is taken in the wider type because a sample times a gain of up to 65535 would
    // overflow the sample type. For example, 1000 scaled by 0x8000 gives 1000*32768/65535 = 500.
    s = static_cast<Sample>(static_cast<Wide>(s) * static_cast<Wide>(g) / 0xFFFF);
    std::memcpy(bytes + i * sizeof(Sample), &s, sizeof s);
  }
}

// Three little-endian bytes, sign-extended from bit 23.
void scale24(std::uint8_t* bytes, std::size_t length, int channels, std::uint32_t left, std::uint32_t right) {
  const std::size_t count = length / 3;
  for (std::size_t i = 0; i < count; ++i) {
    std::uint8_t* p = bytes + i * 3;
    std::int32_t s = static_cast<std::int32_t>(std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16);
    // Sign extension from bit 23: for example, bytes FF FF FF give 0xFFFFFF, which becomes -1.
    if (s & 0x800000) s -= 0x1000000;
    const std::uint32_t g = ((i % static_cast<std::size_t>(channels)) & 1) ? right : left;
    s = static_cast<std::int32_t>(static_cast<std::int64_t>(s) * g / 0xFFFF);
    p[0] = static_cast<std::uint8_t>(s);
    p[1] = static_cast<std::uint8_t>(s >> 8);
    p[2] = static_cast<std::uint8_t>(s >> 16);
  }
}
}  // namespace

void apply_gain(std::uint8_t* bytes, std::size_t length, const WaveFormat& format, std::uint32_t volume) {
  // A full volume is skipped as unity. Fewer than one channel would make the modulo below divide
  // by zero.
  if (volume == 0xFFFFFFFF || format.channels < 1) return;
  std::uint32_t left = volume & 0xFFFF;
  std::uint32_t right = volume >> 16;
  switch (format.bits) {
    case 8:
      for (std::size_t i = 0; i < length; ++i) {
        std::uint32_t g = ((i % static_cast<std::size_t>(format.channels)) & 1) ? right : left;
        int centred = static_cast<int>(bytes[i]) - 128;
        // The gain is applied around the midpoint. For example, byte 200 at gain 0x8000 is centred
        // to 72, scaled to 36 and stored as 164.
        bytes[i] = static_cast<std::uint8_t>(centred * static_cast<int>(g) / 0xFFFF + 128);
      }
      break;
    case 16: scale<std::int16_t, std::int32_t>(bytes, length, format.channels, left, right); break;
    case 24: scale24(bytes, length, format.channels, left, right); break;
    case 32: scale<std::int32_t, std::int64_t>(bytes, length, format.channels, left, right); break;
    default: break;
  }
}

}  // namespace platform
