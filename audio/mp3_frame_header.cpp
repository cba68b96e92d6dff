/*
 * Parses the four bytes of an MPEG audio frame header into its version, layer, channel count,
 * sample rate, bit rate, frame length and samples per frame, and gives the lowest and highest bit
 * rate of a version and layer. Both read the same bit-rate table, whose row bitrate_table picks.
 * parse_header checks every field before it writes any, so `header` is left as it was when it
 * returns false.
 */
#include "audio/mp3_frame_header.h"

#include "platform/bytes/byte_order.h"

namespace audio {

namespace {

// kbit/s by bitrate index 0 to 15; index 0 (free format) and 15 are not frames.
constexpr std::int32_t bitrates[5][16] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},  // MPEG-1 layer 1
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},     // MPEG-1 layer 2
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},      // MPEG-1 layer 3
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},     // MPEG-2/2.5 layer 1
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},          // MPEG-2/2.5 layers 2, 3
};

constexpr std::int32_t sample_rates[3][3] = {
    {44100, 48000, 32000},  // MPEG-1
    {22050, 24000, 16000},  // MPEG-2
    {11025, 12000, 8000},   // MPEG-2.5
};

// The row of `bitrates` for a version and layer.
constexpr std::int32_t bitrate_table(std::int32_t version, std::int32_t layer) {
  // MPEG-1 has a row per layer (0 to 2); MPEG-2 and 2.5 share row 3 for layer 1 and row 4 for
  // layers 2 and 3.
  return version == 1 ? layer - 1 : (layer == 1 ? 3 : 4);
}

}  // namespace

MP3BitrateRange bitrate_range(const MP3FrameHeader& header) {
  if (header.version < 1 || header.version > 3 || header.layer < 1 || header.layer > 3) return {};
  const std::int32_t* row = bitrates[bitrate_table(header.version, header.layer)];
  // Indexes 0 and 15 hold 0, so index 1 is the lowest rate and 14 the highest.
  return {row[1], row[14]};
}

bool parse_header(const std::uint8_t* bytes, MP3FrameHeader& header) {
  const std::uint32_t h = platform::load_be32(bytes);
  // All eleven sync bits must be set.
  if ((h & 0xFFE00000u) != 0xFFE00000u) return false;
  const std::uint32_t layer_bits = (h >> 17) & 3;
  const std::uint32_t bitrate_index = (h >> 12) & 15;
  const std::uint32_t rate_index = (h >> 10) & 3;
  if (layer_bits == 0 || bitrate_index == 0 || bitrate_index == 15 || rate_index == 3) return false;

  // With bit 20 set, bit 19 chooses MPEG-1 or MPEG-2; with bit 20 clear the version is MPEG-2.5.
  const std::int32_t version = (h & (1u << 20)) ? ((h & (1u << 19)) ? 1 : 2) : 3;
  // Layer bits 3, 2 and 1 stand for layers 1, 2 and 3.
  const std::int32_t layer = 4 - static_cast<std::int32_t>(layer_bits);
  const std::int32_t bitrate = bitrates[bitrate_table(version, layer)][bitrate_index];
  const std::int32_t rate = sample_rates[version - 1][rate_index];
  if (bitrate == 0 || rate == 0) return false;

  const std::int32_t padding = (h >> 9) & 1;
  header.version = version;
  header.layer = layer;
  // Channel mode 3 is the only single-channel mode.
  header.channels = ((h >> 6) & 3) == 3 ? 1 : 2;
  header.sample_rate = rate;
  header.bitrate = bitrate;
  if (layer == 1) {
    // Layer 1 counts four-byte slots: at 32 kbit/s and 44100 Hz, 384000 / 44100 truncates to 8, so
    // the frame is 32 bytes, or 36 with padding.
    header.frame_length = (bitrate * 12000 / rate + padding) * 4;
    header.samples_per_frame = 384;
  } else if (layer == 2 || version == 1) {
    // At 128 kbit/s and 44100 Hz, 18432000 / 44100 truncates to 417 bytes, 418 with padding.
    header.frame_length = bitrate * 144000 / rate + padding;
    header.samples_per_frame = 1152;
  } else {
    // Half the MPEG-1 factor, since these frames hold 576 samples: 64 kbit/s at 22050 Hz gives 208
    // bytes.
    header.frame_length = bitrate * 72000 / rate + padding;
    header.samples_per_frame = 576;
  }
  return true;
}

}  // namespace audio
