/*
 * Reads an ID3v1 tag: the file's last bytes are read into memory once, searched backwards for the
 * marker, and each fixed-width field is decoded from the 125 bytes after it.
 */
#include "audio/id3v1.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "foundation/text.h"

namespace audio {

namespace {
// A field with no zero byte keeps its full width before trimming.
std::u16string field(const std::uint8_t* bytes, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(bytes), size);
  text = text.substr(0, text.find('\0'));
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.remove_suffix(1);
  return liba::narrow_to_wide(text);
}
}  // namespace

bool ID3v1::read(std::u16string_view path) {
  os::File file(path, os::Read);
  return read(file);
}

bool ID3v1::read(os::File& file) {
  *this = ID3v1();
  if (!file.is_ok()) return false;
  const std::int32_t size = file.size();
  const std::int32_t tail_size = std::min(size, search_bytes);
  std::vector<std::uint8_t> tail(static_cast<std::size_t>(tail_size));
  // A file under three bytes cannot hold the marker.
  if (tail_size < 3 || !file.seek(size - tail_size) || file.read(tail.data(), tail_size) != tail_size) return false;

  std::int32_t at = tail_size - 3;
  while (at >= 0 && std::memcmp(&tail[at], "TAG", 3) != 0) --at;
  if (at < 0) return false;
  // The tag's fields lie within the tail already read, which ends at the end of the file.
  if (at + 3 + 125 > tail_size) return false;
  const std::uint8_t* t = &tail[static_cast<std::size_t>(at) + 3];

  title = field(t, 30);
  artist = field(t + 30, 30);
  album = field(t + 60, 30);
  year = field(t + 90, 4);
  comment = field(t + 94, 30);
  // ID3v1.1 layout: a zero in the comment's 29th byte followed by a nonzero 30th holds the track
  // number; the comment text already stopped at that zero.
  if (t[94 + 28] == 0 && t[94 + 29] != 0) track = t[94 + 29];
  genre = t[124];
  present = true;
  return true;
}

}  // namespace audio
