#pragma once
// The active object behind liba::Timer (private to the foundation library).
#include <cstdint>

#include "foundation/active.h"
#include "foundation/timer.h"

namespace liba::detail {

class TimerImpl final : public CActive {
 public:
  explicit TimerImpl(Timer& owner) : owner_(owner) {}

  void RunL() override;
  void DoCancel() override;

  std::uint32_t due_tick() const { return due_tick_; }
  void set_due_tick(std::uint32_t tick) {
    due_tick_ = tick;
    notified_ = false;
  }
  // A due timer is notified once; it stays registered until its completion runs.
  bool notified() const { return notified_; }
  void notify_due() {
    notified_ = true;
    notify();
  }

 private:
  Timer& owner_;
  std::uint32_t due_tick_ = 0;
  bool notified_ = false;
};

}  // namespace liba::detail
