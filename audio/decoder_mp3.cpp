#include "audio/decoder_mp3.h"

#include "audio/mp3_frame_header.h"

namespace audio {

bool DecoderMP3::accepted_rate(std::int32_t rate) {
  switch (rate) {
    case 8000:
    case 11025:
    case 16000:
    case 22050:
    case 24000:
    case 32000:
    case 44100:
    case 48000:
      return true;
    default:
      return false;
  }
}

void DecoderMP3::decode(PCMData& out, const MP3Data& in) {
  out = PCMData();
  if (in.after_seek) {
    // The bit reservoir and the filter state are the old position's: decoded against them,
    // the first frames would be noise. A fresh codec rejects a frame whose reservoir lies
    // before the seek, and the first frames it decodes lack the frames before them.
    codec_.reset();
    warm_up_samples_ = in.first_of_stream ? 0 : warm_up_per_channel;
  }
  MP3FrameHeader header;
  if (in.data.size() < 4 || !parse_header(in.data.data(), header) || !accepted_rate(header.sample_rate)) return;
  SharedBuffer pcm(header.channels * header.samples_per_frame * 2);
  std::int32_t written = 0, consumed = 0;
  if (codec_.decode_frame(in.data.data(), in.data.size(), pcm.writable(), pcm.size(), written, consumed, 16, false) !=
      MP3Codec::ok)
    return;
  if (warm_up_samples_ > 0) {
    warm_up_samples_ -= header.samples_per_frame;
    return;
  }
  out.data = pcm.slice(0, written);
  out.channels = header.channels;
  out.bits_per_sample = 16;
  out.sample_rate = header.sample_rate;
}

}  // namespace audio
