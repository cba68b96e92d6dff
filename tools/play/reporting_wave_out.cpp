/*
 * Forwards each open to the wrapped output, then, under the mutex, appends the backend's warning
 * lines to the pending text and records the outcome. A success sets the opened flag; a failure is
 * counted and keeps a one-line reason. take_warning hands the pending lines on and empties them,
 * and the getters read the record under the same mutex.
 */
#include "tools/play/reporting_wave_out.h"

namespace tunewell_play {

platform::WaveDevice ReportingWaveOut::open_device(const platform::WaveFormat& format, platform::ThreadQueue& notices,
                                                   platform::WaveOpenError& error) {
  const platform::WaveDevice device = inner_->open(format, notices);
  error = inner_->last_error();
  const std::string lines = inner_->take_warning();
  std::lock_guard<std::mutex> hold(mutex_);
  if (!lines.empty()) warning_ += (warning_.empty() ? "" : "\n") + lines;
  if (device != 0) {
    opened_ = true;
    return device;
  }
  ++failures_;
  // The backend's last line is about this open; earlier ones may be older news.
  const std::string last = lines.substr(lines.rfind('\n') == std::string::npos ? 0 : lines.rfind('\n') + 1);
  if (!last.empty())
    last_reason_ = last;
  else if (error == platform::WaveOpenError::format)
    last_reason_ = "the output cannot play " + platform::describe(format);
  else
    last_reason_ = "no output device opens for " + platform::describe(format);
  return 0;
}

std::string ReportingWaveOut::take_warning() {
  std::lock_guard<std::mutex> hold(mutex_);
  std::string w = std::move(warning_);
  warning_.clear();
  return w;
}

int ReportingWaveOut::failures() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return failures_;
}

std::string ReportingWaveOut::last_reason() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return last_reason_;
}

bool ReportingWaveOut::opened() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return opened_;
}

}  // namespace tunewell_play
