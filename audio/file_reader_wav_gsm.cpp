#include "audio/file_reader_wav_gsm.h"

#include <string>

namespace audio {

bool WAVInfoGSM::read_extra(os::File& file) {
  if (format_tag != tag_gsm) return false;
  std::uint16_t extra_size;
  if (!read_u16(file, extra_size) || !read_u16(file, samples_per_block)) return false;
  if (!read_fact_chunk(*this, file, fact_samples)) return false;
  return channels == 1 && sample_rate == 8000 && samples_per_block == block_samples &&
         block_align == block_bytes;
}

bool WAVInfoGSM::write_extra(os::File& file) {
  std::string out;
  auto u16 = [&out](std::uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
  };
  u16(2);
  u16(samples_per_block);
  out += "fact";
  u16(4);
  u16(0);
  u16(static_cast<std::uint32_t>(fact_samples) & 0xFFFF);
  u16(static_cast<std::uint32_t>(fact_samples) >> 16);
  return file.write(out.data(), static_cast<std::int32_t>(out.size())) == static_cast<std::int32_t>(out.size());
}

FileReaderWAVGSM::FileReaderWAVGSM(std::u16string_view path) : FileReaderWAVBlocks(path, feed_blocks) { parse(); }

}  // namespace audio
