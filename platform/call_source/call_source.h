#pragma once
// A source of phone-call events: a voice call became connected, or a connected call was
// disconnected, each with the other party's name and number and the call's direction.
// The player pauses while a call is connected. Backends: `none` (no calls are ever
// reported), `scripted` (events made by a test), `modemmanager` and `ofono` (the
// telephony services on the system bus).
//
// Threads: start and stop on the GUI thread. The sink may be called on any thread (a
// backend's own; the bus backends call it on the GUI thread), one call at a time; once
// stop (or the destructor) has returned, no call of the sink is in progress and none
// follows.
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

class BusConnection;

// The backend named by `choice`:
//  - "none": no calls;
//  - "modemmanager", "ofono": that service on `system_bus`;
//  - "auto" or the empty text (the default): both services, each as it appears on the
//    bus (a device has one or none); without a system bus, none, quietly.
// Any other name, or a named service without a system bus, gives none with a line in
// `warning` (and on stderr) saying so. The bus must outlive the source.
std::unique_ptr<CallSource> make_call_source(std::string_view choice, BusConnection* system_bus,
                                             std::string* warning = nullptr);
// The backend named by the environment variable TUNEWELL_CALLS.
std::unique_ptr<CallSource> make_call_source_from_env(BusConnection* system_bus, std::string* warning = nullptr);

}  // namespace platform
