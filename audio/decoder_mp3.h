#pragma once
// Decodes the one-frame blocks of FileReaderMP3 to 16-bit PCM with libmad. A frame that
// does not decode (damaged, rejected by libmad, of a sample rate the output does not
// take) becomes an empty block, which the base skips.
//
// After a seek (a block marked after_seek) the codec starts afresh, and unless the stream
// starts there, the first frames it decodes are not played: they rebuild the overlap of
// the transform and the synthesis filter's history, after which the output is the same
// as that of a decoding from the start of the stream.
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
  // Two granules of layer 3 (one MPEG-1 frame, two MPEG-2 ones): the first restores the
  // transform's overlap, the second the 16 subband samples of the filter's history. Layers
  // 1 and 2 need only the filter's 512 samples.
  static constexpr std::int32_t warm_up_per_channel = 1152;

  MP3Codec codec_;
  std::int32_t warm_up_samples_ = 0;  // decoded samples a channel still not to play
};

}  // namespace audio
