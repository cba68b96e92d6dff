#pragma once
// A source of phone-call events: a voice call became connected, or a connected call was
// disconnected, each with the other party's name and number and the call's direction.
// The player pauses while a call is connected. Backends: `none` (no calls are ever
// reported), `scripted` (events made by a test) and, later, the system-bus telephony
// services.
//
// Threads: start and stop on the GUI thread. The sink may be called on any thread (a
// backend's own), one call at a time; once stop (or the destructor) has returned, no call
// of the sink is in progress and none follows.
#include <memory>
#include <string>
#include <string_view>

namespace platform {

enum class CallDirection : int { unknown = 0, incoming = 1, outgoing = 2 };

struct CallInfo {
  // As the telephony service gives them (UTF-8 by convention, not checked).
  std::string name;
  std::string number;
  CallDirection direction = CallDirection::unknown;
};

class CallSink {
 public:
  virtual ~CallSink() = default;
  virtual void on_call_connected(const CallInfo& call) = 0;
  virtual void on_call_disconnected(const CallInfo& call) = 0;
};

class CallSource {
 public:
  virtual ~CallSource() = default;
  // Reports calls to `sink` from now on, until stop. Starting again replaces the sink.
  virtual void start(CallSink& sink) = 0;
  virtual void stop() = 0;
};

// The backend named by `choice`: "none" or the empty text gives none. A name of a
// backend this build does not have gives none as well, with a line in `warning` (and on
// stderr) saying so.
std::unique_ptr<CallSource> make_call_source(std::string_view choice, std::string* warning = nullptr);
// The backend named by the environment variable TUNEWELL_CALLS.
std::unique_ptr<CallSource> make_call_source_from_env(std::string* warning = nullptr);

}  // namespace platform
