#pragma once
// The null wave output: plays nothing and returns each buffer as soon as it is written,
// so the pipeline runs as fast as it can. Pausing holds written buffers until restart or
// reset. Any PCM format with at least one byte per frame is accepted.
//
// It is also the base of outputs that pass the played bytes somewhere (the wav backend):
// they override the three hooks.
#include <deque>

#include "platform/wave_out/wave_out.h"

namespace platform {

class WaveOutNull : public WaveOut {
 public:
  ~WaveOutNull() override = default;

  bool write(WaveHeader& header) override;
  void pause() override;
  void restart() override;
  void reset() override;
  void close() override;
  void set_volume(std::uint32_t volume) override { volume_ = volume; }

 protected:
  WaveDevice open_device(const WaveFormat& format, ThreadQueue& notices, WaveOpenError& error) override;
  // A device is opening for the format; false refuses it with `error` set.
  virtual bool start(const WaveFormat& format, WaveOpenError& error) { return true; }
  // A buffer is being played (not called for buffers returned by reset).
  virtual void play(const WaveHeader& header) {}
  // The device is closing.
  virtual void stop() {}
  std::uint32_t volume() const { return volume_; }
  const WaveFormat& format() const { return format_; }

 private:
  void finish(WaveHeader& header, bool played);

  ThreadQueue* notices_ = nullptr;
  WaveDevice device_ = 0;
  WaveFormat format_;
  bool paused_ = false;
  std::uint32_t volume_ = 0xFFFFFFFF;
  std::deque<WaveHeader*> held_;  // written while paused
};

}  // namespace platform
