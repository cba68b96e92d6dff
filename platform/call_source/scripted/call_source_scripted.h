#pragma once
// A call source driven by a test: connect and disconnect report a call to the sink from
// the calling thread, as a telephony service's thread would, while the source is started.
//
// Threads: any; a mutex serialises the reports with start and stop, so stop waits for a
// report in progress.
#include <mutex>

#include "platform/call_source/call_source.h"

namespace platform {

class CallSourceScripted final : public CallSource {
 public:
  ~CallSourceScripted() override;

  void start(CallSink& sink) override;
  void stop() override;

  // Reports the event; false, reporting nothing, while the source is stopped.
  bool connect(const CallInfo& call);
  bool disconnect(const CallInfo& call);

  bool started() const;
  // How many times start was called.
  int starts() const;

 private:
  mutable std::mutex mutex_;
  CallSink* sink_ = nullptr;
  int starts_ = 0;
};

}  // namespace platform
