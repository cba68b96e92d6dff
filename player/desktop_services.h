#pragma once
// The program's links to the desktop over D-Bus: the system bus (logind's idle
// inhibitor) and the session bus. Either bus may be missing: the features on it are then
// off, with one line in the log, and the player goes on as before.
//
// Threads: the GUI thread; both connections are served from its event loop.
#include <memory>

#include "platform/dbus/bus_connection.h"
#include "platform/dbus/idle_inhibitor.h"
#include "platform/event_loop/event_loop.h"

namespace player {

class DesktopServices {
 public:
  explicit DesktopServices(platform::EventLoop& loop);
  ~DesktopServices();
  DesktopServices(const DesktopServices&) = delete;
  DesktopServices& operator=(const DesktopServices&) = delete;

  // Never null; holds nothing without a system bus.
  platform::IdleInhibitor& idle_inhibitor() { return *idle_; }
  // Null without a session bus.
  platform::BusConnection* session_bus() { return session_.get(); }

 private:
  std::unique_ptr<platform::BusConnection> system_;
  std::unique_ptr<platform::BusConnection> session_;
  std::unique_ptr<platform::IdleInhibitor> idle_;
};

}  // namespace player
