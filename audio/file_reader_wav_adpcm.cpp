/*
 * Reads and writes the Microsoft ADPCM extension of the WAV format record, and builds the block
 * reader, which parses the file when constructed and copies the record's format fields into each
 * block it hands out.
 */
#include "audio/file_reader_wav_adpcm.h"

#include <string>

#include "platform/bytes/byte_order.h"

namespace audio {

bool WAVInfoADPCM::read_extra(os::File& file) {
  // Every other kind of file is refused before its bytes are read as a coefficient table.
  if (format_tag != tag_adpcm) return false;
  // extra_size is read only to step past it; the table's length comes from the count that follows.
  std::uint16_t extra_size, count;
  if (!read_u16(file, extra_size) || !read_u16(file, samples_per_block) || !read_u16(file, count)) return false;
  coefficient_count = count;
  // Four bytes per pair, two little-endian signed 16-bit coefficients; the whole table is read
  // before the count is checked, so a count other than seven is still read and then refused.
  std::vector<std::uint8_t> table(static_cast<std::size_t>(count) * 4);
  if (file.read(table.data(), static_cast<std::int32_t>(table.size())) != static_cast<std::int32_t>(table.size()))
    return false;
  coefficients.assign(count, CoefficientPair());
  for (std::size_t i = 0; i < coefficients.size(); ++i) {
    const std::uint8_t* p = &table[i * 4];
    coefficients[i].c1 = static_cast<std::int16_t>(platform::load_le16(p));
    coefficients[i].c2 = static_cast<std::int16_t>(platform::load_le16(p + 2));
  }
  // Only one or two channels, 4 bits and exactly seven pairs pass.
  return (channels == 1 || channels == 2) && bits_per_sample == 4 && coefficient_count == 7;
}

bool WAVInfoADPCM::write_extra(os::File& file) {
  std::string out;
  // The extension's size: two bytes each for samples per block and the count, plus four per pair;
  // with seven pairs, (7 + 1) * 4 = 32.
  platform::append_le16(out, static_cast<std::uint16_t>((coefficient_count + 1) * 4));
  platform::append_le16(out, samples_per_block);
  platform::append_le16(out, static_cast<std::uint16_t>(coefficient_count));
  for (const CoefficientPair& pair : coefficients) {
    platform::append_le16(out, static_cast<std::uint16_t>(pair.c1));
    platform::append_le16(out, static_cast<std::uint16_t>(pair.c2));
  }
  append_fact_chunk(out, fact_samples);
  return write_bytes(file, out);
}

FileReaderWAVADPCM::FileReaderWAVADPCM(std::u16string_view path) : FileReaderWAVBlocks(path, feed_blocks) {
  // parse runs here, once info_ exists, because it reaches the record through the virtual info().
  parse();
}

void FileReaderWAVADPCM::describe(ADPCMData& out) {
  out.channels = info_.channels;
  out.bits_per_sample = info_.bits_per_sample;
  out.sample_rate = info_.sample_rate;
  out.block_align = info_.block_align;
}

}  // namespace audio
