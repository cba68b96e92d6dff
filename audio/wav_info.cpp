#include "audio/wav_info.h"

#include <cstring>

#include "platform/bytes/byte_order.h"

namespace audio {

namespace {
bool read_id(os::File& file, const char* expected) {
  char id[4];
  return file.read(id, 4) == 4 && std::memcmp(id, expected, 4) == 0;
}

// The offset just past the `fmt ` chunk, which follows "RIFF", its size and "WAVE" directly.
constexpr std::int64_t fmt_contents = 20;
}  // namespace

bool WAVInfo::read_u16(os::File& file, std::uint16_t& value) {
  std::uint8_t b[2];
  if (file.read(b, 2) != 2) return false;
  value = platform::load_le16(b);
  return true;
}

bool WAVInfo::read_u32(os::File& file, std::uint32_t& value) {
  std::uint8_t b[4];
  if (file.read(b, 4) != 4) return false;
  value = platform::load_le32(b);
  return true;
}

bool WAVInfo::find_chunk(os::File& file, const char* id, std::int32_t& size) {
  const std::int64_t file_size = file.size();
  for (;;) {
    char got[4];
    std::uint32_t chunk_size;
    if (file.read(got, 4) != 4 || !read_u32(file, chunk_size)) return false;
    if (std::memcmp(got, id, 4) == 0) {
      size = static_cast<std::int32_t>(chunk_size);
      return true;
    }
    // Every step moves at least 8 bytes on, so a hostile file cannot make this loop.
    std::int64_t next = static_cast<std::int64_t>(file.tell()) + chunk_size;
    if (next >= file_size || !file.seek(static_cast<std::int32_t>(next))) return false;
  }
}

bool WAVInfo::read(os::File& file) {
  if (!file.is_ok() || !file.seek(0)) return false;
  std::uint32_t v32;
  std::uint16_t v16;
  if (!read_id(file, "RIFF") || !read_u32(file, v32)) return false;
  riff_size = static_cast<std::int32_t>(v32);
  if (!read_id(file, "WAVE") || !read_id(file, "fmt ") || !read_u32(file, v32)) return false;
  fmt_size = static_cast<std::int32_t>(v32);

  if (!read_u16(file, format_tag)) return false;
  if (!read_u16(file, v16)) return false;
  channels = v16;
  if (!read_u32(file, v32)) return false;
  sample_rate = static_cast<std::int32_t>(v32);
  if (!read_u32(file, v32)) return false;
  avg_bytes_per_sec = static_cast<std::int32_t>(v32);
  if (!read_u16(file, block_align)) return false;
  if (!read_u16(file, v16)) return false;
  bits_per_sample = v16;

  if (!read_extra(file)) return false;

  // A `fmt ` chunk may be longer than the fields read from it (an extension size, the
  // extensible format's fields): the chunk search starts after it.
  std::int64_t fmt_end = fmt_contents + static_cast<std::uint32_t>(fmt_size);
  if (file.tell() < fmt_end) {
    if (fmt_end >= file.size() || !file.seek(static_cast<std::int32_t>(fmt_end))) return false;
  }

  if (!find_chunk(file, "data", data_size)) return false;
  data_offset = file.tell();
  return true;
}

bool WAVInfoPCM::read_extra(os::File& file) {
  if (format_tag == tag_pcm) return true;
  if (format_tag != tag_extensible || static_cast<std::uint32_t>(fmt_size) < 40) return false;
  // Extension size, valid bits, channel mask, then the sub-format GUID, whose first two
  // bytes are the format tag it stands for and whose rest is the fixed tail below.
  static const std::uint8_t pcm_guid[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                            0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
  std::uint8_t ext[24];
  if (file.read(ext, 24) != 24) return false;
  const std::uint16_t ext_size = platform::load_le16(ext);
  return ext_size >= 22 && std::memcmp(ext + 8, pcm_guid, 16) == 0;
}

}  // namespace audio
