#pragma once
// The calls a telephony service has told of, and what becomes of them: it reports a call
// to the sink when it becomes active (connected) and when an active call ends, is
// removed, or disappears with its modem or its service (disconnected). Calls that never
// became active are never reported. Texts longer than max_text_bytes are cut; at most
// max_calls calls are followed (a service that lists more is not believed beyond that).
//
// Threads: the GUI thread; the sink is called on it.
#include <cstddef>
#include <map>
#include <optional>
#include <string>

#include "platform/call_source/call_source.h"

namespace platform {

class CallTable {
 public:
  enum class Phase { other, active, ended };
  static constexpr std::size_t max_calls = 32;
  static constexpr std::size_t max_text_bytes = 1024;

  // Null: nothing is reported (the calls are still followed).
  void set_sink(CallSink* sink) { sink_ = sink; }

  // Starts following a call of `group` (its modem). False when it is followed already or
  // the table is full. A call added `reading` has its properties on the way: until
  // read(path), state changes are ignored, since the reading, sent after them, is newer.
  bool add(const std::string& path, const std::string& group, bool reading = false);
  void read(const std::string& path);
  bool has(const std::string& path) const { return calls_.count(path) != 0; }
  // The texts and direction of a followed call, as the service gives them.
  void set_name(const std::string& path, const std::string& name);
  void set_number(const std::string& path, const std::string& number);
  void set_direction(const std::string& path, CallDirection direction);
  std::optional<CallDirection> direction(const std::string& path) const;
  // A new state: active reports a connected call (once); ended reports a disconnected
  // one if it was active.
  void set_phase(const std::string& path, Phase phase);
  // The call, all the calls of a group, or every call, are gone: active ones are reported
  // disconnected.
  void remove(const std::string& path);
  void remove_group(const std::string& group);
  void remove_all();
  // Forgets every call without reporting anything (the source has stopped).
  void forget() { calls_.clear(); }

 private:
  struct Call {
    std::string group;
    CallInfo info;
    bool direction_known = false;
    bool active = false;
    bool reading = false;
  };
  void ended(Call& call);

  CallSink* sink_ = nullptr;
  std::map<std::string, Call> calls_;
};

}  // namespace platform
