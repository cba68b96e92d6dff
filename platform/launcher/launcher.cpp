/*
 * Starts a handler program for one target and collects its end on a detached thread. open checks
 * the target, spawns the program with SpawnSetup's attributes and file actions, and counts the
 * child in the shared Handlers state. It then starts a thread that waits for that child, reports a
 * failure through Report and lowers the count under the mutex. wait_for_handlers blocks on the
 * condition variable until the count reaches zero, and the shared_ptr lets threads outlive the
 * launcher.
 */
#include "platform/launcher/launcher.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

// Passed to the spawn calls so the handler inherits this process's environment.
extern char** environ;

namespace platform {

struct LauncherSpawn::Handlers {
  explicit Handlers(Report r) : report(std::move(r)) {}

  void say(const std::string& line) {
    if (report) report(line);
  }

  Report report;
  std::mutex mutex;
  std::condition_variable ended;
  int running = 0;  // started and not yet collected
};

namespace {

// A handler that calls exit(3) gives "exited with status 3"; a status that is neither an exit nor
// a signal is shown raw.
std::string describe_status(int status) {
  if (WIFEXITED(status)) return "exited with status " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "ended by signal " + std::to_string(WTERMSIG(status));
  return "ended with wait status " + std::to_string(status);
}

// Spawn attributes and actions that undo what the program set for itself: the handler
// starts with no signal blocked, the default action for SIGPIPE, and no terminal input.
class SpawnSetup {
 public:
  SpawnSetup() {
    posix_spawnattr_init(&attr_);
    posix_spawn_file_actions_init(&actions_);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attr_, &none);
    posix_spawnattr_setsigdefault(&attr_, &defaults);
    posix_spawnattr_setflags(&attr_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawn_file_actions_addopen(&actions_, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions_);
    posix_spawnattr_destroy(&attr_);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  const posix_spawnattr_t* attr() const { return &attr_; }
  const posix_spawn_file_actions_t* actions() const { return &actions_; }

 private:
  posix_spawnattr_t attr_;
  posix_spawn_file_actions_t actions_;
};

}  // namespace

LauncherSpawn::LauncherSpawn(std::string program, Report report)
    : program_(std::move(program)), handlers_(std::make_shared<Handlers>(std::move(report))) {}

LauncherSpawn::~LauncherSpawn() = default;

bool LauncherSpawn::open(const std::string& target) {
  // The empty check comes first so front() is never read on an empty string; a NUL would cut the
  // c_str argument short.
  if (target.empty() || target.find('\0') != std::string::npos || target.front() == '-') {
    handlers_->say("launcher: refused to open \"" + target + "\"");
    return false;
  }
  std::vector<char*> argv = {const_cast<char*>(program_.c_str()), const_cast<char*>(target.c_str()), nullptr};
  const SpawnSetup setup;
  pid_t pid = 0;
  // "xdg-open" is searched on PATH by posix_spawnp, while "/usr/bin/xdg-open" is run as given.
  const int error = program_.find('/') == std::string::npos
                        ? posix_spawnp(&pid, program_.c_str(), setup.actions(), setup.attr(), argv.data(), environ)
                        : posix_spawn(&pid, program_.c_str(), setup.actions(), setup.attr(), argv.data(), environ);
  // The spawn calls return their error number instead of setting errno.
  if (error != 0) {
    handlers_->say("launcher: " + program_ + " cannot be started: " + std::strerror(error));
    return false;
  }

  {
    // Counted before the thread exists, so the thread's decrement always follows this increment.
    std::lock_guard<std::mutex> hold(handlers_->mutex);
    ++handlers_->running;
  }
  // The thread holds the shared state, not the launcher, so the launcher may go first.
  std::thread([handlers = handlers_, pid, line = program_ + " " + target] {
    int status = 0;
    pid_t done = 0;
    // Retried when a signal interrupts the wait, so the child is still collected.
    do done = ::waitpid(pid, &status, 0);
    while (done < 0 && errno == EINTR);
    // A failed waitpid reports nothing but still lowers the count below.
    if (done == pid && status != 0) handlers->say("launcher: " + line + " " + describe_status(status));
    std::lock_guard<std::mutex> hold(handlers->mutex);
    --handlers->running;
    handlers->ended.notify_all();
  }).detach();
  return true;
}

bool LauncherSpawn::wait_for_handlers(int timeout_ms) {
  std::unique_lock<std::mutex> hold(handlers_->mutex);
  // The predicate guards against spurious wakeups and is checked first, so nothing running returns
  // true at once.
  return handlers_->ended.wait_for(hold, std::chrono::milliseconds(timeout_ms),
                                   [&] { return handlers_->running == 0; });
}

}  // namespace platform
