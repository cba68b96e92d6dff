#pragma once
// The blocks that travel between the audio stages. Each begins with its bytes; a block
// whose bytes are empty means "no data": the end of a stream, an unconnected stage, or a
// block that did not decode.
#include <cstdint>

#include "audio/shared_buffer.h"
#include "platform/bytes/byte_order.h"

namespace audio {

// Stores one sample of 16-bit PCM, low byte first (the value is truncated to 16 bits).
inline void store_s16(std::uint8_t* p, std::int32_t v) { platform::store_le16(p, static_cast<std::uint16_t>(v)); }

// Interleaved little-endian samples: 16-bit signed from every decoder; the WAV PCM reader
// passes the file's own samples (8-bit ones unsigned).
struct PCMData {
  SharedBuffer data;
  std::int32_t channels = 0;
  std::int32_t bits_per_sample = 0;
  std::int32_t sample_rate = 0;

  // Bytes of one sample frame (one sample of every channel); 0 for a format without one.
  std::int32_t frame_bytes() const {
    if (channels <= 0 || bits_per_sample <= 0) return 0;
    return channels * ((bits_per_sample + 7) / 8);
  }
  // Whole frames held; 0 when the format has no frame size.
  std::int32_t frames() const {
    std::int32_t f = frame_bytes();
    return f ? data.size() / f : 0;
  }
};

// Whole Microsoft ADPCM blocks of block_align bytes.
struct ADPCMData {
  SharedBuffer data;
  std::int32_t channels = 0;
  std::int32_t bits_per_sample = 0;
  std::int32_t sample_rate = 0;
  std::int32_t block_align = 0;
};

// Whole 65-byte GSM 06.10 blocks.
struct GSMData {
  SharedBuffer data;
};

// Bytes of an MPEG audio stream beginning with one frame, header included.
struct MP3Data {
  SharedBuffer data;
  std::int32_t frame_length = 0;
  // The first frame after a seek: the decoder drops the state of the old position. Unless
  // the frame is also the stream's first, the frames before it were not decoded.
  bool after_seek = false;
  bool first_of_stream = false;
};

}  // namespace audio
