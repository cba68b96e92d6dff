#include "audio/mp3_vbr_header.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/bytes/byte_order.h"

namespace audio {

std::optional<MP3SeekTable> MP3SeekTable::make(std::vector<Point> points) {
  if (points.size() < 2 || points.front().seconds != 0.0 || points.front().bytes != 0.0) return std::nullopt;
  for (std::size_t i = 1; i < points.size(); ++i) {
    const Point& a = points[i - 1];
    const Point& b = points[i];
    if (!std::isfinite(b.seconds) || !std::isfinite(b.bytes) || b.seconds < a.seconds || b.bytes < a.bytes)
      return std::nullopt;
  }
  if (!(points.back().seconds > 0.0) || !(points.back().bytes > 0.0)) return std::nullopt;
  return MP3SeekTable(std::move(points));
}

double MP3SeekTable::seconds_at(double bytes) const {
  if (!(bytes > 0.0)) return 0.0;
  if (bytes >= this->bytes()) return duration();
  // The first point at or after the byte; the one before it is below it.
  const auto next = std::lower_bound(points_.begin(), points_.end(), bytes,
                                     [](const Point& p, double b) { return p.bytes < b; });
  const Point& b = *next;
  const Point& a = *(next - 1);
  return a.seconds + (bytes - a.bytes) / (b.bytes - a.bytes) * (b.seconds - a.seconds);
}

double MP3SeekTable::bytes_at(double seconds) const {
  if (!(seconds > 0.0)) return 0.0;
  if (seconds >= duration()) return bytes();
  const auto next = std::lower_bound(points_.begin(), points_.end(), seconds,
                                     [](const Point& p, double s) { return p.seconds < s; });
  const Point& b = *next;
  const Point& a = *(next - 1);
  return a.bytes + (seconds - a.seconds) / (b.seconds - a.seconds) * (b.bytes - a.bytes);
}

namespace {

// Reads big-endian fields of a frame without ever passing its end.
class FrameFields {
 public:
  FrameFields(const std::uint8_t* frame, std::int32_t length, std::int32_t at)
      : frame_(frame), length_(length), at_(at) {}
  bool has(std::int32_t bytes) const { return at_ >= 0 && bytes >= 0 && at_ + std::int64_t{bytes} <= length_; }
  bool is(const char* id) const { return has(4) && std::memcmp(frame_ + at_, id, 4) == 0; }
  std::uint32_t u32() { return take(4) ? platform::load_be32(frame_ + at_ - 4) : 0; }
  std::uint32_t u16() { return take(2) ? platform::load_be16(frame_ + at_ - 2) : 0; }
  // The next `n` bytes, or null when the frame ends first.
  const std::uint8_t* bytes(std::int32_t n) { return take(n) ? frame_ + at_ - n : nullptr; }
  bool ok() const { return ok_; }

 private:
  bool take(std::int32_t n) {
    if (!has(n)) {
      ok_ = false;
      return false;
    }
    at_ += n;
    return true;
  }
  const std::uint8_t* frame_;
  std::int32_t length_;
  std::int32_t at_;
  bool ok_ = true;
};

// A length and byte count that no stream of this kind could have (its mean bit rate
// outside what its frames can carry) come from a damaged or hostile header.
bool plausible(const MP3FrameHeader& header, double seconds, double bytes) {
  if (!(seconds > 0.0) || !(bytes > 0.0)) return false;
  const MP3BitrateRange range = bitrate_range(header);
  const double kbps = bytes * 8 / seconds / 1000;
  return kbps >= range.lowest * 0.95 && kbps <= range.highest * 1.05;
}

// Frame count, byte count and a table of contents of 100 bytes, each as flagged. The
// table gives, for every whole percent of the time, the byte in 256ths of the byte count.
std::optional<MP3SeekTable> read_xing(FrameFields f, const MP3FrameHeader& header, std::int64_t stream_bytes) {
  f.u32();  // the id
  const std::uint32_t flags = f.u32();
  const std::uint32_t frames = (flags & 1) ? f.u32() : 0;
  const std::uint32_t byte_count = (flags & 2) ? f.u32() : 0;
  const std::uint8_t* toc = (flags & 4) ? f.bytes(100) : nullptr;
  if (!f.ok() || frames == 0) return std::nullopt;
  const double bytes = byte_count ? byte_count : static_cast<double>(stream_bytes);
  const double seconds = static_cast<double>(frames) * header.samples_per_frame / header.sample_rate;
  if (bytes > stream_bytes || !plausible(header, seconds, bytes)) return std::nullopt;
  std::vector<MP3SeekTable::Point> points;
  if (toc) {
    for (int i = 0; i < 100; ++i) points.push_back({seconds * i / 100, bytes * toc[i] / 256});
  } else {
    points.push_back({0.0, 0.0});
  }
  points.push_back({seconds, bytes});
  return MP3SeekTable::make(std::move(points));
}

// Version, delay, quality, byte count, frame count, then a table of the byte sizes of
// successive runs of frames: entry count, scale, entry size (1 to 4 bytes) and frames a run.
std::optional<MP3SeekTable> read_vbri(FrameFields f, const MP3FrameHeader& header, std::int64_t stream_bytes) {
  f.u32();  // the id
  f.u16();  // version
  f.u16();  // encoder delay
  f.u16();  // quality
  const std::uint32_t byte_count = f.u32();
  const std::uint32_t frames = f.u32();
  const std::uint32_t entries = f.u16();
  const std::uint32_t scale = f.u16();
  const std::uint32_t entry_size = f.u16();
  const std::uint32_t frames_per_entry = f.u16();
  if (!f.ok() || frames == 0 || entry_size < 1 || entry_size > 4) return std::nullopt;
  const std::uint8_t* table = f.bytes(static_cast<std::int32_t>(entries * entry_size));
  if (!table) return std::nullopt;
  const double bytes = byte_count ? byte_count : static_cast<double>(stream_bytes);
  const double frame_seconds = static_cast<double>(header.samples_per_frame) / header.sample_rate;
  const double seconds = frames * frame_seconds;
  if (bytes > stream_bytes || !plausible(header, seconds, bytes)) return std::nullopt;
  std::vector<MP3SeekTable::Point> points = {{0.0, 0.0}};
  double at = 0;
  for (std::uint32_t i = 0; i < entries; ++i) {
    std::uint32_t size = 0;
    for (std::uint32_t b = 0; b < entry_size; ++b) size = (size << 8) | table[i * entry_size + b];
    at += static_cast<double>(size) * scale;
    const double run_end = std::min<double>(static_cast<double>(i + 1) * frames_per_entry, frames);
    points.push_back({run_end * frame_seconds, at});
  }
  if (at > bytes) return std::nullopt;
  if (points.back().seconds < seconds) points.push_back({seconds, bytes});
  return MP3SeekTable::make(std::move(points));
}

}  // namespace

MP3VbrHeader read_vbr_header(const std::uint8_t* frame, const MP3FrameHeader& header, std::int64_t stream_bytes) {
  MP3VbrHeader out;
  if (header.layer != 3 || header.sample_rate <= 0) return out;
  // The Xing header follows the side information (and the CRC, when the frame has one).
  const bool mono = header.channels == 1;
  const std::int32_t side_info = header.version == 1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
  const bool crc = (frame[1] & 1) == 0;
  for (const std::int32_t at : {4 + side_info, crc ? 6 + side_info : -1}) {
    const FrameFields f(frame, header.frame_length, at);
    if (f.is("Xing") || f.is("Info")) {
      out.present = true;
      out.table = read_xing(f, header, stream_bytes);
      return out;
    }
  }
  // VBRI sits 32 bytes after the header whatever the mode.
  const FrameFields f(frame, header.frame_length, 36);
  if (f.is("VBRI")) {
    out.present = true;
    out.table = read_vbri(f, header, stream_bytes);
  }
  return out;
}

}  // namespace audio
