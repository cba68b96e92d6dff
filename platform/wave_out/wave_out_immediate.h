#pragma once
// A wave output that plays each buffer the moment it is written and returns it at once,
// so the pipeline runs as fast as it can. Pausing holds written buffers until restart or
// reset. Any PCM format with at least one byte per frame is accepted (8, 16, 24 or 32
// bits alike: the bytes are not looked at).
//
// What "playing" does is the subclass's: the null output drops the bytes, the wav output
// appends them to a file. Subclasses override the three hooks; notices are posted from
// within the calls that cause them.
#include <deque>
#include <string>

#include "platform/wave_out/wave_out.h"

namespace platform {

class WaveOutImmediate : public WaveOut {
 public:
  ~WaveOutImmediate() override = default;

  bool write(WaveHeader& header) override;
  void pause() override;
  void restart() override;
  void reset() override;
  void close() override;
  void set_volume(std::uint32_t volume) override { volume_ = volume; }
  std::string take_warning() override;

 protected:
  WaveDevice open_device(const WaveFormat& format, ThreadQueue& notices, WaveOpenError& error) override;
  // A device is opening for the format; false refuses it with `error` set and the
  // reason in `why`.
  virtual bool start(const WaveFormat& format, WaveOpenError& error, std::string& why) { return true; }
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
  std::string warning_;           // why the last open failed
};

}  // namespace platform
