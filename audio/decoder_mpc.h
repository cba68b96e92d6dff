#pragma once
// Reads and decodes a Musepack file (stream versions 7 and 8) with libmpcdec's demuxer
// over the program's own file object: the reader and the PCM provider of the Musepack
// chain in one. Position unit: the sample frame. Each decode runs one library frame
// (1,152 frames at most) and keeps the 16-bit result in `pending`, from which pulls are
// answered.
#include <cstdint>
#include <memory>
#include <string_view>

#include "audio/blocks.h"
#include "audio/library_decoder_pcm.h"

namespace audio {

class DecoderMPC : public LibraryDecoderPCM {
 public:
  explicit DecoderMPC(std::u16string_view path);
  ~DecoderMPC() override;

  // At most `frames` frames of the current library frame, decoding the next one when
  // none are pending; empty at the end of the stream or on a decoding error.
  PCMData& get(PCMData& out, int frames) override;

  bool is_valid() override;
  bool at_end() override;
  std::int32_t length() override;
  std::int32_t position() override;
  // Limited to 0 .. length(). Frames already pending are still handed out first. Posted,
  // not waited for, while a pull holds the lock.
  void set_position(std::int32_t frames) override;

  // The library's samples (floating point, full scale +-1.0) to 16 bits, rounded and
  // saturated.
  static std::int16_t to_pcm16(float sample);

 private:
  struct Library;  // the demuxer and the reader callbacks it calls

  // Under the lock.
  void seek_locked(std::int32_t frames);

  std::unique_ptr<Library> library_;
  std::int32_t position_ = 0;  // published in seek_
  std::int32_t length_ = 0;     // set by the constructor
  PCMData pending_;
};

}  // namespace audio
