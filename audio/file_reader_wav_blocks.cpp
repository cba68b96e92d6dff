#include "audio/file_reader_wav_blocks.h"

#include "platform/bytes/byte_order.h"

namespace audio {

namespace {
// The `fmt ` chunk's contents start right after "RIFF", its size, "WAVE", "fmt " and its size.
constexpr std::int64_t fmt_contents = 20;
}  // namespace

bool read_fact_chunk(const WAVInfo& info, os::File& file, std::int32_t& samples) {
  const std::int64_t fmt_end = fmt_contents + static_cast<std::uint32_t>(info.fmt_size);
  if (file.tell() < fmt_end) {
    if (fmt_end >= file.size() || !file.seek(static_cast<std::int32_t>(fmt_end))) return false;
  }
  std::int32_t size;
  std::uint32_t count;
  if (!WAVInfo::find_chunk(file, "fact", size) || static_cast<std::uint32_t>(size) < 4) return false;
  const std::int64_t end = static_cast<std::int64_t>(file.tell()) + static_cast<std::uint32_t>(size);
  if (!WAVInfo::read_u32(file, count)) return false;
  samples = static_cast<std::int32_t>(count);
  return end <= std::numeric_limits<std::int32_t>::max() && file.seek(static_cast<std::int32_t>(end));
}

void append_fact_chunk(std::string& out, std::int32_t samples) {
  out += "fact";
  platform::append_le32(out, 4);
  platform::append_le32(out, static_cast<std::uint32_t>(samples));
}

bool write_bytes(os::File& file, const std::string& bytes) {
  return file.write(bytes.data(), static_cast<std::int32_t>(bytes.size())) == static_cast<std::int32_t>(bytes.size());
}

}  // namespace audio
