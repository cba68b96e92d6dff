#pragma once
// The player thread behind PlayerPCM: owns the wave output device and the ring of six
// buffers, handles the device's notices and the facade's control messages, and pulls PCM
// from the facade's provider to refill each buffer the device returns.
//
// States: 0 idle (no device), 1 playing (buffers being refilled), 2 draining (no more
// data accepted; the device closes when every queued buffer has come back).
//
// Threads: the facade's operations run on the GUI thread; they record the request
// (PlayerPCMRequests) and post a control message. Everything else runs on the player
// thread, each message handled entirely under the facade's lock (which also guards the
// provider link), so `current` and the device are only touched under it.
// The player thread holds that lock through a pull, and a pull may wait on a slow read;
// so no GUI-side operation takes it. The status the GUI reads (volume, levels, frames
// played) is published in atomics, and a volume change is stored and posted: the player
// thread hands it to the device when it handles the message.
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "audio/blocks.h"
#include "audio/player_pcm_requests.h"
#include "foundation/thread.h"
#include "platform/thread_queue/thread_queue.h"
#include "platform/wave_out/wave_out.h"

namespace audio {

class PlayerPCM;

class PlayerPCMImpl : public liba::Thread {
 public:
  static constexpr int buffer_count = 6;
  static constexpr int buffer_ms = 200;
  static constexpr int frames_per_pull = 0x4000;
  static constexpr int thread_priority = 1;
  // A format whose 200 ms buffer would be larger cannot be a real one (an absurd rate in
  // a file header); such a device is not opened.
  static constexpr std::int64_t max_buffer_bytes = 8 << 20;

  PlayerPCMImpl(PlayerPCM& owner, std::unique_ptr<platform::WaveOut> output);
  // Stops the thread, which resets and closes the device on its way out.
  ~PlayerPCMImpl() override;

  // GUI side.
  bool play();
  bool stop();
  bool pause();
  bool is_finished() { return requests_.finished(); }
  bool is_paused() { return requests_.paused(); }
  void set_volume(double volume);
  double volume();
  double level(int channel);
  std::int64_t frames_played();
  void wait_until_idle();

 protected:
  void run() override;

 private:
  struct Buffer {
    platform::WaveHeader header;  // user word: 1 while lent to the device
    std::vector<std::uint8_t> memory;
  };

  void post_control();
  void handle(const platform::Message& message);
  void on_control();
  void on_open(platform::WaveDevice device);
  void on_done(platform::WaveDevice device, platform::WaveHeader* header);
  void on_close(platform::WaveDevice device);
  void on_volume();
  void refill();
  bool fill();
  void queue_buffer(Buffer& buffer);
  bool open_device();
  void close_device_at_once();
  void reset_player();
  void compute_levels(const platform::WaveHeader& header);
  bool any_queued() const;
  bool matches_device(const PCMData& block) const;
  std::uint32_t volume_word() const;

  PlayerPCM& owner_;
  std::unique_ptr<platform::WaveOut> output_;
  platform::ThreadQueue queue_;
  liba::Event ready_;

  // Guarded by the owner's lock.
  platform::WaveDevice device_ = 0;
  Buffer buffers_[buffer_count];
  double levels_[2] = {0.0, 0.0};  // published into shown_levels_
  std::int32_t device_channels_ = 0;
  std::int32_t device_bits_ = 0;
  std::int32_t device_rate_ = 0;
  std::int32_t buffer_size_ = 0;
  PCMData current_;  // pulled PCM not yet copied into a buffer
  int state_ = 0;
  bool paused_ = false;
  // The stream that `current` and the device belong to. A request of another number
  // means the GUI has stopped this one since.
  std::uint64_t stream_ = 0;

  PlayerPCMRequests requests_;

  // Written by the player thread (the volume by the GUI thread), read by any thread
  // without the lock.
  std::atomic<double> volume_{1.0};
  std::atomic<double> shown_levels_[2] = {0.0, 0.0};
  std::atomic<std::int64_t> frames_played_{0};
};

}  // namespace audio
