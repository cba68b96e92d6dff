#pragma once
// Calls as oFono reports them on the system bus (org.ofono): the modems whose Interfaces
// list the VoiceCallManager, their calls, and each call's State. A call is connected when
// its state becomes "active" and disconnected when an active call becomes
// "disconnected", is removed, or goes with its modem or with the service. The direction
// comes from the first state seen ("incoming" or "waiting": incoming; "dialing" or
// "alerting": outgoing). States the service did not document are ignored.
//
// Threads: the GUI thread, the connection's; the sink is called on it.
#include <set>
#include <string>
#include <vector>

#include "platform/call_source/bus_call_source.h"

struct sd_bus_message;

namespace platform {

class CallSourceOfono final : public BusCallSource {
 public:
  static constexpr std::size_t max_modems = 16;

  explicit CallSourceOfono(BusConnection& bus);
  ~CallSourceOfono() override { stop(); }

 private:
  void on_service() override;
  // A modem's properties ("a{sv}"): with a VoiceCallManager its calls are read.
  void read_modem(const std::string& path, sd_bus_message* m);
  void set_interfaces(const std::string& path, const std::vector<std::string>& interfaces);
  // A call and its properties ("a{sv}").
  void read_call(const std::string& modem, const std::string& path, sd_bus_message* m);
  // One property of a call, the message standing at its value; false when the name is
  // not one of those read (the value is left unread).
  bool on_property(const std::string& path, const std::string& name, sd_bus_message* m);
  void on_state(const std::string& path, const std::string& state);

  std::set<std::string> modems_;  // those with a VoiceCallManager
};

}  // namespace platform
