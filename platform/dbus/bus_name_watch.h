#pragma once
// Follows which connection owns a well-known name on the bus (a telephony service, say):
// the unique name of its owner, and each change of it as the bus announces it
// (NameOwnerChanged, from the bus itself only). A service that stops and starts again
// shows as the empty owner, then a new one.
//
// Threads: the GUI thread, the connection's.
#include <functional>
#include <string>

#include "platform/dbus/bus_subscriptions.h"

namespace platform {

class BusConnection;

class BusNameWatch {
 public:
  // `on_owner` gets every change of the owner's unique name ("" when nobody owns the
  // name), the first one once the bus has answered. It may destroy nothing of the watch.
  BusNameWatch(BusConnection& bus, std::string name, std::function<void(const std::string&)> on_owner);
  BusNameWatch(const BusNameWatch&) = delete;
  BusNameWatch& operator=(const BusNameWatch&) = delete;

  const std::string& owner() const { return owner_; }

 private:
  void set_owner(const std::string& owner);

  std::string name_;
  std::function<void(const std::string&)> on_owner_;
  std::string owner_;
  bool known_ = false;  // the bus has answered once
  BusSubscriptions subscriptions_;
};

}  // namespace platform
