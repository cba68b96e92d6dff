#pragma once
// A scope around a long command: the hourglass shows while it lives, and the cursor shown
// before comes back when it ends.
//
// Threads: main thread only.
#include "skinner/graphics/cursor.h"

namespace skinner {

class DeviceScreen;

class WaitCursor {
 public:
  WaitCursor();
  ~WaitCursor();
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  DeviceScreen* screen_;
  Cursor previous_ = Cursor::none;
};

}  // namespace skinner
