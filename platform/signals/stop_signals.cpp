#include "platform/signals/stop_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <mutex>

namespace platform {
namespace {

constexpr std::array<int, 3> taken_signals = {SIGTERM, SIGINT, SIGHUP};
// Written by the watcher's owner to end the watch; no signal has the number 0.
constexpr unsigned char stop_byte = 0;

// The pipe lives as long as the process: a handler that was already running when its
// signal was given back may still write, and must never meet a closed or reused fd.
int pipe_read = -1;
std::atomic<int> pipe_write{-1};
std::once_flag pipe_made;

std::array<struct sigaction, taken_signals.size()> previous{};

void make_pipe() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return;
  // A full pipe drops the byte instead of blocking inside a signal handler; a full pipe
  // already holds a request to stop.
  ::fcntl(fds[1], F_SETFL, ::fcntl(fds[1], F_GETFL) | O_NONBLOCK);
  pipe_read = fds[0];
  pipe_write.store(fds[1]);
}

extern "C" void on_stop_signal(int number) {
  const int saved = errno;
  const unsigned char byte = static_cast<unsigned char>(number);
  const int fd = pipe_write.load(std::memory_order_relaxed);
  if (fd >= 0) [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
  errno = saved;
}

}  // namespace

StopSignals::StopSignals(Handler handler) : handler_(std::move(handler)) {
  std::call_once(pipe_made, make_pipe);
  if (pipe_read < 0) return;
  thread_ = std::thread([this] { watch(); });
  struct sigaction action {};
  action.sa_handler = on_stop_signal;
  // Calls other threads are in when the signal comes go on; while one of the three is
  // being handled the others wait.
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (int number : taken_signals) sigaddset(&action.sa_mask, number);
  for (std::size_t i = 0; i < taken_signals.size(); ++i) ::sigaction(taken_signals[i], &action, &previous[i]);
  active_ = true;
}

StopSignals::~StopSignals() {
  if (!thread_.joinable()) return;
  if (active_)
    for (std::size_t i = 0; i < taken_signals.size(); ++i) ::sigaction(taken_signals[i], &previous[i], nullptr);
  // The stop byte comes after every byte a signal wrote before the dispositions changed
  // back, so those are all handled first.
  const int fd = pipe_write.load();
  while (::write(fd, &stop_byte, 1) < 0 && errno == EINTR) {
  }
  thread_.join();
}

void StopSignals::watch() {
  for (;;) {
    unsigned char byte = stop_byte;
    const ssize_t n = ::read(pipe_read, &byte, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n != 1 || byte == stop_byte) return;
    if (handler_) handler_(byte);
  }
}

}  // namespace platform
