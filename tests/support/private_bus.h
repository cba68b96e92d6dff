#pragma once
// A private dbus-daemon for one test: started with a configuration of its own in a
// temporary folder, its address exported in DBUS_SYSTEM_BUS_ADDRESS or
// DBUS_SESSION_BUS_ADDRESS while the object lives, stopped by its pid at the end.
#include <string>
#include <vector>
#include <sys/types.h>

#include "test_support.h"

namespace test {

class PrivateBus {
 public:
  enum class Kind { system, session };
  explicit PrivateBus(Kind kind);
  ~PrivateBus();
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  // False when dbus-daemon could not be started (the test should skip).
  bool running() const { return pid_ > 0; }
  const std::string& address() const { return address_; }
  // Stops the daemon now, as a bus that goes away.
  void stop();

 private:
  TempDir dir_;
  std::string variable_;
  std::string address_;
  pid_t pid_ = -1;
};

// A helper program running beside the test (a mock service): started with its output on
// a pipe, ready once it printed a line, stopped with SIGTERM and reaped at the end.
class ChildProcess {
 public:
  ChildProcess() = default;
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  // Starts argv and waits (up to 10 s) for its first line. False when it never came.
  bool start(const std::vector<std::string>& argv);
  void stop();

 private:
  pid_t pid_ = -1;
  int out_ = -1;
};

// Runs /usr/bin/python3 (the interpreter Debian's dbus modules belong to) on `script`
// with `args`; returns its exit status and leaves its standard output in `out`.
int run_python(const std::string& script, const std::string& args, std::string* out = nullptr);

}  // namespace test
