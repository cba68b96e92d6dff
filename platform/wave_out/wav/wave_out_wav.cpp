/*
 * Writes played buffers into a single WAV file. start opens the file at the first device or checks
 * that a later format matches it. play appends each buffer, scaled when the volume is below full.
 * write_header rewrites the 44-byte header in place with the data size counted so far. stop and
 * the destructor refresh that header so the sizes on disk match the data.
 */
#include "platform/wave_out/wav/wave_out_wav.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/bytes/byte_order.h"
#include "platform/wave_out/gain.h"

namespace platform {

namespace {
// The cap keeps the RIFF size field, which holds 36 plus the data size, within 32 bits.
constexpr std::uint64_t max_data = std::numeric_limits<std::uint32_t>::max() - 36;
}  // namespace

WaveOutWav::WaveOutWav(std::string path) : path_(std::move(path)) {}

WaveOutWav::~WaveOutWav() {
  // A file still open at destruction gets its sizes brought up to date before it is closed.
  if (file_) {
    write_header();
    std::fclose(file_);
  }
}

bool WaveOutWav::start(const WaveFormat& format, WaveOpenError& error, std::string& why) {
  if (file_) {
    const WaveFormat& f = file_format_;
    // Only channels, rate and bits are compared, so a matching format simply continues the open
    // file.
    if (f.channels == format.channels && f.rate == format.rate && f.bits == format.bits) return true;
    error = WaveOpenError::format;
    why = path_ + " holds " + describe(f) + "; " + describe(format) + " cannot follow in it";
    return false;
  }
  // Mode "wb" empties any existing file at the path.
  file_ = std::fopen(path_.c_str(), "wb");
  if (!file_) {
    error = WaveOpenError::device;
    why = "cannot write " + path_ + ": " + std::strerror(errno);
    return false;
  }
  file_format_ = format;
  data_bytes_ = 0;
  // The header is written at once with a data size of 0, so the file is a valid empty WAV from the
  // start.
  write_header();
  return true;
}

void WaveOutWav::write_header() {
  const std::uint32_t data = static_cast<std::uint32_t>(data_bytes_ > max_data ? max_data : data_bytes_);
  const WaveFormat& f = file_format_;
  std::uint8_t header[44];
  std::memcpy(header, "RIFF", 4);
  store_le32(header + 4, 36 + data);
  std::memcpy(header + 8, "WAVEfmt ", 8);
  store_le32(header + 16, 16);
  // Format tag 1 marks plain PCM, and the 16 written just before it is the size of this fmt chunk.
  store_le16(header + 20, 1);
  store_le16(header + 22, static_cast<std::uint16_t>(f.channels));
  store_le32(header + 24, static_cast<std::uint32_t>(f.rate));
  store_le32(header + 28, static_cast<std::uint32_t>(f.avg_bytes_per_sec));
  store_le16(header + 32, static_cast<std::uint16_t>(f.block_align));
  store_le16(header + 34, static_cast<std::uint16_t>(f.bits));
  std::memcpy(header + 36, "data", 4);
  store_le32(header + 40, data);
  std::fseek(file_, 0, SEEK_SET);
  std::fwrite(header, 1, sizeof header, file_);
  // Seeking back to the end makes the next play append after the data rather than over it.
  std::fseek(file_, 0, SEEK_END);
  std::fflush(file_);
}

void WaveOutWav::play(const WaveHeader& header) {
  if (!file_ || header.length == 0) return;
  if (volume() == 0xFFFFFFFF) {
    // At full volume the caller's bytes are written straight out. data_bytes_ grows only by what
    // fwrite reports as written.
    data_bytes_ += std::fwrite(header.data, 1, header.length, file_);
    return;
  }
  // The header's bytes are const here, so the gain is applied to a copy held in the reused buffer.
  scaled_.assign(header.data, header.data + header.length);
  apply_gain(scaled_.data(), scaled_.size(), format(), volume());
  data_bytes_ += std::fwrite(scaled_.data(), 1, scaled_.size(), file_);
}

void WaveOutWav::stop() {
  if (file_) write_header();
}

}  // namespace platform
