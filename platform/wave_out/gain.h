#pragma once
// Software volume for the wave outputs that have no mixer of their own.
#include <cstddef>
#include <cstdint>

#include "platform/wave_out/wave_out.h"

namespace platform {

// Scales the whole samples in `bytes` in place: channel 0 (and every even channel) by the
// low 16 bits of `volume`, odd channels by the high 16 bits, 0xFFFF being unity (the
// bytes stay exactly as they are). 8-bit samples are unsigned around 128; 16-, 24- and
// 32-bit ones signed little-endian; other sizes are left alone, as are the bytes past
// the last whole sample.
void apply_gain(std::uint8_t* bytes, std::size_t length, const WaveFormat& format, std::uint32_t volume);

}  // namespace platform
