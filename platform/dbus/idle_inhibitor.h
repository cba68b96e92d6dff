#pragma once
// Keeps the system's automatic idle action (a suspend after inactivity, say) away while
// held: the player holds it while a file is loaded. The user's own suspend is never
// blocked, and the display may still switch off.
//
// Threads: GUI thread only.
#include <functional>
#include <memory>
#include <string>

namespace platform {

class BusConnection;

class IdleInhibitor {
 public:
  virtual ~IdleInhibitor() = default;
  // Both may be called any number of times; only a change of state does anything.
  virtual void hold() = 0;
  virtual void release() = 0;
  // True while the system has granted the hold.
  virtual bool held() const = 0;
};

// Through logind on the system bus (`bus` may be null or closed: nothing is held then).
// `on_error` gets a one-line reason when logind refuses, at most once per hold.
std::unique_ptr<IdleInhibitor> make_idle_inhibitor_logind(BusConnection* bus,
                                                          std::function<void(const std::string&)> on_error = {});

}  // namespace platform
