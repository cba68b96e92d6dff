#pragma once
// One D-Bus connection (the system bus or the session bus) driven by the GUI thread's
// event loop: its descriptor and deadline are part of the loop's wait, and whatever has
// arrived is processed to completion when either is ready. No thread of its own, no
// periodic wake-ups.
//
// Threads: everything on the GUI thread, the loop's. The connection is not thread-safe.
//
// The bus is found as sd-bus finds it: DBUS_SYSTEM_BUS_ADDRESS and
// DBUS_SESSION_BUS_ADDRESS point it elsewhere (tests use private buses that way).
#include <functional>
#include <memory>
#include <string>

#include "platform/event_loop/event_loop.h"

struct sd_bus;

namespace platform {

enum class BusKind { system, session };

class BusConnection final : public FdWatch {
 public:
  // Null when there is no such bus, with the reason in `error`.
  static std::unique_ptr<BusConnection> open(BusKind kind, EventLoop& loop, std::string* error = nullptr);
  ~BusConnection() override;
  BusConnection(const BusConnection&) = delete;
  BusConnection& operator=(const BusConnection&) = delete;

  // False once the bus has gone away; the connection then stays off for good.
  bool is_open() const { return bus_ != nullptr; }
  // Called once, on the GUI thread, with a one-line reason when the bus goes away.
  void on_lost(std::function<void(const std::string&)> handler) { lost_ = std::move(handler); }

  // For the services built on the connection inside this folder; null once closed.
  sd_bus* raw() const { return bus_; }
  BusKind kind() const { return kind_; }

  // FdWatch
  WatchWait prepare_wait() override;
  void process() override;

 private:
  BusConnection(BusKind kind, EventLoop& loop, sd_bus* bus) : kind_(kind), loop_(loop), bus_(bus) {}
  void close_lost(int error);

  BusKind kind_;
  EventLoop& loop_;
  sd_bus* bus_;
  std::function<void(const std::string&)> lost_;
};

}  // namespace platform
