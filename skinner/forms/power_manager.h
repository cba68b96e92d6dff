#pragma once
// Switches the display off after a chosen time without user activity and on again at the
// next key or stylus press on the form, so playback can go on with the screen dark. The
// elapsed time is checked once a second by a form timer, which runs only while an
// interval is set. On a Smartphone the display is
// left to the system and the power manager does nothing.
//
// Threads: main thread only; the timer and the watched messages come through the form's
// modal loop.
#include <cstdint>
#include <memory>

#include "skinner/forms/control_subclass.h"

namespace skinner {

class Form;

// The base, and the variant used on a Smartphone: it never switches anything.
class PowerManagerImpl {
 public:
  explicit PowerManagerImpl(Form& form);
  virtual ~PowerManagerImpl();
  PowerManagerImpl(const PowerManagerImpl&) = delete;
  PowerManagerImpl& operator=(const PowerManagerImpl&) = delete;

  virtual void set_screen(bool on);
  virtual bool is_screen_on();

  // Seconds of inactivity before the display goes off; 0 (or less) means never, and then
  // no check runs at all.
  void set_interval(double seconds);
  double interval() const { return interval_; }
  // Lets the full interval run again from now.
  void touch();

 protected:
  double seconds_since_activity() const;
  // The interval changed: a variant that checks on a timer runs it only while there is one.
  virtual void on_interval_changed() {}

  Form& form_;
  std::int32_t timer_id_ = 0;
  double interval_ = 0;
  std::uint32_t stopwatch_ = 0;  // the event loop's milliseconds at the last activity
};

// Pocket PC: watches the form window for key and stylus presses and switches the display
// through the screen's DisplayPower.
class PowerManagerImplPocket final : public PowerManagerImpl, public ControlSubclass {
 public:
  explicit PowerManagerImplPocket(Form& form);
  ~PowerManagerImplPocket() override;

  void set_screen(bool on) override;
  bool is_screen_on() override;
  std::intptr_t on_message(const platform::Message& message, bool& pass_on) override;

 private:
  void on_interval_changed() override;
};

// The variant for the device: a Smartphone gets the base, a Pocket PC the watcher.
std::unique_ptr<PowerManagerImpl> make_power_manager(Form& form);

}  // namespace skinner
