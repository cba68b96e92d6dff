#pragma once
// The sound device through SDL2's audio API. Written buffers wait in a queue that SDL's
// audio callback drains in order; a buffer's done notice is posted from the callback once
// its last byte has been handed to SDL. The volume is a gain applied in the callback.
// Accepts 8-, 16-, 24- and 32-bit PCM, 1 to 8 channels, 1 Hz to 768 kHz. SDL has no
// 24-bit format: such samples are widened in the callback to 32 bits, the sample in the
// top three bytes; the buffers and their `played` counts stay in the caller's format.
// A format refused, and a device that does not open, leave the reason for take_warning.
//
// Underruns: a callback that finds fewer bytes queued than SDL asks for while the device
// plays fills the rest with silence, a gap the listener hears, unless the stream has
// simply ended. Which it was is known only afterwards: such callbacks are counted as
// underruns when another buffer is written after them, and forgotten when the device is
// reset or closed with nothing more written (the end of the stream, or a stop). A
// device that has never been given a buffer since its open or reset counts nothing. The
// count of a device is reported at its close through take_warning when it is not 0.
//
// The audio subsystem is initialised by the constructor and shut down by the destructor,
// so both belong on the thread that owns the backend (the GUI thread in the program);
// SDL_AUDIODRIVER chooses SDL's driver as usual.
#include <atomic>
#include <cstdint>
#include <deque>
#include <string>

#include "platform/wave_out/wave_out.h"

namespace platform {

class WaveOutSdl final : public WaveOut {
 public:
  WaveOutSdl();
  ~WaveOutSdl() override;

  bool write(WaveHeader& header) override;
  void pause() override;
  void restart() override;
  void reset() override;
  void close() override;
  void set_volume(std::uint32_t volume) override { volume_.store(volume); }
  std::string take_warning() override;
  // Underruns since the backend was made, over every device it opened; any thread.
  std::uint64_t underruns() const { return underruns_.load(); }

 protected:
  WaveDevice open_device(const WaveFormat& format, ThreadQueue& notices, WaveOpenError& error) override;

 private:
  static void callback(void* self, std::uint8_t* stream, int length);
  void fill(std::uint8_t* stream, int length);

  bool initialised_ = false;
  std::string warning_;
  std::uint32_t sdl_device_ = 0;
  WaveDevice device_ = 0;
  ThreadQueue* notices_ = nullptr;
  WaveFormat format_;         // the caller's format: what the buffers hold
  WaveFormat device_format_;  // what SDL plays: 24-bit samples widened to 32
  std::uint8_t silence_ = 0;
  std::atomic<std::uint32_t> volume_{0xFFFFFFFF};
  // Guarded by SDL's device lock (the callback runs under it).
  std::deque<WaveHeader*> queue_;
  std::uint32_t offset_ = 0;  // bytes of the front buffer (the caller's bytes) already played
  bool started_ = false;      // a buffer was written since the open or the last reset
  std::uint64_t short_callbacks_ = 0;  // short callbacks since the last buffer was written
  std::uint64_t device_underruns_ = 0;
  std::atomic<std::uint64_t> underruns_{0};
};

}  // namespace platform
