#include "platform/dbus/bus_name_watch.h"

#include <systemd/sd-bus.h>

namespace platform {

namespace {
constexpr const char* driver = "org.freedesktop.DBus";
}

BusNameWatch::BusNameWatch(BusConnection& bus, std::string name, std::function<void(const std::string&)> on_owner)
    : name_(std::move(name)), on_owner_(std::move(on_owner)), subscriptions_(bus) {
  // The match goes to the bus before the question, so no change falls between the two.
  subscriptions_.match(
      driver, "/org/freedesktop/DBus", driver, "NameOwnerChanged",
      [this](sd_bus_message* m) {
        const char *name = nullptr, *before = nullptr, *after = nullptr;
        if (sd_bus_message_read(m, "sss", &name, &before, &after) < 0 || !name || name_ != name) return;
        set_owner(after ? after : "");
      },
      name_);
  subscriptions_.call(
      driver, "/org/freedesktop/DBus", driver, "GetNameOwner",
      [this](sd_bus_message* m) {
        const char* owner = nullptr;
        if (sd_bus_message_read(m, "s", &owner) >= 0 && owner) set_owner(owner);
      },
      [this](sd_bus_message* m) { return sd_bus_message_append(m, "s", name_.c_str()); });
  // No owner makes the call fail: the owner stays empty until the name is taken.
}

void BusNameWatch::set_owner(const std::string& owner) {
  // Unique names start with ':'; anything else is not an owner.
  const std::string next = !owner.empty() && owner.front() == ':' ? owner : std::string();
  if (known_ && next == owner_) return;
  known_ = true;
  owner_ = next;
  if (on_owner_) on_owner_(owner_);
}

}  // namespace platform
