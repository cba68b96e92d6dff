/*
 * Keeps the GUI's requests and the finished flag under one mutex, with every stop moving the
 * stream number that finish must match.
 */
#include "audio/player_pcm_requests.h"

namespace audio {

void PlayerPCMRequests::play() {
  std::lock_guard hold(mutex_);
  state_.play = true;
  state_.pause = false;
  state_.finished = false;
}

void PlayerPCMRequests::pause() {
  std::lock_guard hold(mutex_);
  state_.pause = true;
}

void PlayerPCMRequests::stop() {
  std::lock_guard hold(mutex_);
  state_.play = false;
  state_.pause = false;
  state_.finished = true;
  ++state_.stream;
}

bool PlayerPCMRequests::finished() const {
  std::lock_guard hold(mutex_);
  return state_.finished;
}

bool PlayerPCMRequests::paused() const {
  std::lock_guard hold(mutex_);
  return state_.pause;
}

PlayerPCMRequests::State PlayerPCMRequests::snapshot() const {
  std::lock_guard hold(mutex_);
  return state_;
}

void PlayerPCMRequests::finish(std::uint64_t stream) {
  std::lock_guard hold(mutex_);
  // A finish from before the latest stop changes nothing: stream 3 finishing after a stop moved
  // the number to 4 leaves the flag as it is.
  if (stream == state_.stream) state_.finished = true;
}

}  // namespace audio
