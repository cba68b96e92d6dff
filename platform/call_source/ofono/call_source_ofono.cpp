/*
 * Follows oFono's calls. On each new owner it forgets the known modems and subscribes to modem
 * additions and removals, modem Interfaces changes, call additions and removals and call property
 * changes, then lists the modems. A modem whose Interfaces include the VoiceCallManager is
 * recorded in modems_ and asked for its calls. Each call is added to the table and its properties
 * applied, State last. A modem that loses the interface or is removed takes its calls with it.
 */
#include "platform/call_source/ofono/call_source_ofono.h"

#include <systemd/sd-bus.h>

#include <algorithm>
#include <vector>

#include "platform/dbus/bus_reader.h"

namespace platform {

namespace {
constexpr const char* service = "org.ofono";
constexpr const char* manager = "org.ofono.Manager";
constexpr const char* modem_interface = "org.ofono.Modem";
constexpr const char* call_manager = "org.ofono.VoiceCallManager";
constexpr const char* call_interface = "org.ofono.VoiceCall";

std::string path_of(sd_bus_message* m) {
  const char* path = sd_bus_message_get_path(m);
  return path ? path : "";
}

// Walks an array of (object path, properties) pairs, "a(oa{sv})".
template <class Each>
void for_each_object(sd_bus_message* m, Each each) {
  // each must read the properties dictionary of its entry, since the entry is exited right after;
  // a failed read stops the whole walk.
  if (sd_bus_message_enter_container(m, 'a', "(oa{sv})") <= 0) return;
  while (sd_bus_message_enter_container(m, 'r', "oa{sv}") > 0) {
    const char* path = nullptr;
    if (sd_bus_message_read(m, "o", &path) <= 0 || !path) return;
    each(std::string(path));
    if (sd_bus_message_exit_container(m) < 0) return;
  }
}
}  // namespace

CallSourceOfono::CallSourceOfono(BusConnection& bus) : BusCallSource(bus, service) {}

void CallSourceOfono::on_service() {
  // Modems of a previous owner are forgotten; their calls were already removed by the base class.
  modems_.clear();
  BusSubscriptions& subs = subscriptions();
  // Subscribed before the state is read: nothing said after the reading is missed.
  subs.match(owner(), "/", manager, "ModemAdded", [this](sd_bus_message* m) {
    const char* path = nullptr;
    if (sd_bus_message_read(m, "o", &path) > 0 && path) read_modem(path, m);
  });
  subs.match(owner(), "/", manager, "ModemRemoved", [this](sd_bus_message* m) {
    const char* path = nullptr;
    // A removed modem is handled as one with no interfaces, which drops it and its calls.
    if (sd_bus_message_read(m, "o", &path) > 0 && path) set_interfaces(path, {});
  });
  subs.match(
      owner(), "", modem_interface, "PropertyChanged",
      [this](sd_bus_message* m) {
        const char* name = nullptr;
        std::vector<std::string> interfaces;
        // Only an Interfaces change is acted on; the new list decides whether the modem has voice.
        if (sd_bus_message_read(m, "s", &name) > 0 && name && std::string(name) == "Interfaces" &&
            bus_reader::variant_strings(m, 's', interfaces))
          set_interfaces(path_of(m), interfaces);
      },
      "Interfaces");
  subs.match(owner(), "", call_manager, "CallAdded", [this](sd_bus_message* m) {
    const char* path = nullptr;
    // The sender is the modem; the call's path and its properties follow in the signal.
    if (sd_bus_message_read(m, "o", &path) > 0 && path) read_call(path_of(m), path, m);
  });
  subs.match(owner(), "", call_manager, "CallRemoved", [this](sd_bus_message* m) {
    const char* path = nullptr;
    if (sd_bus_message_read(m, "o", &path) > 0 && path) calls().remove(path);
  });
  subs.match(owner(), "", call_interface, "PropertyChanged", [this](sd_bus_message* m) {
    const char* name = nullptr;
    if (sd_bus_message_read(m, "s", &name) > 0 && name) on_property(path_of(m), name, m);
  });
  subs.call(owner(), "/", manager, "GetModems", [this](sd_bus_message* m) {
    for_each_object(m, [&](const std::string& path) { read_modem(path, m); });
  });
}

void CallSourceOfono::read_modem(const std::string& path, sd_bus_message* m) {
  std::vector<std::string> interfaces;
  bool listed = false;
  bus_reader::properties(m, [&](const std::string& name) {
    if (name != "Interfaces") return false;
    listed = bus_reader::variant_strings(m, 's', interfaces);
    return true;
  });
  if (listed) set_interfaces(path, interfaces);
}

void CallSourceOfono::set_interfaces(const std::string& path, const std::vector<std::string>& interfaces) {
  const bool voice = std::find(interfaces.begin(), interfaces.end(), call_manager) != interfaces.end();
  if (!voice) {
    // Calls are removed only for a modem that was recorded.
    if (modems_.erase(path)) calls().remove_group(path);
    return;
  }
  // A recorded modem is not asked again; with 16 recorded, further voice modems are ignored.
  if (modems_.count(path) || modems_.size() >= max_modems) return;
  modems_.insert(path);
  subscriptions().call(owner(), path, call_manager, "GetCalls", [this, path](sd_bus_message* m) {
    // The modem may have lost voice before the reply came; its calls are then not read.
    if (!modems_.count(path)) return;
    for_each_object(m, [&](const std::string& call) { read_call(path, call, m); });
  });
}

void CallSourceOfono::read_call(const std::string& modem, const std::string& path, sd_bus_message* m) {
  // A known call keeps its entry. A call that cannot be added has its properties skipped, so the
  // walk of the reply stays in step.
  if (!calls().has(path) && !calls().add(path, modem)) {
    sd_bus_message_skip(m, "a{sv}");
    return;
  }
  // The state last, so a call that is active already is reported with its number.
  std::string state;
  bus_reader::properties(m, [&](const std::string& name) {
    // Other names go to on_property, which returns false for names it does not read.
    if (name != "State") return on_property(path, name, m);
    bus_reader::variant_string(m, state);
    return true;
  });
  // An empty state means the properties held no readable State.
  if (!state.empty()) on_state(path, state);
}

bool CallSourceOfono::on_property(const std::string& path, const std::string& name, sd_bus_message* m) {
  std::string text;
  if (name == "State") {
    if (bus_reader::variant_string(m, text)) on_state(path, text);
  } else if (name == "LineIdentification") {
    if (bus_reader::variant_string(m, text)) calls().set_number(path, text);
  } else if (name == "Name") {
    if (bus_reader::variant_string(m, text)) calls().set_name(path, text);
  } else {
    return false;
  }
  return true;
}

void CallSourceOfono::on_state(const std::string& path, const std::string& state) {
  if (!calls().has(path)) return;
  const bool incoming = state == "incoming" || state == "waiting";
  const bool outgoing = state == "dialing" || state == "alerting";
  // direction is empty until set, so only the first incoming or outgoing state counts; dialing
  // then active leaves outgoing.
  if (!calls().direction(path) && (incoming || outgoing))
    calls().set_direction(path, incoming ? CallDirection::incoming : CallDirection::outgoing);
  // active reports a connect once; disconnected reports only a call that was active.
  if (state == "active")
    calls().set_phase(path, CallTable::Phase::active);
  else if (state == "disconnected")
    calls().set_phase(path, CallTable::Phase::ended);
  // "held" and the ringing states change nothing; undocumented ones are not believed.
}

}  // namespace platform
