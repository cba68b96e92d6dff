#pragma once
// The requests to end the program that arrive as signals: SIGTERM (a service manager or
// the session stopping it), SIGINT (Ctrl-C in its terminal) and SIGHUP (its terminal or
// session went away). Instead of ending the process on the spot, each one is turned into
// a call of the handler, so the program can close its main form and save what it keeps.
//
// The signal handler itself only writes the signal's number into a pipe (the only safe
// thing to do there); a watcher thread of this object, blocked on the pipe's other end,
// calls the handler. Nothing wakes while no signal comes.
//
// Threads: made and destroyed on one thread; the handler runs on the watcher thread, once
// per signal received. One StopSignals at a time in a process.
#include <functional>
#include <thread>

namespace platform {

class StopSignals {
 public:
  using Handler = std::function<void(int signal_number)>;

  // Installs the signal handlers and starts the watcher. When that fails (no pipe, no
  // thread), the signals keep their previous effect and is_active() says so.
  explicit StopSignals(Handler handler);
  // Gives the signals their previous dispositions back, then stops the watcher; a handler
  // call in progress finishes first.
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  bool is_active() const { return active_; }

 private:
  void watch();

  Handler handler_;
  std::thread thread_;
  bool active_ = false;
};

}  // namespace platform
