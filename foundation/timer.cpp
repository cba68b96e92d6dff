#include "foundation/timer.h"

#include <cmath>

#include "foundation/timer_impl.h"

namespace liba {
namespace detail {

void TimerImpl::RunL() {
  CActiveScheduler::current(u"Timer::RunL()").remove_timer(this);
  if (owner_.listener_) owner_.listener_->on_timer(owner_);
}

void TimerImpl::DoCancel() {
  CActiveScheduler::current(u"Timer::DoCancel()").remove_timer(this);
  // cancel waits for one completion of this timer. A timer found due has been notified
  // already and its completion is on its way; a second one would outlive the cancel and
  // later run the restarted timer early (or find it idle).
  if (!notified()) notify_due();
}

}  // namespace detail

Timer::Timer(Listener* listener) : impl_(std::make_unique<detail::TimerImpl>(*this)), listener_(listener) {}

Timer::~Timer() { stop(); }

void Timer::start(double seconds) {
  CActiveScheduler& scheduler = CActiveScheduler::current(u"Timer::start()");
  if (impl_->is_active()) impl_->cancel();
  // Milliseconds truncated toward zero; absurd values are held to the tick range.
  double ms = std::trunc(seconds * 1000.0);
  if (!(ms > -2e9)) ms = -2e9;  // also catches NaN
  if (ms > 2e9) ms = 2e9;
  impl_->set_due_tick(scheduler.loop().now_ms() + static_cast<std::uint32_t>(static_cast<std::int32_t>(ms)));
  impl_->set_active();
  scheduler.add_timer(impl_.get());
}

void Timer::stop() {
  if (impl_ && impl_->is_active()) impl_->cancel();
}

bool Timer::is_active() const { return impl_->is_active(); }

}  // namespace liba
