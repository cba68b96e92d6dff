#include "audio/player_pcm_impl.h"

#include <algorithm>
#include <cstring>
#include <future>

#include "audio/player_pcm.h"
#include "foundation/log.h"

namespace audio {

namespace {
namespace msg = platform::msg;
namespace wom = platform::wom;

constexpr std::uint32_t control_message = msg::user;
// Private: wait_until_idle's hand-off; lparam points at a std::promise<bool>.
constexpr std::uint32_t idle_message = msg::user + 1;
// Private: the volume changed; the device gets it.
constexpr std::uint32_t volume_message = msg::user + 2;

void log_line(std::u16string_view text) { liba::log() << u"PlayerPCM: " << text << u"\n"; }

// What the output wants in the log (why an open failed, underruns a close reported).
void log_warning(platform::WaveOut& output) {
  const std::string warning = output.take_warning();
  if (!warning.empty()) liba::log() << u"PlayerPCM: " << std::string_view(warning) << u"\n";
}
}  // namespace

PlayerPCMImpl::PlayerPCMImpl(PlayerPCM& owner, std::unique_ptr<platform::WaveOut> output)
    : owner_(owner), output_(std::move(output)) {
  if (!start()) liba::fatal_error(u"PlayerPCMImpl", u"can't start the player thread");
}

PlayerPCMImpl::~PlayerPCMImpl() {
  request_stop();
  post_control();
  wait();
}

void PlayerPCMImpl::post_control() { queue_.post(platform::Message{0, control_message, 0, 0}); }

// ---- GUI side ------------------------------------------------------------------------

bool PlayerPCMImpl::play() {
  ready_.wait();
  requests_.play();
  post_control();
  return true;
}

bool PlayerPCMImpl::stop() {
  ready_.wait();
  requests_.stop();
  post_control();
  return true;
}

bool PlayerPCMImpl::pause() {
  ready_.wait();
  requests_.pause();
  post_control();
  return true;
}

std::uint32_t PlayerPCMImpl::volume_word() const {
  std::uint32_t n = static_cast<std::uint32_t>(volume_.load() * 65535.0);
  return n | (n << 16);
}

// Never waits for the player thread, which may be inside a slow read: the device gets the
// volume when the player thread handles the message (or when it next opens one).
void PlayerPCMImpl::set_volume(double volume) {
  volume_ = volume > 1.0 ? 1.0 : (volume >= 0.0 ? volume : 0.0);  // NaN becomes 0
  queue_.post(platform::Message{0, volume_message, 0, 0});
}

double PlayerPCMImpl::volume() { return volume_; }

double PlayerPCMImpl::level(int channel) { return shown_levels_[channel <= 0 ? 0 : 1]; }

std::int64_t PlayerPCMImpl::frames_played() { return frames_played_; }

void PlayerPCMImpl::wait_until_idle() {
  ready_.wait();
  for (;;) {
    // A promise, not an Event: the answer must stay valid while the player thread is
    // still inside set_value, after this thread has already moved on.
    std::promise<bool> was_last;
    std::future<bool> answer = was_last.get_future();
    queue_.post(platform::Message{0, idle_message, 0, reinterpret_cast<std::intptr_t>(&was_last)});
    if (answer.get()) return;
  }
}

// ---- player thread -------------------------------------------------------------------

void PlayerPCMImpl::run() {
  set_priority(thread_priority);  // refused without the right to; normal priority then
  ready_.set();
  while (!stop_requested()) {
    platform::Message m = queue_.wait();
    if (stop_requested()) break;
    handle(m);
  }
  liba::Lock hold(owner_.lock);
  close_device_at_once();
}

void PlayerPCMImpl::handle(const platform::Message& m) {
  auto device = static_cast<platform::WaveDevice>(m.wparam);
  switch (m.id) {
    case control_message: on_control(); break;
    case wom::open: on_open(device); break;
    case wom::done: on_done(device, reinterpret_cast<platform::WaveHeader*>(m.lparam)); break;
    case wom::close: on_close(device); break;
    case volume_message: on_volume(); break;
    case idle_message:
      reinterpret_cast<std::promise<bool>*>(m.lparam)->set_value(queue_.size() == 0);
      break;
    default: break;
  }
}

void PlayerPCMImpl::on_control() {
  liba::Lock hold(owner_.lock);
  const PlayerPCMRequests::State request = requests_.snapshot();
  // 1. Play after a stop. A device still open then belongs to what was stopped: it is
  //    reset and closed before a new one opens, and its late notices are ignored (they
  //    carry its handle). What was pulled before the stop is not played.
  if (request.play && request.stream != stream_) {
    stream_ = request.stream;
    if (state_ != 0) {
      close_device_at_once();
      reset_player();
    }
    current_ = PCMData();
  }
  // 2. Start: the first block decides the device's format.
  if (request.play && state_ == 0) {
    if (current_.data.empty()) owner_.pull(current_, frames_per_pull);
    if (!current_.data.empty()) {
      device_channels_ = current_.channels;
      device_bits_ = current_.bits_per_sample;
      device_rate_ = current_.sample_rate;
      state_ = 1;
      if (!open_device()) {
        // No device for this stream: it ends here instead of waiting forever.
        log_line(u"no device opens for the stream's format; the stream ends");
        state_ = 0;
        device_channels_ = device_bits_ = device_rate_ = 0;
        current_ = PCMData();
        requests_.finish(stream_);
      }
    } else if (!any_queued()) {
      requests_.finish(stream_);
    }
  }
  // 3. Stop while playing: every queued buffer comes back, then the device closes.
  else if (!request.play && state_ == 1) {
    state_ = 2;
    output_->reset();
    current_ = PCMData();
  }
  // 4. Pause and resume.
  if (request.pause && !paused_) {
    output_->pause();
    paused_ = true;
  } else if (!request.pause && paused_) {
    output_->restart();
    paused_ = false;
  }
}

void PlayerPCMImpl::on_open(platform::WaveDevice device) {
  liba::Lock hold(owner_.lock);
  if (device != device_) return;
  output_->set_volume(volume_word());
  refill();
}

void PlayerPCMImpl::on_volume() {
  liba::Lock hold(owner_.lock);
  if (device_) output_->set_volume(volume_word());
}

void PlayerPCMImpl::on_done(platform::WaveDevice device, platform::WaveHeader* header) {
  liba::Lock hold(owner_.lock);
  if (device != device_) return;
  Buffer* buffer = nullptr;
  for (Buffer& b : buffers_)
    if (&b.header == header) buffer = &b;
  if (!buffer || buffer->header.user == 0) return;
  buffer->header.user = 0;
  output_->unprepare(buffer->header);
  if (std::int32_t align = device_bits_ * device_channels_ / 8; align > 0)
    frames_played_ += std::min(buffer->header.played, buffer->header.length) / static_cast<std::uint32_t>(align);
  compute_levels(buffer->header);
  refill();
}

// The close of the current device may reach this thread after the GUI has stopped its
// stream and asked for the next one; marking its stream finished then touches nothing.
void PlayerPCMImpl::on_close(platform::WaveDevice device) {
  liba::Lock hold(owner_.lock);
  if (device != device_ || state_ != 2) return;
  reset_player();
  // Data of another format waiting for the next device is still this stream.
  if (current_.data.empty()) requests_.finish(stream_);
}

void PlayerPCMImpl::refill() {
  if (state_ == 1) {
    // A stop whose control message is still queued: nothing more for this device.
    if (requests_.snapshot().stream != stream_) return;
    if (!fill()) state_ = 2;
  } else if (state_ == 2 && !any_queued()) {
    output_->close();
    log_warning(*output_);
  }
}

bool PlayerPCMImpl::matches_device(const PCMData& block) const {
  return block.channels == device_channels_ && block.bits_per_sample == device_bits_ &&
         block.sample_rate == device_rate_;
}

bool PlayerPCMImpl::fill() {
  for (Buffer& b : buffers_) {
    if (b.header.user) continue;
    b.header.length = 0;
    std::int32_t wanted = buffer_size_;
    bool no_more = false;
    for (;;) {
      std::int32_t k = std::min(current_.data.size(), wanted);
      if (k > 0) {
        std::memcpy(b.memory.data() + b.header.length, current_.data.data(), static_cast<std::size_t>(k));
        b.header.length += static_cast<std::uint32_t>(k);
        current_.data = current_.data.slice(k, current_.data.size() - k);
        wanted -= k;
      }
      if (current_.data.empty()) {
        owner_.pull(current_, frames_per_pull);
        // The end of the stream, or another format: that block waits for the next device.
        if (current_.data.empty() || !matches_device(current_)) {
          no_more = true;
          break;
        }
      }
      if (wanted == 0) break;
    }
    queue_buffer(b);
    if (wanted > 0 || no_more) return false;
  }
  return true;
}

void PlayerPCMImpl::queue_buffer(Buffer& b) {
  b.header.user = 1;
  b.header.played = 0;
  if (output_->prepare(b.header) && output_->write(b.header)) return;
  // A refused buffer comes back as if the device had returned it unplayed, so that a
  // drain can complete.
  queue_.post(platform::Message{0, wom::done, device_, reinterpret_cast<std::intptr_t>(&b.header)});
}

bool PlayerPCMImpl::open_device() {
  if (device_) return true;
  const std::int64_t align = static_cast<std::int64_t>(device_bits_) * device_channels_ / 8;
  const std::int64_t size = static_cast<std::int64_t>(device_rate_) * buffer_ms / 1000 * align;
  if (device_channels_ <= 0 || device_bits_ <= 0 || device_rate_ <= 0 || size <= 0 || size > max_buffer_bytes)
    return false;
  if (size != buffer_size_) {
    for (Buffer& b : buffers_) {
      b.memory.assign(static_cast<std::size_t>(size), 0);
      b.memory.shrink_to_fit();
    }
    buffer_size_ = static_cast<std::int32_t>(size);
  }
  for (Buffer& b : buffers_) {
    b.header = platform::WaveHeader{};
    b.header.data = b.memory.data();
  }
  platform::WaveFormat format;
  format.channels = device_channels_;
  format.rate = device_rate_;
  format.bits = device_bits_;
  format.block_align = static_cast<int>(align);
  format.avg_bytes_per_sec = static_cast<int>(std::min<std::int64_t>(align * device_rate_, 0x7FFFFFFF));
  device_ = output_->open(format, queue_);
  log_warning(*output_);
  return device_ != 0;
}

void PlayerPCMImpl::close_device_at_once() {
  if (!device_) return;
  output_->reset();
  output_->close();
  log_warning(*output_);
  device_ = 0;
}

void PlayerPCMImpl::reset_player() {
  for (Buffer& b : buffers_) {
    if (b.header.user) {
      b.header.user = 0;
      output_->unprepare(b.header);
    }
  }
  state_ = 0;
  levels_[0] = levels_[1] = 0.0;
  shown_levels_[0] = shown_levels_[1] = 0.0;
  device_channels_ = device_bits_ = device_rate_ = 0;
  device_ = 0;
  post_control();
}

bool PlayerPCMImpl::any_queued() const {
  return std::any_of(std::begin(buffers_), std::end(buffers_), [](const Buffer& b) { return b.header.user != 0; });
}

namespace {

// The largest magnitude of each channel's samples in interleaved 16-bit PCM of one or
// two channels, in one pass. The samples go through sixteen lanes of running minima and
// maxima (a whole number of frames, so each lane holds one channel), which the compiler
// turns into vector instructions; levels are computed for every buffer played.
void peaks_16(const std::uint8_t* data, std::uint32_t samples, int channels, int peaks[2]) {
  constexpr std::uint32_t lanes = 16;
  std::int16_t high[lanes] = {}, low[lanes] = {};
  std::uint32_t i = 0;
  for (; i + lanes <= samples; i += lanes) {
    std::int16_t v[lanes];
    std::memcpy(v, data + 2 * i, sizeof v);
    for (std::uint32_t j = 0; j < lanes; ++j) {
      high[j] = std::max(high[j], v[j]);
      low[j] = std::min(low[j], v[j]);
    }
  }
  peaks[0] = peaks[1] = 0;
  for (std::uint32_t j = 0; j < lanes; ++j) {
    int& peak = peaks[j % static_cast<std::uint32_t>(channels)];
    peak = std::max({peak, static_cast<int>(high[j]), -static_cast<int>(low[j])});
  }
  for (; i < samples; ++i) {
    std::int16_t s;
    std::memcpy(&s, data + 2 * i, 2);
    int& peak = peaks[i % static_cast<std::uint32_t>(channels)];
    peak = std::max(peak, s < 0 ? -static_cast<int>(s) : static_cast<int>(s));
  }
}

}  // namespace

void PlayerPCMImpl::compute_levels(const platform::WaveHeader& h) {
  levels_[0] = levels_[1] = 0.0;
  const std::int32_t align = device_bits_ * device_channels_ / 8;
  if (h.data && h.length && align > 0) {
    const std::uint32_t frames = h.length / static_cast<std::uint32_t>(align);
    const int channels = std::min(device_channels_, 2);
    int peaks[2] = {0, 0};
    if (device_bits_ == 16 && device_channels_ <= 2)
      peaks_16(h.data, frames * static_cast<std::uint32_t>(device_channels_), device_channels_, peaks);
    for (int ch = 0; ch < channels; ++ch) {
      int peak = 0;
      if (device_bits_ == 16 && device_channels_ <= 2) {
        levels_[ch] = peaks[ch] / 32768.0;
      } else if (device_bits_ == 16) {
        for (std::uint32_t f = 0; f < frames; ++f) {
          std::int16_t s;
          std::memcpy(&s, h.data + f * static_cast<std::uint32_t>(align) + ch * 2, 2);
          peak = std::max(peak, s < 0 ? -static_cast<int>(s) : static_cast<int>(s));
        }
        levels_[ch] = peak / 32768.0;
      } else if (device_bits_ == 8) {
        for (std::uint32_t f = 0; f < frames; ++f) {
          int s = h.data[f * static_cast<std::uint32_t>(align) + ch] - 128;
          peak = std::max(peak, s < 0 ? -s : s);
        }
        levels_[ch] = peak / 128.0;
      }
    }
  }
  if (device_channels_ == 1) levels_[1] = levels_[0];
  shown_levels_[0] = levels_[0];
  shown_levels_[1] = levels_[1];
}

}  // namespace audio
