#pragma once
// A scripted wave output for unit tests: nothing is played until the test says so, one
// buffer at a time, and every call is recorded.
//
// Threads: the device calls come from the player; the test calls complete_one and the
// observers from its own thread. A mutex serialises them.
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/wave_out/wave_out.h"

namespace platform {

class WaveOutFake final : public WaveOut {
 public:
  // Script.
  void set_open_fails(bool fails);
  // The next `count` writes are refused.
  void refuse_writes(int count);

  // The oldest queued buffer has been played: its bytes join played() and its done notice
  // is posted. False when nothing is queued or the device is paused.
  bool complete_one();

  // Observations. Events read "open C R B" (channels, rate, bits), "write N" (bytes),
  // "refused N", "pause", "restart", "reset", "close", "volume 0xXXXXXXXX", and
  // "error: ..." for misuse (a header written again while still queued).
  std::vector<std::string> events() const;
  // How many events of the kind (the text before the first space) were recorded.
  int count(const std::string& kind) const;
  std::string played() const;
  std::size_t queued() const;
  bool is_open() const;
  bool is_paused() const;
  WaveFormat format() const;
  std::uint32_t volume() const;

  bool write(WaveHeader& header) override;
  void pause() override;
  void restart() override;
  void reset() override;
  void close() override;
  void set_volume(std::uint32_t volume) override;

 protected:
  WaveDevice open_device(const WaveFormat& format, ThreadQueue& notices, WaveOpenError& error) override;

 private:
  void record(std::string event);
  void return_all();

  mutable std::mutex mutex_;
  bool open_fails_ = false;
  int refuse_ = 0;
  ThreadQueue* notices_ = nullptr;
  WaveDevice device_ = 0;
  WaveFormat format_;
  bool paused_ = false;
  std::uint32_t volume_ = 0xFFFFFFFF;
  std::deque<WaveHeader*> queue_;
  std::vector<std::string> events_;
  std::string played_;
};

}  // namespace platform
