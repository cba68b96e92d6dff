#pragma once
// The wav wave output: appends every played buffer to one WAV file, each as soon as it is
// written. The file is made at the first open and holds one format: a later device with
// the same format continues it, one with another format is refused. The header's sizes
// are brought up to date at every close, so the file is complete whenever no device is
// open.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/wave_out/wave_out_immediate.h"

namespace platform {

class WaveOutWav final : public WaveOutImmediate {
 public:
  explicit WaveOutWav(std::string path);
  ~WaveOutWav() override;

 protected:
  bool start(const WaveFormat& format, WaveOpenError& error, std::string& why) override;
  void play(const WaveHeader& header) override;
  void stop() override;

 private:
  void write_header();

  std::string path_;
  std::FILE* file_ = nullptr;
  WaveFormat file_format_;
  std::uint64_t data_bytes_ = 0;
  std::vector<std::uint8_t> scaled_;  // a scaled copy of the buffer played, reused
};

}  // namespace platform
