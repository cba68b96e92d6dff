#include "platform/event_loop/event_loop.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>

namespace platform {

namespace {
// Signed distance from now to a tick, so the 32-bit tick counter may wrap.
std::int32_t ticks_until(std::uint32_t due, std::uint32_t now) {
  return static_cast<std::int32_t>(due - now);
}
}  // namespace

EventLoop::EventLoop() = default;
EventLoop::~EventLoop() {
  if (wake_fd_ >= 0) ::close(wake_fd_);
}

TargetId EventLoop::add_target(MessageHandler* handler) {
  TargetId id = next_target_++;
  if (next_target_ == 0) next_target_ = 1;
  targets_[id] = handler;
  return id;
}

void EventLoop::remove_target(TargetId target) {
  targets_.erase(target);
  std::erase_if(timers_, [&](const Timer& t) { return t.target == target; });
  std::lock_guard lock(mutex_);
  std::erase_if(queue_, [&](const Message& m) { return m.target == target; });
}

bool EventLoop::post(const Message& message) {
  InputSource* to_wake = nullptr;
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(message);
    if (message.id == msg::quit && message.target == 0) quit_ = true;
    if (waiting_for_input_) to_wake = input_;
    if (waiting_in_poll_) {
      const std::uint64_t one = 1;
      [[maybe_unused]] ssize_t written = ::write(wake_fd_, &one, sizeof one);
    }
  }
  posted_.notify_all();
  if (to_wake) to_wake->wake();
  return true;
}

void EventLoop::post_quit(int exit_code) {
  exit_code_ = exit_code;
  post(Message{0, msg::quit, static_cast<std::uintptr_t>(exit_code), 0});
}

bool EventLoop::take_posted_locked(Message& out) {
  if (queue_.empty()) return false;
  out = queue_.front();
  if (out.id == msg::quit && out.target == 0) return false;  // stays: the loop has ended
  queue_.pop_front();
  return true;
}

int EventLoop::ms_to_next_timer() const {
  if (timers_.empty()) return -1;
  std::uint32_t now = now_ms();
  std::int32_t least = std::numeric_limits<std::int32_t>::max();
  for (const Timer& t : timers_) least = std::min(least, ticks_until(t.due, now));
  return std::max<std::int32_t>(least, 0);
}

bool EventLoop::take_due_timer(Message& out) {
  if (timers_.empty()) return false;
  std::uint32_t now = now_ms();
  Timer* most_late = nullptr;
  for (Timer& t : timers_) {
    if (ticks_until(t.due, now) <= 0 &&
        (!most_late || ticks_until(t.due, now) < ticks_until(most_late->due, now)))
      most_late = &t;
  }
  if (!most_late) return false;
  // The next period counts from now: a late timer fires once, not once per missed period.
  most_late->due = now + most_late->period_ms;
  out = Message{most_late->target, msg::timer, most_late->id, 0};
  return true;
}

bool EventLoop::peek(Message& out) {
  {
    std::lock_guard lock(mutex_);
    if (take_posted_locked(out)) return true;
    if (quit_) return false;
  }
  if (input_ && input_->poll_input(out)) return true;
  return take_due_timer(out);
}

bool EventLoop::get(Message& out) {
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (take_posted_locked(out)) return true;
      if (quit_) return false;
    }
    // A look at the watches without waiting, so a loop kept busy by its timers still
    // serves them. Before the input: what they do may draw, and drawing may read input
    // events into the display's own queue, which its descriptor no longer shows.
    if (!watches_.empty()) wait_with_watches(0);
    if (input_ && input_->poll_input(out)) return true;
    if (take_due_timer(out)) return true;
    int timeout = ms_to_next_timer();
    if (!watches_.empty()) {
      wait_with_watches(timeout);
      continue;
    }
    if (input_) {
      {
        std::lock_guard lock(mutex_);
        if (!queue_.empty()) continue;
        waiting_for_input_ = true;
      }
      bool got = input_->wait_input(timeout, out);
      {
        std::lock_guard lock(mutex_);
        waiting_for_input_ = false;
      }
      if (got) return true;
    } else {
      wait_for_work(timeout);
    }
  }
}

namespace {
int earlier(int a, int b) {
  if (a < 0) return b;
  if (b < 0) return a;
  return std::min(a, b);
}
}  // namespace

void EventLoop::wait_with_watches(int timeout_ms) {
  if (wake_fd_ < 0) {
    wake_fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake_fd_ < 0) timeout_ms = earlier(timeout_ms, wait_slice_ms);  // posts then wait a slice at most
  }
  const bool blocking = timeout_ms != 0;
  std::vector<pollfd> fds;
  if (wake_fd_ >= 0) fds.push_back(pollfd{wake_fd_, POLLIN, 0});
  const int input_fd = input_ ? input_->wait_fd() : -1;
  if (input_fd >= 0)
    fds.push_back(pollfd{input_fd, POLLIN, 0});
  else if (input_)
    timeout_ms = earlier(timeout_ms, wait_slice_ms);
  // The list may change while a watch processes: work on a copy.
  const std::vector<FdWatch*> watches = watches_;
  std::vector<int> deadlines(watches.size(), -1);
  std::vector<int> slots(watches.size(), -1);
  for (std::size_t i = 0; i < watches.size(); ++i) {
    const WatchWait wait = watches[i]->prepare_wait();
    if (wait.fd >= 0) {
      slots[i] = static_cast<int>(fds.size());
      fds.push_back(pollfd{wait.fd, wait.events, 0});
    }
    deadlines[i] = wait.timeout_ms;
    timeout_ms = earlier(timeout_ms, wait.timeout_ms);
  }
  if (blocking) {
    std::lock_guard lock(mutex_);
    if (!queue_.empty()) return;
    waiting_in_poll_ = wake_fd_ >= 0;
  }
  const std::uint32_t start = now_ms();
  int ready;
  do {
    ready = ::poll(fds.data(), fds.size(), timeout_ms);
  } while (ready < 0 && errno == EINTR);
  if (blocking) {
    {
      std::lock_guard lock(mutex_);
      waiting_in_poll_ = false;
    }
    ++watch_wakeups_;
    if (wake_fd_ >= 0) {
      std::uint64_t count;
      [[maybe_unused]] ssize_t got = ::read(wake_fd_, &count, sizeof count);
    }
  }
  const std::int64_t waited = static_cast<std::int32_t>(now_ms() - start);
  for (std::size_t i = 0; i < watches.size(); ++i) {
    const bool ready_fd = slots[i] >= 0 && fds[static_cast<std::size_t>(slots[i])].revents != 0;
    const bool due = deadlines[i] >= 0 && deadlines[i] <= waited;
    if ((ready_fd || due) && std::find(watches_.begin(), watches_.end(), watches[i]) != watches_.end())
      watches[i]->process();
  }
}

void EventLoop::add_watch(FdWatch* watch) {
  if (watch && std::find(watches_.begin(), watches_.end(), watch) == watches_.end()) watches_.push_back(watch);
}

void EventLoop::remove_watch(FdWatch* watch) { std::erase(watches_, watch); }

void EventLoop::wait_for_work(int timeout_ms) {
  std::unique_lock lock(mutex_);
  auto has_work = [&] { return !queue_.empty(); };
  if (timeout_ms < 0)
    posted_.wait(lock, has_work);
  else
    posted_.wait_for(lock, std::chrono::milliseconds(timeout_ms), has_work);
}

bool EventLoop::take(TargetId target, std::uint32_t id, Message& out) {
  std::unique_lock lock(mutex_);
  for (;;) {
    auto it = std::find_if(queue_.begin(), queue_.end(),
                           [&](const Message& m) { return m.target == target && m.id == id; });
    if (it != queue_.end()) {
      out = *it;
      queue_.erase(it);
      return true;
    }
    posted_.wait(lock);
  }
}

void EventLoop::dispatch(const Message& message) {
  auto it = targets_.find(message.target);
  if (it != targets_.end() && it->second) it->second->handle_message(message);
}

void EventLoop::set_timer(TargetId target, std::uintptr_t timer_id, std::uint32_t period_ms) {
  std::uint32_t due = now_ms() + period_ms;
  for (Timer& t : timers_) {
    if (t.target == target && t.id == timer_id) {
      t.period_ms = period_ms;
      t.due = due;
      return;
    }
  }
  timers_.push_back(Timer{target, timer_id, period_ms, due});
}

void EventLoop::kill_timer(TargetId target, std::uintptr_t timer_id) {
  std::erase_if(timers_, [&](const Timer& t) { return t.target == target && t.id == timer_id; });
}

bool EventLoop::has_timer(TargetId target, std::uintptr_t timer_id) const {
  return std::any_of(timers_.begin(), timers_.end(),
                     [&](const Timer& t) { return t.target == target && t.id == timer_id; });
}

void EventLoop::set_input_source(InputSource* source) {
  std::lock_guard lock(mutex_);
  input_ = source;
}

}  // namespace platform
