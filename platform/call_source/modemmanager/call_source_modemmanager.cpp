/*
 * Follows ModemManager's calls over sd-bus. On each new service owner it subscribes to the object
 * manager's interface signals, the Voice interface's call signals and each call's state and
 * property changes, then asks for every managed object. A modem whose interfaces include Voice has
 * its listed calls added to the table with reading set. Each call's properties are then fetched
 * with GetAll, and the reply clears reading and applies state, number and direction. State values
 * reach the table only as active or ended phases.
 */
#include "platform/call_source/modemmanager/call_source_modemmanager.h"

#include <systemd/sd-bus.h>

#include <algorithm>
#include <vector>

#include "platform/dbus/bus_reader.h"

namespace platform {

namespace {
constexpr const char* service = "org.freedesktop.ModemManager1";
constexpr const char* root = "/org/freedesktop/ModemManager1";
constexpr const char* object_manager = "org.freedesktop.DBus.ObjectManager";
constexpr const char* properties_interface = "org.freedesktop.DBus.Properties";
constexpr const char* voice = "org.freedesktop.ModemManager1.Modem.Voice";
constexpr const char* call_interface = "org.freedesktop.ModemManager1.Call";

constexpr std::int32_t state_active = 4;
constexpr std::int32_t state_terminated = 7;

// The path the signal was sent from: for Voice signals the modem, for call signals the call
// itself.
std::string path_of(sd_bus_message* m) {
  const char* path = sd_bus_message_get_path(m);
  return path ? path : "";
}
}  // namespace

CallSourceModemManager::CallSourceModemManager(BusConnection& bus) : BusCallSource(bus, service) {}

void CallSourceModemManager::on_service() {
  BusSubscriptions& subs = subscriptions();
  // Subscribed before the state is read: nothing said after the reading is missed.
  subs.match(owner(), root, object_manager, "InterfacesAdded", [this](sd_bus_message* m) {
    const char* path = nullptr;
    if (sd_bus_message_read(m, "o", &path) > 0 && path) read_interfaces(path, m);
  });
  subs.match(owner(), root, object_manager, "InterfacesRemoved", [this](sd_bus_message* m) {
    const char* path = nullptr;
    std::vector<std::string> gone;
    if (sd_bus_message_read(m, "o", &path) <= 0 || !path || !bus_reader::strings(m, 's', gone)) return;
    // Only losing the Voice interface drops the modem's calls; losing other interfaces leaves them
    // followed.
    if (std::find(gone.begin(), gone.end(), voice) != gone.end()) calls().remove_group(path);
  });
  subs.match(owner(), "", voice, "CallAdded", [this](sd_bus_message* m) {
    const char* call = nullptr;
    // The sender's path is the modem, used as the call's group.
    if (sd_bus_message_read(m, "o", &call) > 0 && call) follow_call(path_of(m), call);
  });
  subs.match(owner(), "", voice, "CallDeleted", [this](sd_bus_message* m) {
    const char* call = nullptr;
    if (sd_bus_message_read(m, "o", &call) > 0 && call) calls().remove(call);
  });
  subs.match(owner(), "", call_interface, "StateChanged", [this](sd_bus_message* m) {
    std::int32_t before = 0, after = 0;
    std::uint32_t reason = 0;
    // Only the new state is used; the old state and the reason are read so the signature is
    // checked.
    if (sd_bus_message_read(m, "iiu", &before, &after, &reason) > 0) on_state(path_of(m), after);
  });
  subs.match(
      owner(), "", properties_interface, "PropertiesChanged",
      [this](sd_bus_message* m) {
        const char* interface = nullptr;
        // The interface name is read past; read_call ignores any path that is not a followed call.
        if (sd_bus_message_read(m, "s", &interface) > 0) read_call(path_of(m), m);
      },
      call_interface);
  subs.call(owner(), root, object_manager, "GetManagedObjects", [this](sd_bus_message* m) {
    // Each entry is an object path with its interfaces; a malformed entry stops the walk, keeping
    // what was read before it.
    if (sd_bus_message_enter_container(m, 'a', "{oa{sa{sv}}}") <= 0) return;
    while (sd_bus_message_enter_container(m, 'e', "oa{sa{sv}}") > 0) {
      const char* path = nullptr;
      if (sd_bus_message_read(m, "o", &path) <= 0 || !path) return;
      read_interfaces(path, m);
      if (sd_bus_message_exit_container(m) < 0) return;
    }
  });
}

void CallSourceModemManager::read_interfaces(const std::string& path, sd_bus_message* m) {
  if (sd_bus_message_enter_container(m, 'a', "{sa{sv}}") <= 0) return;
  while (sd_bus_message_enter_container(m, 'e', "sa{sv}") > 0) {
    const char* interface = nullptr;
    if (sd_bus_message_read(m, "s", &interface) <= 0 || !interface) return;
    std::vector<std::string> listed;
    if (std::string(interface) == voice) {
      // Only the Calls property is read; a failed walk of the properties abandons the rest of this
      // reply.
      if (!bus_reader::properties(m, [&](const std::string& name) {
            if (name != "Calls") return false;
            bus_reader::variant_strings(m, 'o', listed);
            return true;
          }))
        return;
      // Calls are followed after the properties are walked; follow_call sends a request and does
      // not read this message.
      for (const std::string& call : listed) follow_call(path, call);
    } else if (sd_bus_message_skip(m, "a{sv}") < 0) {
      return;
    }
    if (sd_bus_message_exit_container(m) < 0) return;
  }
  sd_bus_message_exit_container(m);
}

void CallSourceModemManager::follow_call(const std::string& modem, const std::string& call) {
  // add refuses a path already followed or a full table. A call listed both at start and in
  // CallAdded is therefore asked for once, and a refused call is not asked for at all.
  if (!calls().add(call, modem, true)) return;
  // Calls are not in the object manager's list: each one is asked for its properties.
  subscriptions().call(
      owner(), call, properties_interface, "GetAll",
      [this, call](sd_bus_message* m) {
        // read comes before read_call: set_phase ignores a call still reading, so the other order
        // would drop the state in the reply.
        calls().read(call);
        read_call(call, m);
      },
      [](sd_bus_message* m) { return sd_bus_message_append(m, "s", call_interface); });
}

void CallSourceModemManager::read_call(const std::string& path, sd_bus_message* m) {
  // Property changes for calls not followed, such as those refused by a full table, are ignored.
  if (!calls().has(path)) return;
  std::int32_t state = -1;
  bool has_state = false;
  bus_reader::properties(m, [&](const std::string& name) {
    std::string text;
    std::int32_t value = 0;
    if (name == "State") {
      // The state is kept and applied after the walk, so number and direction are set first
      // whatever order they come in. A call already active is then reported with its number.
      has_state = bus_reader::variant_int32(m, state);
    } else if (name == "Number") {
      if (bus_reader::variant_string(m, text)) calls().set_number(path, text);
    } else if (name == "Direction") {
      // 1 maps to incoming and 2 to outgoing; any other value gives unknown.
      if (bus_reader::variant_int32(m, value))
        calls().set_direction(path, value == 1   ? CallDirection::incoming
                                    : value == 2 ? CallDirection::outgoing
                                                 : CallDirection::unknown);
    } else {
      return false;
    }
    return true;
  });
  if (has_state) on_state(path, state);
}

void CallSourceModemManager::on_state(const std::string& path, std::int32_t state) {
  // For example 4 reports a connect, a later 7 the disconnect, and any other value changes
  // nothing.
  if (state == state_active)
    calls().set_phase(path, CallTable::Phase::active);
  else if (state == state_terminated)
    calls().set_phase(path, CallTable::Phase::ended);
  // 0 to 6 are the other documented states; anything else is not believed.
}

}  // namespace platform
