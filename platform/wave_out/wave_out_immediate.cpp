/*
 * Completes each written buffer inside the write call itself, or queues it while paused.
 * open_device checks the format and passes it to the subclass's start, and finish calls play and
 * posts the done notice that returns the buffer.
 */
#include "platform/wave_out/wave_out_immediate.h"

namespace platform {

WaveDevice WaveOutImmediate::open_device(const WaveFormat& format, ThreadQueue& notices, WaveOpenError& error) {
  // Only one device at a time: a second open while one is open fails as a device error.
  if (device_ != 0) {
    error = WaveOpenError::device;
    return 0;
  }
  if (format.channels < 1 || format.bits < 1 || format.rate < 1 || format.block_align < 1) {
    error = WaveOpenError::format;
    warning_ = "no frame in " + describe(format) + ", block align " + std::to_string(format.block_align);
    return 0;
  }
  // start may set error and warning_; when it refuses, device_ stays 0 and nothing is posted.
  if (!start(format, error, warning_)) return 0;
  format_ = format;
  notices_ = &notices;
  device_ = next_handle();
  paused_ = false;
  post(notices, wom::open, device_);
  return device_;
}

std::string WaveOutImmediate::take_warning() {
  std::string w = std::move(warning_);
  warning_.clear();
  return w;
}

void WaveOutImmediate::finish(WaveHeader& header, bool played) {
  if (played) play(header);
  // A buffer returned unplayed by reset reports 0 bytes played.
  header.played = played ? header.length : 0;
  post(*notices_, wom::done, device_, &header);
}

bool WaveOutImmediate::write(WaveHeader& header) {
  if (device_ == 0 || !header.prepared) return false;
  if (paused_)
    held_.push_back(&header);
  else
    finish(header, true);
  return true;
}

void WaveOutImmediate::pause() {
  if (device_ != 0) paused_ = true;
}

void WaveOutImmediate::restart() {
  if (device_ == 0 || !paused_) return;
  paused_ = false;
  while (!held_.empty()) {
    WaveHeader* h = held_.front();
    held_.pop_front();
    finish(*h, true);
  }
}

void WaveOutImmediate::reset() {
  if (device_ == 0) return;
  while (!held_.empty()) {
    WaveHeader* h = held_.front();
    held_.pop_front();
    finish(*h, false);
  }
}

void WaveOutImmediate::close() {
  if (device_ == 0) return;
  // Held buffers are returned unplayed before stop and before the close notice, so each written
  // buffer has had its done notice by then.
  reset();
  stop();
  post(*notices_, wom::close, device_);
  device_ = 0;
  notices_ = nullptr;
  paused_ = false;
}

}  // namespace platform
