#pragma once
// A scripted wave output for unit tests: nothing is played until the test says so, one
// buffer at a time, and every call is recorded. Notices can be held back and posted later
// from the test's thread, as a sound device posts them from a thread of its own, so a
// test can put them in the player's queue at the worst moment.
//
// Threads: the device calls come from the player; the test calls complete_one,
// post_held and the observers from its own thread. A mutex serialises them.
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
  // While held, notices are kept in order instead of posted.
  void hold_notices(bool hold);
  // Posts the notices kept so far, from the calling thread; returns how many.
  int post_held();

  // The oldest queued buffer has been played: its bytes join played() and its done notice
  // is posted (kept, while notices are held). False when nothing is queued or the device
  // is paused.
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
  void notify(std::uint32_t id, WaveHeader* header = nullptr);
  void return_all();

  mutable std::mutex mutex_;
  bool open_fails_ = false;
  int refuse_ = 0;
  bool hold_ = false;
  std::vector<Message> held_;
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
