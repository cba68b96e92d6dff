#pragma once
// The GUI thread's message queue: posted messages from any thread, repeating timers and
// (with a display) input events, dispatched to registered targets on the GUI thread.
//
// Threads: post() and wake-ups may come from any thread. Everything else belongs to the
// GUI thread, the one that created the loop.
//
// Order of delivery: posted messages first, in posting order; then input events of the
// display; timer messages last, at most one pending per timer, like the window timers
// the program was designed around (a late timer fires once, not once per missed period).
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/event_loop/message.h"

struct pollfd;

namespace platform {

class FdWaiter;

class MessageHandler {
 public:
  virtual ~MessageHandler() = default;
  virtual void handle_message(const Message& message) = 0;
};

// Something with a file descriptor that the GUI thread's wait includes (a bus
// connection, say). Called on the GUI thread only.
struct WatchWait {
  int fd = -1;            // -1: nothing to watch now
  short events = 0;       // poll events
  int timeout_ms = -1;    // from now; -1: no deadline
};
class FdWatch {
 public:
  virtual ~FdWatch() = default;
  // Before every wait: what to wait for. Recomputed each time, since work done since the
  // last wait (a send, say) may have changed it.
  virtual WatchWait prepare_wait() = 0;
  // After a wait that ended: the watch does whatever is ready, without blocking.
  virtual void process() = 0;
};

// Where input events come from while the loop waits: the display installs one. Without
// one, the loop sleeps on its own queue.
class InputSource {
 public:
  virtual ~InputSource() = default;
  // Waits at most timeout_ms (negative: no limit) for an input event and turns it into a
  // message. Returns false when the time ran out or the event was not one of ours, and
  // also when wake() was called from another thread.
  virtual bool wait_input(int timeout_ms, Message& out) = 0;
  // Takes an input event without waiting.
  virtual bool poll_input(Message& out) = 0;
  // Any thread: makes a wait_input in progress return.
  virtual void wake() = 0;
  // A descriptor that becomes readable when input may be waiting, so the loop can wait on
  // it together with its watches; -1 when the source has none (a Wayland display, say).
  // Then, while watches are registered, the loop waits in wait_input and a waiter thread
  // polls the watches' descriptors and calls wake() when one is ready.
  virtual int wait_fd() { return -1; }
};

class EventLoop {
 public:
  EventLoop();
  virtual ~EventLoop();
  EventLoop(const EventLoop&) = delete;
  EventLoop& operator=(const EventLoop&) = delete;

  // Monotonic milliseconds, wrapping like a 32-bit tick count.
  virtual std::uint32_t now_ms() const = 0;

  TargetId add_target(MessageHandler* handler);
  // Pending messages and timers of the target are dropped with it.
  void remove_target(TargetId target);

  // Any thread. Always queues and returns true. Messages posted after the quit are never
  // delivered by get or peek (the loop has ended), but take still finds them: a cancel
  // during shutdown needs its completion.
  bool post(const Message& message);
  void post_quit(int exit_code);
  int exit_code() const { return exit_code_; }

  // Waits for the next message. False when the quit message arrives (it stays queued, so
  // every later get returns false at once).
  bool get(Message& out);
  // Takes the next message if there is one, without waiting. Due timers count. False at
  // the quit, which stays queued as for get.
  bool peek(Message& out);
  // Waits for the next *posted* message with this target and id; every other message
  // stays queued in its order. A quit does not end the wait: the scheduler's cancel
  // relies on the completion it waits for, and that may be posted after the quit. Always
  // returns true.
  bool take(TargetId target, std::uint32_t id, Message& out);
  // Runs the target's handler; a message for a removed target is dropped.
  void dispatch(const Message& message);

  // A repeating timer: a msg::timer message with wparam = timer_id every period_ms until
  // killed. Setting an existing (target, id) pair restarts it with the new period.
  void set_timer(TargetId target, std::uintptr_t timer_id, std::uint32_t period_ms);
  void kill_timer(TargetId target, std::uintptr_t timer_id);
  bool has_timer(TargetId target, std::uintptr_t timer_id) const;

  void set_input_source(InputSource* source);

  // GUI thread. While a watch is registered, every wait of get() includes its descriptor
  // and deadline; when either is ready the watch's process() runs before get() looks for
  // messages again. The watch must be removed before it is destroyed.
  void add_watch(FdWatch* watch);
  void remove_watch(FdWatch* watch);
  // Times get() woke up from a wait that included watches (for idle measurements).
  std::uint64_t watch_wakeups() const { return watch_wakeups_; }
  // Waits at most max_wait_ms of real time for a watch to be ready (or a post), and runs
  // the watches that are ready. For tests on a virtual clock, whose get() does not wait
  // for real while a timer is due. True when a watch was ready or a post came.
  bool serve_watches(int max_wait_ms) { return poll_watches(max_wait_ms); }
  // Without a waiter thread (none could be made), an input source without a descriptor
  // is waited on this long at most before the watches are looked at again.
  static constexpr int wait_slice_ms = 200;

 protected:
  // Backends: block until woken (notify_waiter) or until timeout_ms passed (negative:
  // no limit). Called with the queue lock released.
  virtual void wait_for_work(int timeout_ms);
  // Milliseconds until the earliest timer is due (0 when one is due); -1 without timers.
  int ms_to_next_timer() const;
  // While watches are registered: waits at most timeout_ms (the time to the next timer)
  // for a post, an input event or a watch, and runs the watches that are ready. True with
  // an input event in `out`.
  virtual bool wait_with_watches(int timeout_ms, Message& out);
  // Polls the watches (and the input's descriptor, when it has one) for at most
  // timeout_ms and runs those that are ready. True when anything was ready.
  bool poll_watches(int timeout_ms);

  std::mutex mutex_;
  std::condition_variable posted_;
  InputSource* input_ = nullptr;

 private:
  struct Timer {
    TargetId target;
    std::uintptr_t id;
    std::uint32_t period_ms;
    std::uint32_t due;
  };
  bool take_posted_locked(Message& out);
  // What one wait asks of the watches: a copy of the list (a watch may change it while it
  // processes), each one's slot in the poll list (-1: no descriptor) and its deadline.
  struct WatchRound {
    std::vector<FdWatch*> watches;
    std::vector<int> slots;
    std::vector<int> deadlines;
  };
  // Asks every watch what to wait for: its descriptor joins `fds`, its deadline shortens
  // `timeout_ms`.
  WatchRound prepare_watches(std::vector<pollfd>& fds, int& timeout_ms);
  // wait_with_watches for an input source without a descriptor.
  bool wait_input_and_watches(int timeout_ms, Message& out);
  // Runs the watches whose descriptor showed events or whose deadline passed.
  bool run_ready_watches(const WatchRound& round, const std::vector<pollfd>& fds, std::int64_t waited);
  bool take_due_timer(Message& out);

  std::deque<Message> queue_;
  bool quit_ = false;
  int exit_code_ = 0;
  bool waiting_for_input_ = false;
  bool waiting_in_poll_ = false;
  int wake_fd_ = -1;  // an eventfd a post writes while get() polls
  std::vector<FdWatch*> watches_;
  std::uint64_t watch_wakeups_ = 0;
  std::unique_ptr<FdWaiter> waiter_;  // made the first time an input without descriptor needs it
  std::vector<Timer> timers_;
  std::unordered_map<TargetId, MessageHandler*> targets_;
  TargetId next_target_ = 1;
};

// The program's loop: the system's monotonic clock, sleeping until there is work; on its
// own queue until a display installs its input source, then in the display's wait.
std::unique_ptr<EventLoop> make_event_loop_monotonic();

}  // namespace platform
