#include "audio/wav_info.h"

#include <algorithm>
#include <cstring>

#include "platform/bytes/byte_order.h"

namespace audio {

namespace {
bool read_id(os::File& file, const char* expected) {
  char id[4];
  return file.read(id, 4) == 4 && std::memcmp(id, expected, 4) == 0;
}

// A chunk header and where its contents begin.
struct Chunk {
  char id[4] = {};
  std::uint32_t size = 0;
  std::int64_t contents = 0;
  bool is(const char* other) const { return std::memcmp(id, other, 4) == 0; }
  // Where the next chunk's header starts: a chunk of odd size is followed by a pad byte.
  std::int64_t end() const { return contents + size + (size & 1); }
};

bool read_header(os::File& file, Chunk& chunk) {
  if (file.read(chunk.id, 4) != 4 || !WAVInfo::read_u32(file, chunk.size)) return false;
  chunk.contents = file.tell();
  return true;
}

// Moves to the chunk after `chunk`; false when there is none (the chunk runs to or past
// the end of the file).
bool skip(os::File& file, const Chunk& chunk, std::int64_t file_size) {
  const std::int64_t next = chunk.end();
  return next < file_size && file.seek(static_cast<std::int32_t>(next));
}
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

bool WAVInfo::read(os::File& file) {
  if (!file.is_ok() || !file.seek(0)) return false;
  const std::int64_t file_size = file.size();
  std::uint32_t v32;
  std::uint16_t v16;
  if (!read_id(file, "RIFF") || !read_u32(file, v32)) return false;
  riff_size = static_cast<std::int32_t>(v32);
  if (!read_id(file, "WAVE")) return false;

  Chunk fmt;
  for (int n = 0;; ++n) {
    if (n == max_chunks || !read_header(file, fmt)) return false;
    if (fmt.is("fmt ")) break;
    if (!skip(file, fmt, file_size)) return false;
  }
  fmt_size = static_cast<std::int32_t>(fmt.size);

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
  // extensible format's fields): the walk for `data` starts after it.
  if (file.tell() < fmt.end()) {
    if (fmt.end() >= file_size || !file.seek(static_cast<std::int32_t>(fmt.end()))) return false;
  }

  Chunk chunk;
  for (int n = 0;; ++n) {
    if (n == max_chunks || !read_header(file, chunk)) return false;
    if (chunk.is("data")) break;
    if (chunk.is("fact") && chunk.size >= 4 && !has_fact) {
      if (!read_u32(file, v32)) return false;
      fact_samples = static_cast<std::int32_t>(v32);
      has_fact = true;
    }
    if (!skip(file, chunk, file_size)) return false;
  }
  data_offset = static_cast<std::int32_t>(chunk.contents);
  const std::int64_t held = file_size - chunk.contents;
  data_cut = chunk.size > held;
  std::int64_t bytes = std::min<std::int64_t>(chunk.size, held);
  if (block_align != 0) bytes -= bytes % block_align;
  data_size = static_cast<std::int32_t>(bytes);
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
