#pragma once
// Decodes GSM 06.10 blocks in the Microsoft packing (65 bytes, two frames) to 16-bit PCM,
// 8,000 Hz mono, with libgsm in its WAV49 mode. A trailing partial block is ignored.
#include <cstdint>

#include "audio/block_decoder_pcm.h"
#include "audio/blocks.h"

namespace audio {

class DecoderGSM : public BlockDecoderPCM<GSMData> {
 public:
  DecoderGSM();
  ~DecoderGSM() override;

  // 320 samples per 65-byte block; the library's reports of bad frames are ignored.
  void decode(PCMData& out, const GSMData& in) override;
  // The 160-sample frames covering the request; the reader answers with up to that many
  // blocks (two frames each), so at least as many samples as asked come back.
  int input_count(int frames) override;

 private:
  struct Codec;
  Codec* codec_;  // the library's decoder state, owned
};

}  // namespace audio
