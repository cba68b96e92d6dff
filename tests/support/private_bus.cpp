/*
 * Starts and stops the processes tests run beside themselves: a dbus-daemon with a generated
 * configuration, a helper program that signals readiness with its first output line, and a python3
 * script whose output is captured. PrivateBus writes bus.conf into its temporary folder, launches
 * the daemon through a shell pipe, and reads back the address and pid it prints, exporting the
 * address for the object's lifetime. ChildProcess forks and execs directly and keeps the read end
 * of the child's standard output until stop().
 */
#include "private_bus.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <array>
#include <sstream>

namespace test {

namespace {
// Reads until fread returns 0, at end of file or on an error, so the caller gets everything the
// command wrote.
std::string read_all(FILE* pipe) {
  std::string out;
  std::array<char, 512> buffer;
  while (size_t n = fread(buffer.data(), 1, buffer.size(), pipe)) out.append(buffer.data(), n);
  return out;
}
}  // namespace

PrivateBus::PrivateBus(Kind kind)
    : variable_(kind == Kind::system ? "DBUS_SYSTEM_BUS_ADDRESS" : "DBUS_SESSION_BUS_ADDRESS") {
  const std::string config = dir_.file("bus.conf");
  write_file(config,
             "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
             " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
             "<busconfig><type>" + std::string(kind == Kind::system ? "system" : "session") +
                 "</type><listen>unix:dir=" + dir_.path() +
                 "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                 "<allow user=\"*\"/><allow own=\"*\"/><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                 "<allow eavesdrop=\"true\"/></policy></busconfig>\n");
  // With --fork the command exits once the daemon runs, so pclose does not wait for the bus; both
  // --print options write to standard output, which is read as the address line and then the pid
  // line.
  const std::string command = "dbus-daemon --config-file=" + config + " --fork --print-address=1 --print-pid=1 --nosyslog";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return;
  std::istringstream lines(read_all(pipe));
  // Any early return leaves pid_ at -1, so running() reports false and stop() does nothing.
  if (pclose(pipe) != 0) return;
  std::string pid;
  std::getline(lines, address_);
  std::getline(lines, pid);
  if (address_.empty() || pid.empty()) return;
  pid_ = static_cast<pid_t>(std::stol(pid));
  setenv(variable_.c_str(), address_.c_str(), 1);
}

PrivateBus::~PrivateBus() {
  stop();
  unsetenv(variable_.c_str());
}

void PrivateBus::stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  pid_ = -1;  // not our child (it forked away): init reaps it
}

ChildProcess::~ChildProcess() { stop(); }

bool ChildProcess::start(const std::vector<std::string>& argv) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return false;
  pid_ = fork();
  // In the child, standard output goes to the pipe's write end; execv does not search PATH, so
  // argv[0] must be a path, and 127 is the exit status when it fails.
  if (pid_ == 0) {
    dup2(pipe_fds[1], 1);
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  // The parent closes its write end so that read sees end of file once the child exits; out_ is
  // set even when fork failed, so stop() still closes it.
  close(pipe_fds[1]);
  out_ = pipe_fds[0];
  if (pid_ < 0) return false;
  pollfd ready{out_, POLLIN, 0};
  char c = 0;
  // Each poll waits up to 10000 ms for the next single byte; the first newline means the child is
  // ready.
  while (poll(&ready, 1, 10000) == 1 && read(out_, &c, 1) == 1)
    if (c == '\n') return true;
  return false;
}

void ChildProcess::stop() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    // Reaping with waitpid keeps a finished child from lingering as a zombie.
    waitpid(pid_, nullptr, 0);
  }
  pid_ = -1;
  if (out_ >= 0) close(out_);
  out_ = -1;
}

int run_python(const std::string& script, const std::string& args, std::string* out) {
  const std::string command = "/usr/bin/python3 " + script + " " + args;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return -1;
  std::string text = read_all(pipe);
  if (out) *out = text;
  const int status = pclose(pipe);
  // Only a normal exit gives its status; death by a signal or a failed pclose gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace test
