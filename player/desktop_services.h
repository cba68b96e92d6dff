#pragma once
// The program's links to the desktop over D-Bus: the system bus (logind's idle
// inhibitor, the phone's calls) and the session bus (the media-player interface). Either
// bus may be missing: the features on it are then off, with one line in the log, and the
// player goes on as before.
//
// Threads: the GUI thread; both connections are served from its event loop.
#include <memory>

#include "platform/call_source/call_source.h"
#include "platform/dbus/bus_connection.h"
#include "platform/dbus/idle_inhibitor.h"
#include "platform/event_loop/event_loop.h"
#include "player/form_main.h"
#include "player/mpris_bridge.h"

namespace player {

class DesktopServices {
 public:
  explicit DesktopServices(platform::EventLoop& loop);
  ~DesktopServices();
  DesktopServices(const DesktopServices&) = delete;
  DesktopServices& operator=(const DesktopServices&) = delete;

  // The phone calls' source TUNEWELL_CALLS chooses, on the system bus; for the main
  // form's environment. It must go before this object.
  std::unique_ptr<platform::CallSource> make_call_source();

  // Gives the form's controller the idle inhibitor and puts the form on the session bus
  // as a media player (without a session bus, that part is off). detach undoes both, and
  // must come before the form goes.
  void attach(FormMain& form);
  void detach();

 private:
  std::unique_ptr<platform::BusConnection> system_;
  std::unique_ptr<platform::BusConnection> session_;
  std::unique_ptr<platform::IdleInhibitor> idle_;
  std::unique_ptr<MprisBridge> mpris_;
  FormMain* form_ = nullptr;
};

}  // namespace player
