#include "audio/file_reader_wav.h"

#include <algorithm>
#include <limits>

namespace audio {

FileReaderWAV::FileReaderWAV(std::u16string_view path) : file(path, os::Read) {}

void FileReaderWAV::parse() {
  liba::Lock hold(lock);
  file_size = file.size();
  valid = info().read(file);
  if (!valid) return;
  // The size field is unsigned. A size beyond what a 32-bit position reaches (a recording
  // past 2 GiB, which reads as its first 2 GiB - 1 bytes, or 0xFFFFFFFF from a recorder
  // that never finished) would wrap negative; the data ends instead with the last whole
  // frame within that reach.
  WAVInfo& wav = info();
  const std::int64_t claimed = static_cast<std::uint32_t>(wav.data_size);
  const std::int64_t reach = std::numeric_limits<std::int32_t>::max() - static_cast<std::int64_t>(wav.data_offset);
  if (claimed > reach)
    wav.data_size = static_cast<std::int32_t>(wav.block_align ? reach - reach % wav.block_align : reach);
}

bool FileReaderWAV::is_valid() {
  liba::Lock hold(lock);
  return valid;
}

bool FileReaderWAV::at_end() {
  liba::Lock hold(lock);
  return !valid || position() >= length();
}

std::int32_t FileReaderWAV::channels() {
  liba::Lock hold(lock);
  return info().channels;
}

std::int32_t FileReaderWAV::bits_per_sample() {
  liba::Lock hold(lock);
  return info().bits_per_sample;
}

std::int32_t FileReaderWAV::sample_rate() {
  liba::Lock hold(lock);
  return info().sample_rate;
}

std::int32_t FileReaderWAV::bitrate() {
  liba::Lock hold(lock);
  std::int64_t bits = static_cast<std::int64_t>(info().avg_bytes_per_sec) * 8;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(bits, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

}  // namespace audio
