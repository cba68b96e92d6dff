/*
 * Forwards every call to the current of two wave outputs, which starts as the first and becomes
 * the second for good once the first fails to open with a device error; take_warning hands out the
 * switch notice together with the current backend's own warnings.
 */
#include "platform/wave_out/wave_out_fallback.h"

#include <cstdio>

namespace platform {

WaveOutFallback::WaveOutFallback(std::unique_ptr<WaveOut> first, std::unique_ptr<WaveOut> second, std::string warning)
    : first_(std::move(first)), second_(std::move(second)), current_(first_.get()), warning_(std::move(warning)) {}

WaveDevice WaveOutFallback::open_device(const WaveFormat& format, ThreadQueue& notices, WaveOpenError& error) {
  WaveDevice device = current_->open(format, notices);
  error = current_->last_error();
  // Success, any failure after the switch, or a failure that is not a device error (such as a
  // refused format) ends here.
  if (device != 0 || current_ != first_.get() || error != WaveOpenError::device) return device;
  std::string reason = first_->take_warning();
  current_ = second_.get();
  std::string line = "no sound device opens" + (reason.empty() ? std::string() : " (" + reason + ")") +
                     "; playing to the null output, silently";
  std::fprintf(stderr, "tunewell: warning: %s\n", line.c_str());
  warning_ += (warning_.empty() ? "" : "\n") + line;
  device = current_->open(format, notices);
  error = current_->last_error();
  return device;
}

std::string WaveOutFallback::take_warning() {
  std::string w = std::move(warning_);
  warning_.clear();
  std::string inner = current_->take_warning();
  if (!inner.empty()) w += (w.empty() ? "" : "\n") + inner;
  return w;
}

}  // namespace platform
