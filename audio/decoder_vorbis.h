#pragma once
// Reads and decodes an Ogg Vorbis file with Tremor (the integer decoder) over the
// program's own file object: the reader and the PCM provider of the Vorbis chain in one.
// Position unit: the sample frame. Delivers 16-bit PCM in pulls of at most 8,192 frames.
//
// A chained file (several streams one after another, each with its own rate and channels)
// plays link after link; each block carries its link's format. Positions count the
// frames of every link, and the time of a position is summed link by link, each at its
// own rate. channels() and sample_rate() are the first link's.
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
  // Limited to 0 .. length(); a seek to the length or past it ends the file (nothing more
  // plays) until the next seek into it. Posted, not waited for, while a pull holds the lock.
  void set_position(std::int32_t frames) override;
  // Over the links of a chained file: the seconds before a frame's link plus its frames
  // into the link at the link's rate, and back (truncated to a whole frame). Times past
  // the last link continue at its rate.
  std::int32_t to_position(double seconds) override;
  double to_seconds(std::int32_t frames) override;

 private:
  struct Library;  // the Tremor handle, its stream information and the links' table

  // Under the lock.
  std::int32_t position_locked();
  void seek_locked(std::int32_t frames);

  std::unique_ptr<Library> library_;  // its links' table is set by the constructor
  bool valid_ = false;                // set by the constructor
  std::int32_t length_ = 0;           // set by the constructor
  bool ended_ = false;                // sought to the end or past it
};

}  // namespace audio
