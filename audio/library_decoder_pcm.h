#pragma once
// Base of the decoders that read their file through a codec library and deliver 16-bit
// PCM themselves (Ogg Vorbis, Musepack): the reader and the PCM provider of their chain in
// one. Position unit: the sample frame. The subclass opens the file, sets the stream's
// channels, rate and average bit rate (channels stay 0 when the file is not its format),
// and decodes in get; this base answers the format queries and the unit conversions from
// those fields and feeds by pulling.
//
// Threads: every operation that enters the library takes `lock_`, so the library is never
// entered by two threads at once; feed releases it while pushing, because a push takes
// the consumers' locks, which a pull takes before the decoder's. The player thread holds
// the lock through a decode (and the read under it), so what the GUI thread asks while
// playing never takes it: the format fields are set by the constructor and never change,
// the position is published in `seek_`, and a seek is posted while a pull holds the lock.
#include <cstdint>
#include <string_view>

#include "audio/blocks.h"
#include "audio/file_reader.h"
#include "audio/pipeline.h"
#include "audio/reader_seek.h"
#include "foundation/file.h"
#include "foundation/nocopy.h"
#include "foundation/thread.h"

namespace audio {

class LibraryDecoderPCM : public Provider<PCMData>, public FileReader, liba::Nocopy {
 public:
  std::int32_t channels() override;
  std::int32_t bits_per_sample() override { return 16; }
  std::int32_t sample_rate() override;
  std::int32_t bitrate() override;
  std::int32_t to_position(double seconds) override;
  double to_seconds(std::int32_t frames) override;
  bool feed_seconds(double seconds) override;
  bool feed(std::int32_t frames) override;

 protected:
  explicit LibraryDecoderPCM(std::u16string_view path) : file_(path, os::Read) {}

  // The library reads through it; it outlives the subclass's library state.
  os::File file_;
  std::int32_t channels_ = 0;
  std::int32_t rate_ = 0;
  std::int32_t average_bitrate_ = 0;
  liba::CriticalSection lock_;
  ReaderSeek seek_;
};

}  // namespace audio
