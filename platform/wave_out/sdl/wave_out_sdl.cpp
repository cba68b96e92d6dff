#include "platform/wave_out/sdl/wave_out_sdl.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>

#include "platform/wave_out/gain.h"

namespace platform {

namespace {
// About 85 to 95 ms per callback at the usual rates (4096 frames at 44.1 and 48 kHz), a
// power of two as SDL prefers. The player keeps a second of sound queued, so a long
// callback costs no underruns; it keeps the audio thread to about 11 wake-ups a second
// where 20 ms would cost 50, and a pause or a volume change still takes effect within a
// tenth of a second or so.
Uint16 callback_frames(int rate) {
  int frames = 256;
  while (frames < rate / 12 && frames < 8192) frames *= 2;
  return static_cast<Uint16>(frames);
}
}  // namespace

WaveOutSdl::WaveOutSdl() {
  initialised_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  if (!initialised_) warning_ = std::string("SDL audio: ") + SDL_GetError();
}

WaveOutSdl::~WaveOutSdl() {
  if (sdl_device_ != 0) SDL_CloseAudioDevice(sdl_device_);
  if (initialised_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::string WaveOutSdl::take_warning() {
  std::string w = std::move(warning_);
  warning_.clear();
  return w;
}

WaveDevice WaveOutSdl::open_device(const WaveFormat& format, ThreadQueue& notices, WaveOpenError& error) {
  error = WaveOpenError::device;
  if (!initialised_ || sdl_device_ != 0) return 0;
  SDL_AudioFormat sdl_format;
  switch (format.bits) {
    case 8: sdl_format = AUDIO_U8; break;
    case 16: sdl_format = AUDIO_S16LSB; break;
    case 32: sdl_format = AUDIO_S32LSB; break;
    default: error = WaveOpenError::format; return 0;
  }
  if (format.channels < 1 || format.channels > 8 || format.rate < 1 || format.rate > 768000 ||
      format.block_align != format.channels * format.bits / 8) {
    error = WaveOpenError::format;
    return 0;
  }
  SDL_AudioSpec want{};
  SDL_AudioSpec have{};
  want.freq = format.rate;
  want.format = sdl_format;
  want.channels = static_cast<Uint8>(format.channels);
  want.samples = callback_frames(format.rate);
  want.callback = &WaveOutSdl::callback;
  want.userdata = this;
  // No changes allowed: SDL converts to whatever the hardware takes.
  SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (id == 0) {
    warning_ = std::string("SDL audio: ") + SDL_GetError();
    return 0;
  }
  sdl_device_ = id;
  format_ = format;
  silence_ = have.silence;
  notices_ = &notices;
  offset_ = 0;
  queue_.clear();
  device_ = next_handle();
  error = WaveOpenError::none;
  post(notices, wom::open, device_);
  SDL_PauseAudioDevice(sdl_device_, 0);
  return device_;
}

void WaveOutSdl::callback(void* self, std::uint8_t* stream, int length) {
  static_cast<WaveOutSdl*>(self)->fill(stream, length);
}

void WaveOutSdl::fill(std::uint8_t* stream, int length) {
  std::uint32_t wanted = static_cast<std::uint32_t>(length);
  std::uint32_t at = 0;
  while (at < wanted && !queue_.empty()) {
    WaveHeader* h = queue_.front();
    std::uint32_t n = std::min(h->length - offset_, wanted - at);
    if (n != 0) std::memcpy(stream + at, h->data + offset_, n);
    at += n;
    offset_ += n;
    if (offset_ >= h->length) {
      queue_.pop_front();
      offset_ = 0;
      h->played = h->length;
      post(*notices_, wom::done, device_, h);
    }
  }
  std::memset(stream + at, silence_, wanted - at);
  apply_gain(stream, at, format_, volume_.load());
}

bool WaveOutSdl::write(WaveHeader& header) {
  if (sdl_device_ == 0 || !header.prepared) return false;
  SDL_LockAudioDevice(sdl_device_);
  queue_.push_back(&header);
  SDL_UnlockAudioDevice(sdl_device_);
  return true;
}

void WaveOutSdl::pause() {
  if (sdl_device_ != 0) SDL_PauseAudioDevice(sdl_device_, 1);
}

void WaveOutSdl::restart() {
  if (sdl_device_ != 0) SDL_PauseAudioDevice(sdl_device_, 0);
}

void WaveOutSdl::reset() {
  if (sdl_device_ == 0) return;
  std::deque<WaveHeader*> returned;
  SDL_LockAudioDevice(sdl_device_);
  returned.swap(queue_);
  // Only the front buffer can have been played in part.
  for (WaveHeader* h : returned) h->played = 0;
  if (!returned.empty()) returned.front()->played = offset_;
  offset_ = 0;
  SDL_UnlockAudioDevice(sdl_device_);
  for (WaveHeader* h : returned) post(*notices_, wom::done, device_, h);
}

void WaveOutSdl::close() {
  if (sdl_device_ == 0) return;
  reset();
  SDL_CloseAudioDevice(sdl_device_);
  sdl_device_ = 0;
  post(*notices_, wom::close, device_);
  device_ = 0;
}

}  // namespace platform
