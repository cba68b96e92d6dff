#pragma once
// GSM 06.10 full-rate speech in WAV, Microsoft packing (format tag 0x31, 8,000 Hz mono,
// 65-byte blocks of two frames, 320 samples per block): the format record that recognises
// it during the WAV parse, and the reader that hands out whole blocks to DecoderGSM.
// Position unit: the 65-byte block.
#include <cstdint>

#include "audio/blocks.h"
#include "audio/file_reader_wav_blocks.h"

namespace audio {

class WAVInfoGSM : public WAVInfo {
 public:
  static constexpr std::uint16_t tag_gsm = 0x31;
  static constexpr std::int32_t block_bytes = 65;
  static constexpr std::int32_t block_samples = 320;

  // Reads samples per block. True for tag 0x31, one channel, 8,000 Hz, 320 samples per
  // block and a block align of 65; the `fact` chunk is optional.
  bool read_extra(os::File& file) override;
  // The same fields and a `fact` chunk holding fact_samples.
  bool write_extra(os::File& file) override;

  std::uint16_t samples_per_block = 1;
};

class FileReaderWAVGSM : public FileReaderWAVBlocks<GSMData> {
 public:
  explicit FileReaderWAVGSM(std::u16string_view path);
  WAVInfo& info() override { return info_; }

  // Blocks asked for per pull in push mode.
  static constexpr int feed_blocks = 10;

 protected:
  std::uint16_t samples_per_block() override { return info_.samples_per_block; }
  void describe(GSMData& out) override {}

 private:
  WAVInfoGSM info_;
};

}  // namespace audio
