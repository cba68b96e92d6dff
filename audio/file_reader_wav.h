#pragma once
// Base of the WAV readers: owns the open file, the reader's lock and (through info())
// the format record, and answers the format queries. A subclass constructs its record
// and then calls parse().
//
// Threads: the format record, `valid` and `file_size` are set while constructing and
// never change, so the format queries read them without a lock. Everything that moves
// the file takes `lock`, which the player thread holds through a pull, a read of the
// file included; the position the GUI thread reads is published in an atomic instead.
#include <string_view>

#include "audio/file_reader.h"
#include "audio/wav_info.h"
#include "foundation/file.h"
#include "foundation/thread.h"

namespace audio {

class FileReaderWAV : public FileReader {
 public:
  explicit FileReaderWAV(std::u16string_view path);
  ~FileReaderWAV() override = default;

  bool is_valid() override;
  bool at_end() override;
  std::int32_t channels() override;
  std::int32_t bits_per_sample() override;
  std::int32_t sample_rate() override;
  std::int32_t bitrate() override;
  virtual WAVInfo& info() = 0;

 protected:
  void parse();

  os::File file;
  // The file's size when it was parsed: the pulls bound their reads by it without asking
  // the system each time.
  std::int32_t file_size = 0;
  bool valid = false;
  liba::CriticalSection lock;
};

}  // namespace audio
