#pragma once
// The end of the audio graph: plays whatever its provider delivers on a wave output.
// A player thread of its own (PlayerPCMImpl) owns the device and six 200 ms buffers and
// pulls PCM from the provider whenever a buffer has been played; this facade is what the
// GUI thread uses: requests (play, stop, pause, volume) and status (finished, paused,
// levels).
//
// Threads: every operation may be called from the GUI thread at any time. Requests are
// posted to the player thread and take effect when it handles them. The status getters
// (volume, level, frames_played, is_finished, is_paused) never wait for the player
// thread, which may be inside a slow read.
#include <cstdint>
#include <memory>

#include "audio/blocks.h"
#include "audio/pipeline.h"
#include "foundation/nocopy.h"
#include "platform/wave_out/wave_out.h"

namespace audio {

class PlayerPCMImpl;

class PlayerPCM : public Consumer<PCMData>, liba::Nocopy {
 public:
  // Plays on the output that TUNEWELL_AUDIO names (the sound device by default).
  PlayerPCM();
  explicit PlayerPCM(std::unique_ptr<platform::WaveOut> output);
  // The player only pulls; a provider pushing into it is a programming error (fatal).
  void on_data(const PCMData& block) override;
  ~PlayerPCM() override;

  // Each waits until the player thread can take requests; true when the request was posted.
  bool play();
  // Drops what was pulled and not yet played, lets the device close, reports finished.
  bool stop();
  // Resuming is play.
  bool pause();

  // True once the stream asked for by the last play has ended, or after stop. A notice of
  // a stopped stream's device that the player thread handles late never sets it for the
  // stream played next.
  bool is_finished();
  bool is_paused();
  // Clamped to 0.0 .. 1.0. volume() answers the new value at once; the device gets it
  // when the player thread handles the request.
  void set_volume(double volume);
  double volume();
  // Peak of the last played buffer, 0.0 .. 1.0: channel 0 for 0 or less, channel 1 for 1
  // or more (equal to channel 0 for mono).
  double level(int channel);
  // Frames the device has played since construction, as it reports them: buffers a stop
  // returned unplayed, and buffers it refused, do not count; one cut short counts as far
  // as it was played.
  std::int64_t frames_played();
  // Waits until the player thread has handled every message posted so far and every
  // message those caused. Exact with outputs that post their notices from within their
  // calls (null, wav, the test fake); for tests and tools.
  void wait_until_idle();

 private:
  std::unique_ptr<PlayerPCMImpl> impl_;
};

}  // namespace audio
