/*
 * A test backend. Start and stop set the sink under the mutex, and connect and disconnect report
 * through it while holding that same mutex, so a stop from another thread waits for a report in
 * progress.
 */
#include "platform/call_source/scripted/call_source_scripted.h"

namespace platform {

CallSourceScripted::~CallSourceScripted() { stop(); }

void CallSourceScripted::start(CallSink& sink) {
  std::lock_guard<std::mutex> hold(mutex_);
  sink_ = &sink;
  // Counted on every start, including a restart that only replaces the sink.
  ++starts_;
}

void CallSourceScripted::stop() {
  std::lock_guard<std::mutex> hold(mutex_);
  sink_ = nullptr;
}

bool CallSourceScripted::connect(const CallInfo& call) {
  std::lock_guard<std::mutex> hold(mutex_);
  if (!sink_) return false;
  sink_->on_call_connected(call);
  return true;
}

bool CallSourceScripted::disconnect(const CallInfo& call) {
  std::lock_guard<std::mutex> hold(mutex_);
  if (!sink_) return false;
  sink_->on_call_disconnected(call);
  return true;
}

bool CallSourceScripted::started() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return sink_ != nullptr;
}

int CallSourceScripted::starts() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return starts_;
}

}  // namespace platform
