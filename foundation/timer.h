#pragma once
// A one-shot timer on the GUI thread, built on an active object.
#include <memory>

#include "foundation/nocopy.h"

namespace liba {

class Timer;

namespace detail {
class TimerImpl;
}

class Timer : Nocopy {
 public:
  class Listener {
   public:
    virtual ~Listener() = default;
    virtual void on_timer(Timer& timer) = 0;
  };

  explicit Timer(Listener* listener);
  ~Timer();

  // (Re)starts the timer: on_timer runs once, seconds from now. Zero or negative seconds
  // run it on the next turn of the event loop.
  void start(double seconds);
  void stop();
  bool is_active() const;

 private:
  friend class detail::TimerImpl;
  std::unique_ptr<detail::TimerImpl> impl_;
  Listener* listener_;
};

}  // namespace liba
