#pragma once
// The ids of the Pocket PC's menu bars: two fixed pools, one for menu bars with soft keys
// and one for toolbars. Each living menu bar holds one id; more menu bars than a pool
// holds at once is a fatal error.
//
// Threads: main thread only.
#include <cstdint>

namespace skinner {

class MenuBarIds {
 public:
  // How many menu bars of one kind may live at once.
  static constexpr int pool_size = 16;

  // An id from the pool of soft-key bars (toolbar false) or of toolbars; fatal when the
  // pool is empty.
  static std::int32_t take(bool toolbar);
  // Returns an id to its pool.
  static void give_back(std::int32_t id);
  // The ids left in a pool.
  static int available(bool toolbar);
};

}  // namespace skinner
