#pragma once
// Active objects: asynchronous requests completed on the GUI thread.
//
// An object is marked active when it issues a request (set_active); whoever completes the
// request calls notify(), from any thread; the scheduler then runs the object's RunL on
// the GUI thread, in the order the completions were posted, interleaved with the other
// messages of the GUI thread's event loop. Misuse is fatal.
#include <atomic>
#include <string_view>
#include <vector>

#include "platform/event_loop/event_loop.h"

namespace liba {

class CActive {
 public:
  CActive() = default;
  // Fatal when the object is still active.
  virtual ~CActive();
  CActive(const CActive&) = delete;
  CActive& operator=(const CActive&) = delete;

  // Called on the GUI thread when the completed request is processed. The object is
  // already idle, so RunL may issue its next request.
  virtual void RunL() = 0;
  // Must stop the outstanding request and notify this object, at once or from another
  // thread: cancel waits for that completion.
  virtual void DoCancel() = 0;

  void set_active();
  // Does nothing unless active.
  void cancel();
  // Any thread.
  void notify();
  bool is_active() const { return active_.load(); }

 private:
  friend class CActiveScheduler;
  std::atomic<bool> active_{false};
};

namespace detail {
class TimerImpl;
}

class CActiveScheduler final : platform::MessageHandler {
 public:
  // The completion message and the scheduler's one platform timer.
  static constexpr std::uint32_t completion_message = platform::msg::user + 5;
  static constexpr std::uintptr_t platform_timer_id = 1;

  explicit CActiveScheduler(platform::EventLoop& loop);
  // Fatal when an object is still active.
  ~CActiveScheduler() override;

  // The Application's scheduler. Any thread; fatal (reported as happening at `place`)
  // when there is no Application, or its scheduler has already gone.
  static CActiveScheduler& current(std::u16string_view place);

  void set_active(CActive& object);
  void notify(CActive& object);
  void process_actives(CActive* object);
  void cancel(CActive& object);

  // The timers' part: a started timer is registered, then the timers are evaluated.
  void add_timer(detail::TimerImpl* timer);
  void remove_timer(detail::TimerImpl* timer);
  void evaluate_timers();

  platform::EventLoop& loop() { return loop_; }

 private:
  void handle_message(const platform::Message& message) override;

  platform::EventLoop& loop_;
  platform::TargetId target_;
  std::vector<CActive*> actives_;
  std::vector<CActive*> pending_actives_;
  std::vector<detail::TimerImpl*> timers_;
};

}  // namespace liba
