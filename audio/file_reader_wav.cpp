/*
 * Answers the WAV format queries from the subclass's format record; parse fills that record and
 * `valid` under the lock once, and the queries then read them without taking it.
 */
#include "audio/file_reader_wav.h"

#include <algorithm>
#include <limits>

namespace audio {

FileReaderWAV::FileReaderWAV(std::u16string_view path) : file(path, os::Read) {}

void FileReaderWAV::parse() {
  liba::Lock hold(lock);
  file_size = file.size();
  valid = info().read(file);
}

bool FileReaderWAV::is_valid() {
  return valid;
}

bool FileReaderWAV::at_end() {
  return !valid || position() >= length();
}

std::int32_t FileReaderWAV::channels() {
  return info().channels;
}

std::int32_t FileReaderWAV::bits_per_sample() {
  return info().bits_per_sample;
}

std::int32_t FileReaderWAV::sample_rate() {
  return info().sample_rate;
}

std::int32_t FileReaderWAV::bitrate() {
  // Computed in 64 bits and clamped to the int32 range, so a rate whose bits overflow int32, such
  // as 300,000,000 bytes per second, returns 2,147,483,647.
  std::int64_t bits = static_cast<std::int64_t>(info().avg_bytes_per_sec) * 8;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(bits, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

}  // namespace audio
