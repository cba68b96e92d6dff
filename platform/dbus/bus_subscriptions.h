#pragma once
// The signal matches and method calls one client keeps on a bus connection, dropped all
// at once when the service they talk to goes away or restarts. Every signal is checked
// twice against the sender it was subscribed for: by the bus (the match rule names the
// sender's unique name) and again on arrival, so a signal from anybody else is never
// handled. Error replies never reach a handler.
//
// Threads: the GUI thread, the connection's. clear() and the destructor must not run
// inside one of the set's own handlers.
#include <systemd/sd-bus.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class BusConnection;

class BusSubscriptions {
 public:
  using Handler = std::function<void(sd_bus_message*)>;

  explicit BusSubscriptions(BusConnection& bus) : bus_(bus) {}
  ~BusSubscriptions();
  BusSubscriptions(const BusSubscriptions&) = delete;
  BusSubscriptions& operator=(const BusSubscriptions&) = delete;

  // Signals sent by `sender` (a unique name) with this interface and member, on `path`
  // (empty: any path) and, when `arg0` is not empty, with that first argument. The match
  // is added without waiting for the bus. False when the connection refused it.
  bool match(const std::string& sender, const std::string& path, const std::string& interface,
             const std::string& member, Handler handler, const std::string& arg0 = {});
  // Calls a method without waiting; `handler` gets the successful reply. `append` adds
  // the arguments (returns an sd-bus status). False when the call could not be sent.
  bool call(const std::string& destination, const std::string& path, const std::string& interface,
            const std::string& member, Handler handler,
            const std::function<int(sd_bus_message*)>& append = {});
  // Drops every match and forgets every call still waiting for its reply.
  void clear();

 private:
  struct Entry {
    Handler handler;
    std::string sender;  // empty for a method call
    sd_bus_slot* slot = nullptr;
    bool is_call = false;
    bool done = false;   // a call whose reply came
  };
  static int on_message(sd_bus_message* m, void* userdata, sd_bus_error* error);
  void purge_done();

  BusConnection& bus_;
  std::vector<std::unique_ptr<Entry>> entries_;
};

}  // namespace platform
