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
  // Chunks the parser does not know are skipped wherever they stand before `data`
  // (JUNK before `fmt `, LIST after it), each with its pad byte when its size is odd.
  bool read(os::File& file);

  // Called with the file just after the sixteen standard `fmt ` bytes: reads this kind's
  // extra fields and says whether the file is of this kind. The base takes any file.
  virtual bool read_extra(os::File& file) { return true; }
  // Writes the same extra fields in the same order; the base writes nothing.
  virtual bool write_extra(os::File& file) { return true; }

  // Exactly-sized little-endian reads.
  static bool read_u16(os::File& file, std::uint16_t& value);
  static bool read_u32(os::File& file, std::uint32_t& value);

  // Chunks skipped in one walk before the parse gives up: a real file has a handful, and
  // each costs a read, so a file of nothing but empty chunks must not cost millions.
  static constexpr int max_chunks = 1024;

  std::int32_t channels = 0;
  std::int32_t bits_per_sample = 0;
  std::int32_t sample_rate = 0;
  std::uint16_t format_tag = 0;
  std::int32_t avg_bytes_per_sec = 0;
  std::uint16_t block_align = 0;
  std::int32_t riff_size = 0;
  std::int32_t fmt_size = 0;
  // The data the file holds: the size field limited to the bytes after data_offset and
  // lowered to whole blocks of block_align. A writer that never came back for the size
  // (0xFFFFFFFF from a pipe, a recorder that died) leaves a field past the end.
  std::int32_t data_size = 0;
  std::int32_t data_offset = 0;  // file offset of the data chunk's contents
  // True when the size field claimed more than the file holds: the writer never
  // finished, so counts written beside it (the `fact` chunk) are not to be trusted.
  bool data_cut = false;
  // The sample count of a `fact` chunk before the data (compressed formats), if any.
  bool has_fact = false;
  std::int32_t fact_samples = 0;
};

// Uncompressed PCM: format tag 1, or WAVE_FORMAT_EXTENSIBLE whose sub-format is PCM.
class WAVInfoPCM : public WAVInfo {
 public:
  static constexpr std::uint16_t tag_pcm = 1;
  static constexpr std::uint16_t tag_extensible = 0xFFFE;
  bool read_extra(os::File& file) override;
};

}  // namespace audio
