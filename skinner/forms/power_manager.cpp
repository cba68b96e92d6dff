/*
 * The base power manager measures inactivity on the event loop's millisecond clock and ignores
 * display requests. The Pocket PC variant watches the form window as a ControlSubclass: each key
 * or pointer press turns the display on and restarts the clock. On its own once-a-second form
 * timer it turns the display off when the form is in the foreground, the display is on, an
 * interval is set and the inactivity exceeds it. set_interval() starts and stops that timer
 * through on_interval_changed().
 */
#include "skinner/forms/power_manager.h"

#include "foundation/log.h"
#include "platform/display/display.h"
#include "skinner/forms/device_screen.h"
#include "skinner/forms/form.h"

namespace skinner {

// Inactivity is counted from construction.
PowerManagerImpl::PowerManagerImpl(Form& form) : form_(form) { touch(); }

PowerManagerImpl::~PowerManagerImpl() = default;

void PowerManagerImpl::set_screen(bool) {}

bool PowerManagerImpl::is_screen_on() { return true; }

void PowerManagerImpl::touch() { stopwatch_ = form_.impl().screen().loop().now_ms(); }

void PowerManagerImpl::set_interval(double seconds) {
  interval_ = seconds;
  on_interval_changed();
}

double PowerManagerImpl::seconds_since_activity() const {
  // The difference is kept modulo 2^32, so it stays right when the count wraps: a stopwatch of
  // 4294967000 and a wrapped now of 296 give 592 ms, which is 0.592 s.
  return static_cast<std::uint32_t>(form_.impl().screen().loop().now_ms() - stopwatch_) / 1000.0;
}

PowerManagerImplPocket::PowerManagerImplPocket(Form& form) : PowerManagerImpl(form) {
  // The form window's messages now reach on_message().
  attach(form.impl().window());
  touch();
}

void PowerManagerImplPocket::on_interval_changed() {
  const bool wanted = interval_ > 0;
  // A timer is started only when none is running, so repeated positive intervals keep a single
  // one-second timer.
  if (wanted && timer_id_ == 0) {
    timer_id_ = form_.impl().start_timer(1.0);
  } else if (!wanted && timer_id_ != 0) {
    form_.impl().stop_timer(timer_id_);
    timer_id_ = 0;
  }
}

PowerManagerImplPocket::~PowerManagerImplPocket() {
  form_.impl().stop_timer(timer_id_);
  // Leaves the form window's watcher chain before the object goes.
  detach();
}

void PowerManagerImplPocket::set_screen(bool on) {
  platform::DisplayPower& power = form_.impl().screen().power();
  // Without display power support nothing switches, and is_screen_on() reports on, so the timer
  // never turns the display off.
  if (!power.supported()) return;
  power.set_power(on);
  // Turning the display on restarts the interval, so the next tick does not darken it again.
  if (on) touch();
}

bool PowerManagerImplPocket::is_screen_on() {
  platform::DisplayPower& power = form_.impl().screen().power();
  return !power.supported() || power.is_on();
}

// Never marks a message handled: the press that wakes the display still reaches the form.
std::intptr_t PowerManagerImplPocket::on_message(const platform::Message& message, bool&) {
  if (message.id == platform::msg::key_down || message.id == platform::msg::pointer_down) {
    liba::log() << u"PowerManagerImpl interesting message\n";
    set_screen(true);
    touch();
  } else if (message.id == platform::msg::timer && message.wparam == static_cast<std::uintptr_t>(timer_id_) &&
             timer_id_ != 0) {
    // The display is switched off only while this form's window is in the foreground.
    if (form_.impl().screen().is_foreground(form_.impl().window()) && is_screen_on() && interval_ > 0 &&
        seconds_since_activity() > interval_) {
      liba::log() << u"PowerManagerImpl time.elapsed() > interval\n";
      set_screen(false);
    }
  }
  return 0;
}

std::unique_ptr<PowerManagerImpl> make_power_manager(Form& form) {
  if (FormImpl::is_smartphone(form.impl().screen())) return std::make_unique<PowerManagerImpl>(form);
  return std::make_unique<PowerManagerImplPocket>(form);
}

}  // namespace skinner
