/*
 * Runs a message loop that hands out work in a fixed order: posted messages, ready descriptor
 * watches, input from the display's source, then due timers. dispatch routes each message to the
 * handler registered for its target. The queue and the waiting flags sit under the mutex so post
 * can come from other threads, while timers, targets and watches are used without it. When nothing
 * is ready, the loop blocks in the input source's own wait, in poll over an eventfd plus watch
 * descriptors, or on the condition variable. post wakes whichever of these is in use. A target-0
 * quit message stays at the queue's head, so from then on get and peek return false.
 */
#include "platform/event_loop/event_loop.h"

#include "platform/event_loop/fd_waiter.h"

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
  // Example: due 5, now 4294967291: due - now wraps to 10, so the timer is 10 ms ahead though
  // numerically smaller; valid while distances stay under 2^31 ms.
  return static_cast<std::int32_t>(due - now);
}
}  // namespace

EventLoop::EventLoop() = default;
EventLoop::~EventLoop() {
  if (wake_fd_ >= 0) ::close(wake_fd_);
}

TargetId EventLoop::add_target(MessageHandler* handler) {
  TargetId id = next_target_++;
  // 0 is skipped after a wrap because target 0 marks loop-wide messages such as quit.
  if (next_target_ == 0) next_target_ = 1;
  targets_[id] = handler;
  return id;
}

void EventLoop::remove_target(TargetId target) {
  // Its timers and queued messages go with it, so nothing still pending for it is dispatched
  // later.
  targets_.erase(target);
  std::erase_if(timers_, [&](const Timer& t) { return t.target == target; });
  std::lock_guard lock(mutex_);
  std::erase_if(queue_, [&](const Message& m) { return m.target == target; });
}

// The eventfd is written only while the loop is inside poll, and the input source is woken after
// the lock is released; notify_all wakes wait_for_work and any take.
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
  // Queued behind earlier posts, so those are still handed out before the loop stops.
  post(Message{0, msg::quit, static_cast<std::uintptr_t>(exit_code), 0});
}

bool EventLoop::take_posted_locked(Message& out) {
  if (queue_.empty()) return false;
  out = queue_.front();
  if (out.id == msg::quit && out.target == 0) return false;  // stays: the loop has ended
  queue_.pop_front();
  return true;
}

// -1 without timers (wait without limit); else the ms until the earliest due, 0 when one is
// already overdue.
int EventLoop::ms_to_next_timer() const {
  if (timers_.empty()) return -1;
  std::uint32_t now = now_ms();
  std::int32_t least = std::numeric_limits<std::int32_t>::max();
  for (const Timer& t : timers_) least = std::min(least, ticks_until(t.due, now));
  return std::max<std::int32_t>(least, 0);
}

// One timer per call: the one furthest past due, so under load the oldest fires first.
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

// Same order as get but never blocks; false means nothing was ready or quit reached the head.
bool EventLoop::peek(Message& out) {
  {
    std::lock_guard lock(mutex_);
    if (take_posted_locked(out)) return true;
    if (quit_) return false;
  }
  // Whatever the watches have ready now is served too, without waiting.
  if (!watches_.empty() && poll_watches(0)) {
    std::lock_guard lock(mutex_);
    if (take_posted_locked(out)) return true;
  }
  if (input_ && input_->poll_input(out)) return true;
  return take_due_timer(out);
}

bool EventLoop::get(Message& out) {
  // Each turn re-checks posted messages first, so a post during any wait is seen on the next turn;
  // false only once quit is at the head.
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (take_posted_locked(out)) return true;
      if (quit_) return false;
    }
    // A look at the watches without waiting, so a loop kept busy by its timers still
    // serves them. Before the input: what they do may draw, and drawing may read input
    // events into the display's own queue, which its descriptor no longer shows.
    if (!watches_.empty()) poll_watches(0);
    if (input_ && input_->poll_input(out)) return true;
    if (take_due_timer(out)) return true;
    int timeout = ms_to_next_timer();
    // continue goes round again, since a watch that ran may have posted or drawn.
    if (!watches_.empty()) {
      if (wait_with_watches(timeout, out)) return true;
      continue;
    }
    if (input_) {
      {
        std::lock_guard lock(mutex_);
        // Checked under the lock that sets the flag: a later post sees the flag and wakes the
        // source, an earlier one is taken next turn.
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

bool EventLoop::wait_with_watches(int timeout_ms, Message& out) {
  // A source without a pollable descriptor does its own waiting, so the watches go to a side
  // waiter; otherwise its descriptor joins the poll and its input is read on the next turn.
  if (input_ && input_->wait_fd() < 0) return wait_input_and_watches(timeout_ms, out);
  poll_watches(timeout_ms);
  return false;
}

bool EventLoop::poll_watches(int timeout_ms) {
  if (wake_fd_ < 0) {
    wake_fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // Without an eventfd a post cannot interrupt poll, so blocking is capped at one slice.
    if (wake_fd_ < 0) timeout_ms = earlier(timeout_ms, wait_slice_ms);  // posts then wait a slice at most
  }
  const bool blocking = timeout_ms != 0;
  std::vector<pollfd> fds;
  if (wake_fd_ >= 0) fds.push_back(pollfd{wake_fd_, POLLIN, 0});
  const int input_fd = input_ ? input_->wait_fd() : -1;
  if (input_fd >= 0) fds.push_back(pollfd{input_fd, POLLIN, 0});
  const WatchRound round = prepare_watches(fds, timeout_ms);
  if (blocking) {
    std::lock_guard lock(mutex_);
    // A message already queued: report work instead of sleeping.
    if (!queue_.empty()) return true;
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
      // Draining the counter lets the next poll block again; the descriptor is nonblocking, so a
      // read with no post behind it does not hang.
      [[maybe_unused]] ssize_t got = ::read(wake_fd_, &count, sizeof count);
    }
  }
  // The int32 cast keeps the difference right across a tick wrap; watches whose own timeout has
  // elapsed run as due.
  const std::int64_t waited = static_cast<std::int32_t>(now_ms() - start);
  const bool ran = run_ready_watches(round, fds, waited);
  return ran || ready > 0;
}

// While the input source waits, the waiter watches the descriptors and wakes the source when one
// is ready. Returns false without waiting when a message is queued.
bool EventLoop::wait_input_and_watches(int timeout_ms, Message& out) {
  if (!waiter_) waiter_ = std::make_unique<FdWaiter>();
  std::vector<pollfd> fds;
  const WatchRound round = prepare_watches(fds, timeout_ms);
  // Without a waiter the watches are looked at once a slice: the fallback of old.
  if (!waiter_->usable()) timeout_ms = earlier(timeout_ms, wait_slice_ms);
  {
    std::lock_guard lock(mutex_);
    if (!queue_.empty()) return false;
    waiting_for_input_ = true;
  }
  InputSource* input = input_;
  if (waiter_->usable()) waiter_->begin(fds, [input] { input->wake(); });
  const std::uint32_t start = now_ms();
  const bool got = input->wait_input(timeout_ms, out);
  // The waiter lets go of the descriptors before any watch runs (and may close them).
  if (waiter_->usable()) fds = waiter_->end();
  {
    std::lock_guard lock(mutex_);
    waiting_for_input_ = false;
  }
  ++watch_wakeups_;
  // Without a waiter, a zero-timeout poll afterwards finds which watches became ready during the
  // slice.
  if (!waiter_->usable()) {
    for (pollfd& p : fds) p.revents = 0;
    ::poll(fds.data(), fds.size(), 0);
  }
  run_ready_watches(round, fds, static_cast<std::int32_t>(now_ms() - start));
  return got;
}

EventLoop::WatchRound EventLoop::prepare_watches(std::vector<pollfd>& fds, int& timeout_ms) {
  // Copies watches_ so the list may change while the round runs; slots give each watch's pollfd
  // index (-1 without a descriptor), deadlines its own timeout.
  WatchRound round{watches_, std::vector<int>(watches_.size(), -1), std::vector<int>(watches_.size(), -1)};
  for (std::size_t i = 0; i < round.watches.size(); ++i) {
    const WatchWait wait = round.watches[i]->prepare_wait();
    if (wait.fd >= 0) {
      round.slots[i] = static_cast<int>(fds.size());
      fds.push_back(pollfd{wait.fd, wait.events, 0});
    }
    round.deadlines[i] = wait.timeout_ms;
    timeout_ms = earlier(timeout_ms, wait.timeout_ms);
  }
  return round;
}

bool EventLoop::run_ready_watches(const WatchRound& round, const std::vector<pollfd>& fds, std::int64_t waited) {
  bool ran = false;
  for (std::size_t i = 0; i < round.watches.size(); ++i) {
    const int slot = round.slots[i];
    const bool ready_fd = slot >= 0 && fds[static_cast<std::size_t>(slot)].revents != 0;
    const bool due = round.deadlines[i] >= 0 && round.deadlines[i] <= waited;
    FdWatch* watch = round.watches[i];
    // A watch removed by an earlier process() in this round is not processed.
    if ((ready_fd || due) && std::find(watches_.begin(), watches_.end(), watch) != watches_.end()) {
      watch->process();
      ran = true;
    }
  }
  return ran;
}

void EventLoop::add_watch(FdWatch* watch) {
  // Null and repeated watches are ignored; watches run in the order added.
  if (watch && std::find(watches_.begin(), watches_.end(), watch) == watches_.end()) watches_.push_back(watch);
}

void EventLoop::remove_watch(FdWatch* watch) { std::erase(watches_, watch); }

// Used only with neither input source nor watches; a negative timeout waits until something is
// posted.
void EventLoop::wait_for_work(int timeout_ms) {
  std::unique_lock lock(mutex_);
  auto has_work = [&] { return !queue_.empty(); };
  if (timeout_ms < 0)
    posted_.wait(lock, has_work);
  else
    posted_.wait_for(lock, std::chrono::milliseconds(timeout_ms), has_work);
}

// Blocks without limit until a matching message is posted; other messages keep their order and the
// lock is released while waiting.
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
  // Unknown or removed targets and null handlers drop the message.
  if (it != targets_.end() && it->second) it->second->handle_message(message);
}

void EventLoop::set_timer(TargetId target, std::uintptr_t timer_id, std::uint32_t period_ms) {
  // Setting an existing timer again restarts its period from now instead of adding a second one.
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
  // Locked because post reads input_ under the same mutex to decide whom to wake.
  std::lock_guard lock(mutex_);
  input_ = source;
}

}  // namespace platform
