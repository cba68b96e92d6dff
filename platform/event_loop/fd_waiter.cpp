/*
 * A background thread waits until begin hands it descriptors, then polls them together with its
 * own eventfd without a timeout, and runs the callback when one of the caller's descriptors shows
 * events. end writes the eventfd to break that poll, waits for done_, drains the counter and
 * returns the results without the cancel entry.
 */
#include "platform/event_loop/fd_waiter.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

namespace platform {

FdWaiter::FdWaiter() {
  cancel_fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  // Without the eventfd no thread is started, so usable() reports false.
  if (cancel_fd_ < 0) return;
  try {
    thread_ = std::thread([this] { run(); });
  } catch (const std::system_error&) {
    ::close(cancel_fd_);
    // Resetting the descriptor makes usable() false and keeps the destructor from closing it a
    // second time.
    cancel_fd_ = -1;
  }
}

FdWaiter::~FdWaiter() {
  if (thread_.joinable()) {
    {
      std::lock_guard lock(mutex_);
      quit_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }
  if (cancel_fd_ >= 0) ::close(cancel_fd_);
}

void FdWaiter::begin(std::vector<pollfd> fds, std::function<void()> on_ready) {
  {
    std::lock_guard lock(mutex_);
    fds_ = std::move(fds);
    fds_.push_back(pollfd{cancel_fd_, POLLIN, 0});
    on_ready_ = std::move(on_ready);
    job_ = true;
    done_ = false;
  }
  changed_.notify_all();
}

std::vector<pollfd> FdWaiter::end() {
  const std::uint64_t one = 1;
  [[maybe_unused]] ssize_t written = ::write(cancel_fd_, &one, sizeof one);
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return done_; });
  job_ = false;
  std::uint64_t count;
  // Draining the counter keeps the next begin's poll from seeing the cancel as ready at once.
  [[maybe_unused]] ssize_t got = ::read(cancel_fd_, &count, sizeof count);
  std::vector<pollfd> fds = std::move(fds_);
  fds.pop_back();  // the cancel descriptor
  on_ready_ = nullptr;
  return fds;
}

void FdWaiter::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return quit_ || (job_ && !done_); });
    if (quit_) return;
    // The vector is not touched by the GUI thread until done_ is set.
    std::vector<pollfd>& fds = fds_;
    lock.unlock();
    int ready;
    do {
      ready = ::poll(fds.data(), fds.size(), -1);
    } while (ready < 0 && errno == EINTR);
    bool some = false;
    // The last entry is the cancel eventfd, so its events alone never run the callback.
    for (std::size_t i = 0; i + 1 < fds.size(); ++i) some |= fds[i].revents != 0;
    if (some && on_ready_) on_ready_();
    lock.lock();
    done_ = true;
    changed_.notify_all();
  }
}

}  // namespace platform
