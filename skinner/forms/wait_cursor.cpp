/*
 * Swaps the current screen's cursor for the hourglass, and restores the saved cursor only if that
 * screen is still current.
 */
#include "skinner/forms/wait_cursor.h"

#include "skinner/forms/device_screen.h"

namespace skinner {

WaitCursor::WaitCursor() : screen_(DeviceScreen::current()) {
  if (!screen_) return;
  previous_ = screen_->cursor();
  screen_->set_cursor(Cursor::wait);
}

WaitCursor::~WaitCursor() {
  if (screen_ && DeviceScreen::current() == screen_) screen_->set_cursor(previous_);
}

}  // namespace skinner
