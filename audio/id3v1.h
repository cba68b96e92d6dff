#pragma once
// The ID3v1 tag of an MP3 file: found by searching the last 1,000 bytes backwards for
// "TAG", read from the 125 bytes after it. Texts are narrow (UTF-8 when valid, else
// Windows-1252), cut at their first zero byte, with trailing spaces and zeros removed.
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/file.h"

namespace audio {

class ID3v1 {
 public:
  // Reads the tag of the file at `path`; `present` says whether there was one.
  bool read(std::u16string_view path);
  bool read(os::File& file);

  std::u16string title;
  std::u16string artist;
  std::u16string album;
  std::u16string year;
  std::u16string comment;
  std::int32_t track = 0;  // 0 when absent
  std::int32_t genre = 0;
  bool present = false;

  // Bytes searched for "TAG" at the end of the file.
  static constexpr std::int32_t search_bytes = 1000;
};

}  // namespace audio
