#pragma once
// Decodes the one-frame blocks of FileReaderMP3 to 16-bit PCM with libmad. A frame that
// does not decode (damaged, rejected by libmad, of a sample rate the output does not
// take) becomes an empty block, which the base skips.
#include <memory>

#include "audio/block_decoder_pcm.h"
#include "audio/blocks.h"
#include "audio/mp3_codec.h"

namespace audio {

class DecoderMP3 : public BlockDecoderPCM<MP3Data> {
 public:
  void decode(PCMData& out, const MP3Data& in) override;
  // The reader returns exactly one frame per pull.
  int input_count(int frames) override { return 1; }

  // The sample rates decoded: 8,000 to 48,000 Hz except MPEG-2.5's 12,000 Hz.
  static bool accepted_rate(std::int32_t rate);

 private:
  MP3Codec codec_;
};

}  // namespace audio
