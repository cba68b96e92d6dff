#pragma once
// A wave output that hands every call to another one and keeps a record of the opens
// that failed, with the reason the backend gave, so that tunewell-play can tell the user
// which file did not play and why. The backend's lines still reach the player through
// take_warning, which writes them to the log.
//
// Threads: the player calls everything on its own thread (set_volume also from the GUI
// side); the tool reads the record from its main thread. A mutex guards the record.
#include <memory>
#include <mutex>
#include <string>

#include "platform/wave_out/wave_out.h"

namespace tunewell_play {

class ReportingWaveOut final : public platform::WaveOut {
 public:
  explicit ReportingWaveOut(std::unique_ptr<platform::WaveOut> inner) : inner_(std::move(inner)) {}

  bool write(platform::WaveHeader& header) override { return inner_->write(header); }
  void pause() override { inner_->pause(); }
  void restart() override { inner_->restart(); }
  void reset() override { inner_->reset(); }
  void close() override { inner_->close(); }
  void set_volume(std::uint32_t volume) override { inner_->set_volume(volume); }
  std::string take_warning() override;

  // Opens that failed so far.
  int failures() const;
  // One line: why the last failed open failed.
  std::string last_reason() const;
  // Whether any device opened.
  bool opened() const;

 protected:
  platform::WaveDevice open_device(const platform::WaveFormat& format, platform::ThreadQueue& notices,
                                   platform::WaveOpenError& error) override;

 private:
  std::unique_ptr<platform::WaveOut> inner_;
  mutable std::mutex mutex_;
  std::string warning_;  // the backend's lines not yet taken
  int failures_ = 0;
  std::string last_reason_;
  bool opened_ = false;
};

}  // namespace tunewell_play
