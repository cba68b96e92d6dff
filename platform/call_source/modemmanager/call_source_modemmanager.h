#pragma once
// Calls as ModemManager reports them on the system bus (org.freedesktop.ModemManager1):
// the modems with a Voice interface, their calls, and each call's state. A call is
// connected when it enters the active state (4) and disconnected when an active call is
// terminated (7), deleted, or goes with its modem or with the service. States the
// service did not document are ignored.
//
// Threads: the GUI thread, the connection's; the sink is called on it.
#include <string>

#include "platform/call_source/bus_call_source.h"

struct sd_bus_message;

namespace platform {

class CallSourceModemManager final : public BusCallSource {
 public:
  explicit CallSourceModemManager(BusConnection& bus);
  ~CallSourceModemManager() override { stop(); }

 private:
  void on_service() override;
  // The interfaces of one object ("a{sa{sv}}"): a Voice interface brings its calls.
  void read_interfaces(const std::string& path, sd_bus_message* m);
  void follow_call(const std::string& modem, const std::string& call);
  // A call's properties ("a{sv}"): state, direction, number.
  void read_call(const std::string& path, sd_bus_message* m);
  void on_state(const std::string& path, std::int32_t state);
};

}  // namespace platform
