#pragma once
// The control side of every file reader: what the file is, how long, where playback
// stands, and seeking. Positions are in each reader's own units (bytes of the data chunk
// for WAV PCM, blocks for the block formats, ...); the *_seconds operations convert.
//
// Threads: every reader guards its state with its own lock, so these may be called from
// the GUI thread while the player thread pulls data.
#include <algorithm>
#include <cstdint>
#include <limits>

namespace audio {

// A position computed in doubles, held to the 32-bit range; NaN gives 0. The readers'
// to_position conversions take any seconds a caller passes.
inline std::int32_t saturate_to_int32(double v) {
  if (!(v == v)) return 0;
  return static_cast<std::int32_t>(std::clamp<double>(v, std::numeric_limits<std::int32_t>::min(),
                                                      std::numeric_limits<std::int32_t>::max()));
}

class FileReader {
 public:
  virtual ~FileReader() = default;
  // The file was recognised and opened as this reader's format.
  virtual bool is_valid() = 0;
  // Not valid, or the position has reached the length.
  virtual bool at_end() = 0;
  virtual std::int32_t channels() = 0;
  // Of the PCM the reader delivers (16 for every decoding reader).
  virtual std::int32_t bits_per_sample() = 0;
  virtual std::int32_t sample_rate() = 0;
  virtual std::int32_t bitrate() = 0;
  virtual std::int32_t to_position(double seconds) = 0;
  virtual double to_seconds(std::int32_t position) = 0;
  virtual double length_seconds() { return to_seconds(length()); }
  virtual double position_seconds() { return to_seconds(position()); }
  virtual void set_position_seconds(double seconds) { set_position(to_position(seconds)); }
  virtual std::int32_t length() = 0;
  virtual std::int32_t position() = 0;
  virtual void set_position(std::int32_t position) = 0;
  // Push mode: pushes at least that much downstream; false when the stream ended first.
  virtual bool feed_seconds(double seconds) = 0;
  virtual bool feed(std::int32_t units) = 0;
};

}  // namespace audio
