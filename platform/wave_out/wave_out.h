#pragma once
// Wave output: plays buffers of PCM in the order they are written and hands each one back,
// once played, by a notice posted to the owner's thread queue. The shape follows the
// system wave output the player was designed around: open a device for a format, prepare
// and write buffers, pause, restart, reset (every queued buffer comes back at once),
// close, and a volume given as two 16-bit halves.
//
// Notices (platform::Message, target 0), posted to the queue given to open():
//   wom::open   wparam = device handle                    after a successful open
//   wom::done   wparam = device handle, lparam = header   a written buffer was played
//                                                         (or returned by reset/close);
//                                                         its `played` says how much
//   wom::close  wparam = device handle                    the device was closed
// Each device gets a handle never used before, so notices of a device closed meanwhile
// are recognised as stale by comparing handles.
//
// Threads: the caller serialises all calls (the player makes them under its lock, from
// its own thread or, for set_volume, from the GUI thread). Notices may be posted from
// any thread: the sdl backend posts done notices from SDL's audio thread, the others
// from within the call that caused them.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/thread_queue/thread_queue.h"

namespace platform {

namespace wom {
constexpr std::uint32_t open = 0x3BB;
constexpr std::uint32_t close = 0x3BC;
constexpr std::uint32_t done = 0x3BD;
}  // namespace wom

// Interleaved little-endian PCM: 8-bit samples unsigned, wider ones signed.
struct WaveFormat {
  int channels = 0;
  int rate = 0;
  int bits = 0;
  int block_align = 0;        // bytes per frame
  int avg_bytes_per_sec = 0;

  // Interleaved PCM of whole bytes per sample: the frame size and byte rate follow.
  static WaveFormat pcm(int channels, int rate, int bits) {
    const int align = channels * ((bits + 7) / 8);
    return WaveFormat{channels, rate, bits, align, align * rate};
  }
};

// "44100 Hz, 2 channels, 16 bits", for messages.
std::string describe(const WaveFormat& format);

// One buffer the owner lends to the device between write and its done notice.
struct WaveHeader {
  std::uint8_t* data = nullptr;
  std::uint32_t length = 0;  // bytes to play
  std::uintptr_t user = 0;   // the owner's word; the device never touches it
  bool prepared = false;
  // Bytes of it the device played, set before its done notice: `length` for a buffer
  // played through, fewer (often 0) for one that reset or close returned early.
  std::uint32_t played = 0;
};

// 0 means no device.
using WaveDevice = std::uint32_t;

enum class WaveOpenError { none, format, device };

class WaveOut {
 public:
  virtual ~WaveOut() = default;

  // Opens a device for the format; one device at a time (opening while one is open
  // fails). Returns its handle and posts wom::open, or returns 0 and posts nothing.
  WaveDevice open(const WaveFormat& format, ThreadQueue& notices);
  // Why the last open failed.
  WaveOpenError last_error() const { return last_error_; }

  bool prepare(WaveHeader& header);
  void unprepare(WaveHeader& header) { header.prepared = false; }
  // Queues a prepared header behind the ones already queued. False when refused (no
  // device, not prepared); then no notice comes for it.
  virtual bool write(WaveHeader& header) = 0;
  // Holds playback; queued buffers stay queued. Nothing happens without a device.
  virtual void pause() = 0;
  virtual void restart() = 0;
  // Stops playback and returns every queued buffer at once: one wom::done each, in queue
  // order, all posted before reset returns.
  virtual void reset() = 0;
  // Returns what is still queued (as reset does), closes the device and posts wom::close.
  // Nothing happens without a device.
  virtual void close() = 0;
  // Left channel in the low 16 bits, right channel in the high 16 bits, 0xFFFF = full.
  virtual void set_volume(std::uint32_t volume) = 0;
  // A line the backend wants in the diagnostic log (that it fell back to silence, or why
  // the last open failed); empty when there is none. Taking it clears it.
  virtual std::string take_warning() { return {}; }

 protected:
  // Backends open their device here; return 0 with `error` set on failure, and the
  // reason, one line, for take_warning.
  virtual WaveDevice open_device(const WaveFormat& format, ThreadQueue& notices, WaveOpenError& error) = 0;
  // A handle never given out before by any backend of this process.
  static WaveDevice next_handle();
  static void post(ThreadQueue& notices, std::uint32_t id, WaveDevice device, WaveHeader* header = nullptr);

 private:
  WaveOpenError last_error_ = WaveOpenError::none;
};

// The backend named by `choice`: "sdl" (the sound device; falls back to "null" with a
// warning when no device opens), "null" (plays nothing, returns buffers at once) or
// "wav:PATH" (writes what is played to a WAV file). Anything else means "sdl", with a
// warning.
std::unique_ptr<WaveOut> make_wave_out(std::string_view choice);
// The backend named by the environment variable TUNEWELL_AUDIO, "sdl" when unset.
std::unique_ptr<WaveOut> make_wave_out_from_env();

}  // namespace platform
