#pragma once
// Microsoft ADPCM in WAV (format tag 2, 4 bits, mono or stereo): the format record that
// recognises it during the WAV parse, and the reader that hands out whole ADPCM blocks to
// DecoderADPCM. Position unit: the block.
#include <cstdint>
#include <vector>

#include "audio/blocks.h"
#include "audio/file_reader_wav_blocks.h"

namespace audio {

class WAVInfoADPCM : public WAVInfo {
 public:
  static constexpr std::uint16_t tag_adpcm = 2;
  struct CoefficientPair {
    std::int32_t c1 = 0;
    std::int32_t c2 = 0;
  };

  // Reads the extension (samples per block, the coefficient table). True for tag 2, one
  // or two channels, 4 bits and seven coefficient pairs; the `fact` chunk is optional
  // (ffmpeg writing to a pipe leaves it out).
  bool read_extra(os::File& file) override;
  // The same fields and a `fact` chunk holding fact_samples.
  bool write_extra(os::File& file) override;

  std::uint16_t samples_per_block = 1;
  // As stored in the file; the decoder uses the standard table instead.
  std::vector<CoefficientPair> coefficients;
  std::int32_t coefficient_count = 0;
};

class FileReaderWAVADPCM : public FileReaderWAVBlocks<ADPCMData> {
 public:
  explicit FileReaderWAVADPCM(std::u16string_view path);
  WAVInfo& info() override { return info_; }

  // Blocks asked for per pull in push mode.
  static constexpr int feed_blocks = 5;

 protected:
  std::uint16_t samples_per_block() override { return info_.samples_per_block; }
  void describe(ADPCMData& out) override;

 private:
  WAVInfoADPCM info_;
};

}  // namespace audio
