#pragma once
// Reads and decodes an Ogg Vorbis file with Tremor (the integer decoder) over the
// program's own file object: the reader and the PCM provider of the Vorbis chain in one.
// Position unit: the sample frame. Delivers 16-bit PCM in pulls of at most 8,192 frames.
#include <cstdint>
#include <memory>
#include <string_view>

#include "audio/blocks.h"
#include "audio/library_decoder_pcm.h"

namespace audio {

class DecoderVorbis : public LibraryDecoderPCM {
 public:
  static constexpr int max_frames = 8192;

  explicit DecoderVorbis(std::u16string_view path);
  ~DecoderVorbis() override;

  // At most min(frames, 8,192) frames; empty at the end of the stream and on a decoding
  // error or a gap in the data, which end the stream.
  PCMData& get(PCMData& out, int frames) override;

  bool is_valid() override;
  bool at_end() override;
  std::int32_t length() override;
  std::int32_t position() override;
  void set_position(std::int32_t frames) override;

 private:
  struct Library;  // the Tremor handle and its stream information

  std::unique_ptr<Library> library_;
  bool valid_ = false;
};

}  // namespace audio
