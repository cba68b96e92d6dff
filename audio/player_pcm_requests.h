#pragma once
// What the GUI thread asks of the player (play, pause, stop) and the one answer it polls:
// whether the stream it asked for has finished. Every stop begins a new stream, numbered;
// the player thread marks a stream finished by its number, so a mark that arrives after a
// stop (from a notice of the stopped stream's device still in the player's queue) falls
// on a stream that is no longer current and cannot end the file played next.
//
// Threads: the requests and finished/paused come from the GUI thread, snapshot and finish
// from the player thread. A mutex held for a few instructions makes each of them one
// step, so the player thread always sees the flags and the number of the same request,
// and never waits behind a pull to answer the GUI's poll.
#include <cstdint>
#include <mutex>

namespace audio {

class PlayerPCMRequests {
 public:
  struct State {
    bool play = false;
    bool pause = false;
    bool finished = true;
    std::uint64_t stream = 0;  // advanced by every stop
  };

  // Play the current stream (resuming it when paused); it is not finished.
  void play();
  // Pause; resuming is play.
  void pause();
  // End the current stream: finished at once, and a new stream begins for the next play.
  void stop();
  bool finished() const;
  bool paused() const;

  // Player thread.
  State snapshot() const;
  // The stream numbered `stream` has ended; ignored when it is no longer the current one.
  void finish(std::uint64_t stream);

 private:
  mutable std::mutex mutex_;
  State state_;
};

}  // namespace audio
