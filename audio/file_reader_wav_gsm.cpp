/*
 * Reads and writes the GSM 06.10 extension of the WAV format record and builds the block reader,
 * which parses the file when constructed.
 */
#include "audio/file_reader_wav_gsm.h"

#include <string>

#include "platform/bytes/byte_order.h"

namespace audio {

bool WAVInfoGSM::read_extra(os::File& file) {
  if (format_tag != tag_gsm) return false;
  std::uint16_t extra_size;
  if (!read_u16(file, extra_size) || !read_u16(file, samples_per_block)) return false;
  // Only the fixed shape passes: 8,000 Hz mono, 320 samples in 65-byte blocks.
  return channels == 1 && sample_rate == 8000 && samples_per_block == block_samples &&
         block_align == block_bytes;
}

bool WAVInfoGSM::write_extra(os::File& file) {
  std::string out;
  // 2: the extension holds only samples per block.
  platform::append_le16(out, 2);
  platform::append_le16(out, samples_per_block);
  append_fact_chunk(out, fact_samples);
  return write_bytes(file, out);
}

FileReaderWAVGSM::FileReaderWAVGSM(std::u16string_view path) : FileReaderWAVBlocks(path, feed_blocks) { parse(); }

}  // namespace audio
