/*
 * Helpers for the block formats' write_extra: a `fact` chunk is its tag, size 4 and the count as
 * little-endian 32 bits.
 */
#include "audio/file_reader_wav_blocks.h"

#include "platform/bytes/byte_order.h"

namespace audio {

void append_fact_chunk(std::string& out, std::int32_t samples) {
  out += "fact";
  platform::append_le32(out, 4);
  platform::append_le32(out, static_cast<std::uint32_t>(samples));
}

bool write_bytes(os::File& file, const std::string& bytes) {
  return file.write(bytes.data(), static_cast<std::int32_t>(bytes.size())) == static_cast<std::int32_t>(bytes.size());
}

}  // namespace audio
