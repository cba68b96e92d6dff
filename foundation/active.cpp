/*
 * Implements active objects and their scheduler, reached through the Application's live scheduler.
 * set_active marks an object and lists it in actives_. notify posts a completion message carrying
 * the object's address to the scheduler's loop target. handle_message later passes that message to
 * process_actives, which unlists the object and runs RunL. cancel calls DoCancel, then takes
 * completion messages off the loop until the object's own appears, and runs the others before it
 * returns. The timers share one platform timer, which evaluate_timers re-arms for the nearest due
 * time.
 */
#include "foundation/active.h"

#include <algorithm>

#include "foundation/application.h"
#include "foundation/log.h"
#include "foundation/timer_impl.h"

namespace liba {
namespace {

void erase_all(std::vector<CActive*>& list, CActive* object) { std::erase(list, object); }

}  // namespace

CActive::~CActive() {
  // An object still listed as active would leave a dangling pointer in actives_ or in a posted
  // message, so this is fatal.
  if (active_.load()) fatal_error(u"CActive::~CActive()", u"Active object is already active");
}

void CActive::set_active() { CActiveScheduler::current(u"CActive::set_active()").set_active(*this); }

void CActive::cancel() {
  if (active_.load()) CActiveScheduler::current(u"CActive::cancel()").cancel(*this);
}

void CActive::notify() { CActiveScheduler::current(u"CActive::notify()").notify(*this); }

// Never returns null: without an Application or a live scheduler the call ends in fatal_error,
// naming place.
CActiveScheduler& CActiveScheduler::current(std::u16string_view place) {
  os::Application* app = os::Application::instance();
  CActiveScheduler* scheduler = app ? app->live_scheduler() : nullptr;
  if (!scheduler) fatal_error(place, u"There is no active scheduler");
  return *scheduler;
}

CActiveScheduler::CActiveScheduler(platform::EventLoop& loop) : loop_(loop), target_(loop.add_target(this)) {}

// The platform timer and the loop target are removed, so no late message reaches a destroyed
// handler.
CActiveScheduler::~CActiveScheduler() {
  if (!actives_.empty()) fatal_error(u"", u"Some active objects still live while scheduler is terminating");
  loop_.kill_timer(target_, platform_timer_id);
  loop_.remove_target(target_);
}

void CActiveScheduler::set_active(CActive& object) {
  if (object.active_.load()) fatal_error(u"CActiveScheduler::set_active", u"Object is already active");
  object.active_.store(true);
  actives_.push_back(&object);
}

void CActiveScheduler::notify(CActive& object) {
  if (!object.active_.load()) fatal_error(u"CActiveScheduler::notify()", u"Active object is not active");
  loop_.post(platform::Message{target_, completion_message, 0, reinterpret_cast<std::intptr_t>(&object)});
}

// The object is unmarked and unlisted before RunL, so RunL may call set_active again without a
// fatal error.
void CActiveScheduler::process_actives(CActive* object) {
  auto it = std::find(actives_.begin(), actives_.end(), object);
  if (it == actives_.end())
    fatal_error(u"CActiveScheduler::process_actives()", u"Active object is not in active list");
  if (!object->active_.load())
    fatal_error(u"CActiveScheduler::process_actives()", u"Active object is not marked active");
  object->active_.store(false);
  actives_.erase(it);
  object->RunL();
}

void CActiveScheduler::cancel(CActive& object) {
  object.DoCancel();
  // A completion parked here by an enclosing cancel is dropped without running RunL.
  if (auto it = std::find(pending_actives_.begin(), pending_actives_.end(), &object); it != pending_actives_.end()) {
    pending_actives_.erase(it);
    object.active_.store(false);
    erase_all(actives_, &object);
    return;
  }
  platform::Message message;
  // Completions of other objects met on the way are parked in order; the object's own completion
  // is consumed and its RunL never runs.
  while (loop_.take(target_, completion_message, message)) {
    auto* completed = reinterpret_cast<CActive*>(message.lparam);
    if (completed == &object) {
      object.active_.store(false);
      erase_all(actives_, &object);
      break;
    }
    if (!completed->active_.load())
      fatal_error(u"CActiveScheduler::cancel", u"Object to be added to pending_actives is not marked as active");
    pending_actives_.push_back(completed);
  }
  // Completions that arrived while we waited run now, in their order, before cancel
  // returns.
  while (!pending_actives_.empty()) {
    CActive* next = pending_actives_.front();
    pending_actives_.erase(pending_actives_.begin());
    process_actives(next);
  }
}

void CActiveScheduler::handle_message(const platform::Message& message) {
  // Other message ids, and timers with another id, are ignored.
  if (message.id == completion_message)
    process_actives(reinterpret_cast<CActive*>(message.lparam));
  else if (message.id == platform::msg::timer && message.wparam == platform_timer_id)
    evaluate_timers();
}

void CActiveScheduler::add_timer(detail::TimerImpl* timer) {
  timers_.push_back(timer);
  evaluate_timers();
}

void CActiveScheduler::remove_timer(detail::TimerImpl* timer) {
  std::erase(timers_, timer);
  // With no timer left there is nothing to evaluate: an idle program does not wake up.
  if (timers_.empty()) loop_.kill_timer(target_, platform_timer_id);
}

// Overdue timers are notified; the smallest positive wait arms the platform timer. With now 1000
// and dues 900 and 1500, the first is notified and the timer is set for 500 ms.
void CActiveScheduler::evaluate_timers() {
  constexpr std::int32_t no_timer_due = 10'000'000;
  loop_.kill_timer(target_, platform_timer_id);
  const std::uint32_t now = loop_.now_ms();
  std::int32_t minimum = no_timer_due;
  bool waiting = false;
  for (detail::TimerImpl* timer : timers_) {
    if (timer->notified()) continue;  // due already; its completion is on its way
    // The unsigned difference is read as signed, so it still works when the tick wraps: now
    // 0xFFFFFF00 and due 0x100 give 512.
    auto diff = static_cast<std::int32_t>(timer->due_tick() - now);
    if (diff > 0) {
      minimum = std::min(minimum, diff);
      waiting = true;
    } else {
      timer->notify_due();
    }
  }
  // A timer further away than the cap is looked at again when the cap runs out.
  if (waiting) loop_.set_timer(target_, platform_timer_id, static_cast<std::uint32_t>(minimum));
}

}  // namespace liba
