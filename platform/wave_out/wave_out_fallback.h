#pragma once
// A wave output that uses its first backend until that one finds no device, then the
// second one for good (the sound device, falling back to silent output). The switch is
// announced once, on stderr and through take_warning for the log. A format the first
// backend refuses is not a missing device: that open simply fails.
#include <memory>
#include <string>

#include "platform/wave_out/wave_out.h"

namespace platform {

class WaveOutFallback final : public WaveOut {
 public:
  WaveOutFallback(std::unique_ptr<WaveOut> first, std::unique_ptr<WaveOut> second, std::string warning = {});

  bool write(WaveHeader& header) override { return current_->write(header); }
  void pause() override { current_->pause(); }
  void restart() override { current_->restart(); }
  void reset() override { current_->reset(); }
  void close() override { current_->close(); }
  void set_volume(std::uint32_t volume) override { current_->set_volume(volume); }
  std::string take_warning() override;

 protected:
  WaveDevice open_device(const WaveFormat& format, ThreadQueue& notices, WaveOpenError& error) override;

 private:
  std::unique_ptr<WaveOut> first_;
  std::unique_ptr<WaveOut> second_;
  WaveOut* current_;
  std::string warning_;
};

}  // namespace platform
