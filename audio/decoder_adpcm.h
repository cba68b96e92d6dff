#pragma once
// Decodes Microsoft ADPCM blocks (4 bits, mono or stereo) to 16-bit PCM with the standard
// coefficient and adaptation tables. A block whose predictor index is out of range plays
// as silence; a trailing partial block is ignored.
#include <cstdint>

#include "audio/block_decoder_pcm.h"
#include "audio/blocks.h"

namespace audio {

class DecoderADPCM : public BlockDecoderPCM<ADPCMData> {
 public:
  // Empty when the block format is not one this decoder knows (1 or 2 channels, 4 bits,
  // blocks large enough for their headers).
  void decode(PCMData& out, const ADPCMData& in) override;
  // One pull per decoded unit; the reader answers with up to that many blocks.
  int input_count(int frames) override { return 1; }

  // Samples per channel in one block of this format.
  static std::int32_t samples_per_block(std::int32_t block_align, std::int32_t channels, std::int32_t bits);
};

}  // namespace audio
