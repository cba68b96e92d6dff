/*
 * Forwards every PlayerPCM request and status query to the PlayerPCMImpl it owns, which runs the
 * player thread.
 */
#include "audio/player_pcm.h"

#include "audio/player_pcm_impl.h"
#include "foundation/log.h"

namespace audio {

PlayerPCM::PlayerPCM() : PlayerPCM(platform::make_wave_out_from_env()) {}

PlayerPCM::PlayerPCM(std::unique_ptr<platform::WaveOut> output)
    : impl_(std::make_unique<PlayerPCMImpl>(*this, std::move(output))) {}

// The impl's destructor stops its thread, which takes this object's lock as it exits; resetting it
// here makes that thread finish while the consumer base is still alive.
PlayerPCM::~PlayerPCM() { impl_.reset(); }

void PlayerPCM::on_data(const PCMData&) {
  // The player only pulls, so any push into it ends the program.
  liba::fatal_error(u"PlayerPCM::on_data", u"on_data unexpected - player is active object");
}

bool PlayerPCM::play() { return impl_->play(); }
bool PlayerPCM::stop() { return impl_->stop(); }
bool PlayerPCM::pause() { return impl_->pause(); }
bool PlayerPCM::is_finished() { return impl_->is_finished(); }
bool PlayerPCM::is_paused() { return impl_->is_paused(); }
void PlayerPCM::set_volume(double volume) { impl_->set_volume(volume); }
double PlayerPCM::volume() { return impl_->volume(); }
double PlayerPCM::level(int channel) { return impl_->level(channel); }
std::int64_t PlayerPCM::frames_played() { return impl_->frames_played(); }
void PlayerPCM::wait_until_idle() { impl_->wait_until_idle(); }

}  // namespace audio
