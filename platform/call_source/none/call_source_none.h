#pragma once
// The call source of a device without telephony: it never reports a call.
#include "platform/call_source/call_source.h"

namespace platform {

class CallSourceNone final : public CallSource {
 public:
  void start(CallSink&) override {}
  void stop() override {}
};

}  // namespace platform
