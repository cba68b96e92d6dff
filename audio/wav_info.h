#pragma once
// The format record of a RIFF/WAVE file and the parser that fills it. The parser reads
// the RIFF header and the sixteen standard `fmt ` bytes, lets the record read the fields
// of its own kind (read_extra, which also decides whether the file is of that kind), and
// finds the `data` chunk. Subclasses exist per format (PCM here; ADPCM and GSM beside
// their decoders).
#include <cstdint>

#include "foundation/file.h"

namespace audio {

class WAVInfo {
 public:
  virtual ~WAVInfo() = default;

  // Parses the file from its start. True when it is a WAV file of this record's kind;
  // the file then stands at the first byte of the data. A short read anywhere fails.
  bool read(os::File& file);

  // Called with the file just after the sixteen standard `fmt ` bytes: reads this kind's
  // extra fields and says whether the file is of this kind. The base takes any file.
  virtual bool read_extra(os::File& file) { return true; }
  // Writes the same extra fields in the same order; the base writes nothing.
  virtual bool write_extra(os::File& file) { return true; }

  // Searches chunk headers from the file's position for `id` (4 bytes), skipping other
  // chunks by their sizes. On success the file stands at the chunk's contents and `size`
  // holds its size field. Fails at the end of the file.
  static bool find_chunk(os::File& file, const char* id, std::int32_t& size);
  // Exactly-sized little-endian reads.
  static bool read_u16(os::File& file, std::uint16_t& value);
  static bool read_u32(os::File& file, std::uint32_t& value);

  std::int32_t channels = 0;
  std::int32_t bits_per_sample = 0;
  std::int32_t sample_rate = 0;
  std::uint16_t format_tag = 0;
  std::int32_t avg_bytes_per_sec = 0;
  std::uint16_t block_align = 0;
  std::int32_t riff_size = 0;
  std::int32_t fmt_size = 0;
  std::int32_t data_size = 0;
  std::int32_t data_offset = 0;  // file offset of the data chunk's contents
};

// Uncompressed PCM: format tag 1, or WAVE_FORMAT_EXTENSIBLE whose sub-format is PCM.
class WAVInfoPCM : public WAVInfo {
 public:
  static constexpr std::uint16_t tag_pcm = 1;
  static constexpr std::uint16_t tag_extensible = 0xFFFE;
  bool read_extra(os::File& file) override;
};

}  // namespace audio
