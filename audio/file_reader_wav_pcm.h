#pragma once
// Uncompressed PCM from a WAV file, delivered as the file's own samples (8-bit ones stay
// unsigned). Position unit: the byte of the data chunk.
#include "audio/blocks.h"
#include "audio/file_reader_wav.h"
#include "audio/pipeline.h"
#include "audio/reader_seek.h"

namespace audio {

class FileReaderWAVPCM : public Provider<PCMData>, public FileReaderWAV {
 public:
  explicit FileReaderWAVPCM(std::u16string_view path);

  // Up to `frames` frames from the current position; an empty block at the end of the
  // data or when the file holds fewer bytes than the read needs.
  PCMData& get(PCMData& out, int frames) override;

  std::int32_t length() override;
  std::int32_t position() override;
  // Lowered to a whole frame and limited to 0 .. the file's size. Posted, not waited
  // for, while a pull holds the lock.
  void set_position(std::int32_t bytes) override;
  std::int32_t to_position(double seconds) override;
  double to_seconds(std::int32_t bytes) override;
  bool feed_seconds(double seconds) override;
  bool feed(std::int32_t bytes) override;
  WAVInfo& info() override { return info_; }

  // Frames asked for per pull in push mode.
  static constexpr int feed_frames = 5000;

 private:
  // Under the lock.
  void seek_locked(std::int32_t bytes);

  WAVInfoPCM info_;
  ReaderSeek seek_;
};

}  // namespace audio
