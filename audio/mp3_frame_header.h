#pragma once
// The header of an MPEG audio frame (MPEG-1, 2 and 2.5, layers 1 to 3), shared by the MP3
// reader, which finds frames with it, and the MP3 decoder, which checks each frame's
// sample rate with it.
#include <cstdint>

namespace audio {

struct MP3FrameHeader {
  std::int32_t version = 0;  // 1 = MPEG-1, 2 = MPEG-2, 3 = MPEG-2.5
  std::int32_t layer = 0;    // 1, 2 or 3
  std::int32_t channels = 0;
  std::int32_t sample_rate = 0;        // Hz
  std::int32_t bitrate = 0;            // kbit/s
  std::int32_t frame_length = 0;       // bytes, header included
  std::int32_t samples_per_frame = 0;  // 384, 576 or 1152

  // Frames of one stream agree on everything but bit rate and padding.
  bool same_stream(const MP3FrameHeader& o) const {
    return version == o.version && layer == o.layer && sample_rate == o.sample_rate &&
           samples_per_frame == o.samples_per_frame && channels == o.channels;
  }
};

// Parses the four header bytes. False for anything that is not a frame header: no sync,
// reserved layer, free-format or bad bit-rate index, reserved sample-rate index.
bool parse_header(const std::uint8_t* bytes, MP3FrameHeader& header);

// The lowest and the highest bit rate (kbit/s) a frame of the header's version and layer
// can have.
struct MP3BitrateRange {
  std::int32_t lowest = 0;
  std::int32_t highest = 0;
};
MP3BitrateRange bitrate_range(const MP3FrameHeader& header);

}  // namespace audio
