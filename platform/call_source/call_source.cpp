/*
 * Chooses the call-source backend from a name. It can be the silent backend, one telephony
 * service, or both services side by side. It falls back to the silent backend when the name is
 * unknown or a named service has no open system bus, and a warning line goes to stderr and the
 * caller in those cases. The environment variable can supply the name instead.
 */
#include "platform/call_source/call_source.h"

#include <cstdio>

#include "platform/call_source/modemmanager/call_source_modemmanager.h"
#include "platform/call_source/none/call_source_none.h"
#include "platform/call_source/ofono/call_source_ofono.h"
#include "platform/dbus/bus_connection.h"
#include "platform/system/system.h"

namespace platform {

namespace {

// "auto": both telephony services; the one the device runs reports its calls.
class CallSourceEither final : public CallSource {
 public:
  explicit CallSourceEither(BusConnection& bus) : modemmanager_(bus), ofono_(bus) {}
  // Both sources get the same sink, so either one can report calls to it.
  void start(CallSink& sink) override {
    modemmanager_.start(sink);
    ofono_.start(sink);
  }
  void stop() override {
    modemmanager_.stop();
    ofono_.stop();
  }

 private:
  CallSourceModemManager modemmanager_;
  CallSourceOfono ofono_;
};

// Writes the line to stderr, hands it to the caller when a place for it is given, and yields the
// silent backend.
std::unique_ptr<CallSource> none_with(std::string line, std::string* warning) {
  std::fprintf(stderr, "tunewell: %s\n", line.c_str());
  if (warning) *warning = std::move(line);
  return std::make_unique<CallSourceNone>();
}

}  // namespace

std::unique_ptr<CallSource> make_call_source(std::string_view choice, BusConnection* system_bus,
                                             std::string* warning) {
  // A bus object that exists but is not open counts as no bus.
  const bool bus = system_bus && system_bus->is_open();
  if (choice == "none") return std::make_unique<CallSourceNone>();
  // Auto without a bus gives the silent backend with no warning, unlike a named service.
  if (choice.empty() || choice == "auto") {
    if (!bus) return std::make_unique<CallSourceNone>();
    return std::make_unique<CallSourceEither>(*system_bus);
  }
  if (choice == "modemmanager" || choice == "ofono") {
    // For example "ofono" with no open bus gives a warning line naming ofono and the silent
    // backend.
    if (!bus) return none_with("calls: no system bus for " + std::string(choice) + "; calls are not watched", warning);
    if (choice == "ofono") return std::make_unique<CallSourceOfono>(*system_bus);
    return std::make_unique<CallSourceModemManager>(*system_bus);
  }
  return none_with("call source \"" + std::string(choice) +
                       "\" is not available (use none, modemmanager, ofono or auto); calls are not watched",
                   warning);
}

std::unique_ptr<CallSource> make_call_source_from_env(BusConnection* system_bus, std::string* warning) {
  return make_call_source(sys::env("TUNEWELL_CALLS"), system_bus, warning);
}

}  // namespace platform
