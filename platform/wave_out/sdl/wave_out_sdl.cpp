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

// `samples` 24-bit little-endian samples to 32-bit ones, the sample in the top three bytes.
void widen_24(const std::uint8_t* in, std::uint32_t samples, std::uint8_t* out) {
  for (std::uint32_t i = 0; i < samples; ++i, in += 3, out += 4) {
    out[0] = 0;
    out[1] = in[0];
    out[2] = in[1];
    out[3] = in[2];
  }
}

// Why SDL cannot take the format, or empty when it can.
std::string refusal(const WaveFormat& f) {
  if (f.bits != 8 && f.bits != 16 && f.bits != 24 && f.bits != 32)
    return std::to_string(f.bits) + "-bit samples cannot be played (8, 16, 24 and 32 bits can)";
  if (f.channels < 1 || f.channels > 8)
    return std::to_string(f.channels) + " channels cannot be played (1 to 8 can)";
  if (f.rate < 1 || f.rate > 768000) return std::to_string(f.rate) + " Hz cannot be played (1 Hz to 768 kHz can)";
  if (f.block_align != f.channels * f.bits / 8)
    return "block align " + std::to_string(f.block_align) + " is not one frame of " + describe(f);
  return {};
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
  const std::string refused = refusal(format);
  if (!refused.empty()) {
    warning_ = "SDL audio: " + refused;
    error = WaveOpenError::format;
    return 0;
  }
  WaveFormat device_format = format;
  SDL_AudioFormat sdl_format = AUDIO_S32LSB;
  if (format.bits == 8) sdl_format = AUDIO_U8;
  if (format.bits == 16) sdl_format = AUDIO_S16LSB;
  if (format.bits == 24) device_format = WaveFormat::pcm(format.channels, format.rate, 32);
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
  device_format_ = device_format;
  silence_ = have.silence;
  notices_ = &notices;
  offset_ = 0;
  queue_.clear();
  started_ = false;
  short_callbacks_ = 0;
  device_underruns_ = 0;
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
  const std::uint32_t wanted = static_cast<std::uint32_t>(length);
  const bool widen = format_.bits == 24;
  // Bytes of a sample in the buffer: a buffer ends when less than one sample is left.
  const std::uint32_t unit = widen ? 3 : 1;
  std::uint32_t at = 0;
  while (at < wanted && !queue_.empty()) {
    WaveHeader* h = queue_.front();
    const std::uint32_t left = h->length > offset_ ? h->length - offset_ : 0;
    if (widen) {
      const std::uint32_t samples = std::min(left / 3, (wanted - at) / 4);
      widen_24(h->data + offset_, samples, stream + at);
      at += samples * 4;
      offset_ += samples * 3;
    } else {
      const std::uint32_t n = std::min(left, wanted - at);
      if (n != 0) std::memcpy(stream + at, h->data + offset_, n);
      at += n;
      offset_ += n;
    }
    if (h->length - std::min(offset_, h->length) < unit) {
      queue_.pop_front();
      offset_ = 0;
      h->played = h->length;
      post(*notices_, wom::done, device_, h);
    } else if (widen && wanted - at < 4) {
      break;  // no room for another widened sample in this callback
    }
  }
  if (at < wanted && started_) ++short_callbacks_;
  std::memset(stream + at, silence_, wanted - at);
  apply_gain(stream, at, device_format_, volume_.load());
}

bool WaveOutSdl::write(WaveHeader& header) {
  if (sdl_device_ == 0 || !header.prepared) return false;
  SDL_LockAudioDevice(sdl_device_);
  queue_.push_back(&header);
  // The short callbacks since the last buffer were a gap in the middle of the stream.
  device_underruns_ += short_callbacks_;
  underruns_.fetch_add(short_callbacks_);
  short_callbacks_ = 0;
  started_ = true;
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
  started_ = false;
  short_callbacks_ = 0;
  SDL_UnlockAudioDevice(sdl_device_);
  for (WaveHeader* h : returned) post(*notices_, wom::done, device_, h);
}

void WaveOutSdl::close() {
  if (sdl_device_ == 0) return;
  reset();
  SDL_CloseAudioDevice(sdl_device_);
  sdl_device_ = 0;
  if (device_underruns_ != 0 && warning_.empty())
    warning_ = "SDL audio: " + std::to_string(device_underruns_) +
               " underruns (callbacks that found too little queued) while the device played";
  post(*notices_, wom::close, device_);
  device_ = 0;
}

}  // namespace platform
