#include "audio/decoder_gsm.h"

#include <gsm.h>

#include <algorithm>

namespace audio {

namespace {
constexpr std::int32_t block_bytes = 65;
constexpr std::int32_t frame_samples = 160;
// The first frame of a block takes 33 bytes, the second the rest; WAV49 mode splits the
// shared nibble itself as long as the two calls come in that order.
constexpr std::int32_t second_frame = 33;
}  // namespace

struct DecoderGSM::Codec {
  gsm state = nullptr;
};

DecoderGSM::DecoderGSM() : codec_(new Codec) {
  codec_->state = gsm_create();
  int on = 1;
  if (codec_->state) gsm_option(codec_->state, GSM_OPT_WAV49, &on);
}

DecoderGSM::~DecoderGSM() {
  if (codec_->state) gsm_destroy(codec_->state);
  delete codec_;
}

int DecoderGSM::input_count(int frames) { return (std::max(frames, 0) + frame_samples - 1) / frame_samples; }

void DecoderGSM::decode(PCMData& out, const GSMData& in) {
  out = PCMData();
  const std::int32_t blocks = in.data.size() / block_bytes;
  if (blocks == 0 || !codec_->state) return;
  SharedBuffer pcm(blocks * 2 * frame_samples * 2);  // every sample is written below
  std::uint8_t* dst = pcm.writable();
  // The library takes non-const frames but only reads them.
  gsm_byte* src = const_cast<gsm_byte*>(in.data.data());
  gsm_signal samples[frame_samples];
  for (std::int32_t b = 0; b < blocks; ++b) {
    for (std::int32_t half = 0; half < 2; ++half) {
      std::fill(std::begin(samples), std::end(samples), 0);
      gsm_decode(codec_->state, src + b * block_bytes + half * second_frame, samples);
      std::uint8_t* o = dst + (b * 2 + half) * frame_samples * 2;
      for (gsm_signal s : samples) {
        store_s16(o, s);
        o += 2;
      }
    }
  }
  out.data = pcm;
  out.channels = 1;
  out.bits_per_sample = 16;
  out.sample_rate = 8000;
}

}  // namespace audio
