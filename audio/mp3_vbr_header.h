#pragma once
// The VBR header some encoders write into the first frame of an MP3 stream in place of
// audio: Xing (named "Info" by lame in constant-bit-rate files) or Fraunhofer's VBRI. Its
// frame count gives the stream's length and its table of contents the byte at which a time
// falls, where the first frame's bit rate would mistime a variable-bit-rate stream.
//
// Bytes count from the start of the header frame. Everything is read from the frame's own
// bytes and checked: a header whose numbers cannot be right gives no table.
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "audio/mp3_frame_header.h"

namespace audio {

// Time against bytes of a stream: points joined by straight lines, from (0, 0) to
// (duration, bytes), each coordinate never decreasing. Both directions are limited to the
// stream: no time before 0 or after the duration, no byte outside 0 .. bytes.
class MP3SeekTable {
 public:
  struct Point {
    double seconds;
    double bytes;
  };

  // Null unless the points are finite, start at time 0, never decrease and end at a
  // positive time and byte count.
  static std::optional<MP3SeekTable> make(std::vector<Point> points);

  double duration() const { return points_.back().seconds; }
  double bytes() const { return points_.back().bytes; }
  double seconds_at(double bytes) const;
  double bytes_at(double seconds) const;

 private:
  explicit MP3SeekTable(std::vector<Point> points) : points_(std::move(points)) {}
  std::vector<Point> points_;
};

struct MP3VbrHeader {
  bool present = false;               // the frame is a VBR header frame and holds no audio
  std::optional<MP3SeekTable> table;  // when its numbers are sound
};

// Reads the VBR header of `frame`, `header.frame_length` bytes whose header `header` is.
// `stream_bytes`: the bytes from the frame's start to the end of the audio.
MP3VbrHeader read_vbr_header(const std::uint8_t* frame, const MP3FrameHeader& header, std::int64_t stream_bytes);

}  // namespace audio
