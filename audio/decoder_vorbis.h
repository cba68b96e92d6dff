#pragma once
// Reads and decodes an Ogg Vorbis file with Tremor (the integer decoder) over the
// program's own file object: the reader and the PCM provider of the Vorbis chain in one.
// Position unit: the sample frame. Delivers 16-bit PCM in pulls of at most 8,192 frames.
//
// Threads: every operation takes the decoder's lock, so the library is never entered by
// two threads at once.
#include <cstdint>
#include <memory>
#include <string_view>

#include "audio/blocks.h"
#include "audio/file_reader.h"
#include "audio/pipeline.h"
#include "foundation/file.h"
#include "foundation/nocopy.h"
#include "foundation/thread.h"

namespace audio {

class DecoderVorbis : public Provider<PCMData>, public FileReader, liba::Nocopy {
 public:
  static constexpr int max_frames = 8192;

  explicit DecoderVorbis(std::u16string_view path);
  ~DecoderVorbis() override;

  // At most min(frames, 8,192) frames; empty at the end of the stream and on a decoding
  // error or a gap in the data, which end the stream.
  PCMData& get(PCMData& out, int frames) override;

  bool is_valid() override;
  bool at_end() override;
  std::int32_t channels() override;
  std::int32_t bits_per_sample() override { return 16; }
  std::int32_t sample_rate() override;
  std::int32_t bitrate() override;
  std::int32_t to_position(double seconds) override;
  double to_seconds(std::int32_t frames) override;
  std::int32_t length() override;
  std::int32_t position() override;
  void set_position(std::int32_t frames) override;
  bool feed_seconds(double seconds) override;
  bool feed(std::int32_t frames) override;

 private:
  struct Library;  // the Tremor handle and its stream information

  os::File file_;
  std::unique_ptr<Library> library_;
  std::int32_t channels_ = 0;
  std::int32_t rate_ = 0;
  std::int32_t average_bitrate_ = 0;
  bool valid_ = false;
  liba::CriticalSection lock_;
};

}  // namespace audio
