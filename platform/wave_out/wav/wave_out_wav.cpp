#include "platform/wave_out/wav/wave_out_wav.h"

#include <cstdint>
#include <limits>
#include <vector>

#include "platform/wave_out/gain.h"

namespace platform {

namespace {
void put16(std::uint8_t*& p, std::uint32_t v) {
  *p++ = static_cast<std::uint8_t>(v);
  *p++ = static_cast<std::uint8_t>(v >> 8);
}
void put32(std::uint8_t*& p, std::uint32_t v) {
  put16(p, v & 0xFFFF);
  put16(p, v >> 16);
}
void put_id(std::uint8_t*& p, const char* id) {
  for (int i = 0; i < 4; ++i) *p++ = static_cast<std::uint8_t>(id[i]);
}
constexpr std::uint64_t max_data = std::numeric_limits<std::uint32_t>::max() - 36;
}  // namespace

WaveOutWav::WaveOutWav(std::string path) : path_(std::move(path)) {}

WaveOutWav::~WaveOutWav() {
  if (file_) {
    write_header();
    std::fclose(file_);
  }
}

bool WaveOutWav::start(const WaveFormat& format, WaveOpenError& error) {
  if (file_) {
    const WaveFormat& f = file_format_;
    if (f.channels == format.channels && f.rate == format.rate && f.bits == format.bits) return true;
    error = WaveOpenError::format;
    return false;
  }
  file_ = std::fopen(path_.c_str(), "wb");
  if (!file_) {
    error = WaveOpenError::device;
    return false;
  }
  file_format_ = format;
  data_bytes_ = 0;
  write_header();
  return true;
}

void WaveOutWav::write_header() {
  std::uint8_t header[44];
  std::uint8_t* p = header;
  std::uint32_t data = static_cast<std::uint32_t>(data_bytes_ > max_data ? max_data : data_bytes_);
  const WaveFormat& f = file_format_;
  put_id(p, "RIFF");
  put32(p, 36 + data);
  put_id(p, "WAVE");
  put_id(p, "fmt ");
  put32(p, 16);
  put16(p, 1);
  put16(p, static_cast<std::uint32_t>(f.channels));
  put32(p, static_cast<std::uint32_t>(f.rate));
  put32(p, static_cast<std::uint32_t>(f.avg_bytes_per_sec));
  put16(p, static_cast<std::uint32_t>(f.block_align));
  put16(p, static_cast<std::uint32_t>(f.bits));
  put_id(p, "data");
  put32(p, data);
  std::fseek(file_, 0, SEEK_SET);
  std::fwrite(header, 1, sizeof header, file_);
  std::fseek(file_, 0, SEEK_END);
  std::fflush(file_);
}

void WaveOutWav::play(const WaveHeader& header) {
  if (!file_ || header.length == 0) return;
  if (volume() == 0xFFFFFFFF) {
    data_bytes_ += std::fwrite(header.data, 1, header.length, file_);
    return;
  }
  scaled_.assign(header.data, header.data + header.length);
  apply_gain(scaled_.data(), scaled_.size(), format(), volume());
  data_bytes_ += std::fwrite(scaled_.data(), 1, scaled_.size(), file_);
}

void WaveOutWav::stop() {
  if (file_) write_header();
}

}  // namespace platform
