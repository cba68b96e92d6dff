/*
 * Keeps the would-be screen in memory and feeds injected input to the event loop. present copies
 * the clipped changed area into shown_; the input helpers push messages onto a mutex-guarded deque
 * and notify arrived_; poll_input and wait_input take them one at a time through take_locked,
 * which stamps the current target and lets apply update modifier, focus and blank state exactly as
 * each message is handed out. With a virtual clock, a wait with nothing queued advances that clock
 * instead of sleeping. Screenshots and pixels read shown_, but report black while blanked.
 */
#include "platform/display/headless/display_headless.h"

#include <algorithm>
#include <chrono>

#include "platform/display/png_writer.h"
#include "platform/display/utf8_prefix.h"

namespace platform {

// Negative sizes become 0, leaving an empty picture; shown_ starts opaque black, so a screenshot
// taken before the first present is black.
DisplayHeadless::DisplayHeadless(int width, int height, EventLoopHeadless* virtual_clock)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      clock_(virtual_clock),
      shown_(static_cast<std::size_t>(width_) * height_, 0xFF000000u) {}

// Presents still land in shown_ while blanked, so the picture is kept for after the blank;
// presents_ counts every call, including ones whose area is empty.
void DisplayHeadless::present(const std::uint32_t* pixels, int stride, ScreenRect changed) {
  // Clips the changed area to the screen: x = -5 with width 20 on a 100-pixel-wide screen copies
  // columns 0 to 14 of each row.
  const int left = std::max(changed.x, 0), top = std::max(changed.y, 0);
  const int right = std::min(changed.x + changed.width, width_), bottom = std::min(changed.y + changed.height, height_);
  for (int y = top; y < bottom; ++y)
    std::copy(pixels + static_cast<std::size_t>(y) * stride + left, pixels + static_cast<std::size_t>(y) * stride + right,
              shown_.begin() + static_cast<std::size_t>(y) * width_ + left);
  ++presents_;
}

void DisplayHeadless::message_box(std::string_view caption_utf8, std::string_view text_utf8) {
  // Only recorded, for tests to read through message_boxes(); nothing blocks.
  boxes_.push_back(Box{std::string(caption_utf8), std::string(text_utf8)});
}

std::string DisplayHeadless::clipboard_text(std::size_t max_bytes) const {
  // Cut to max_bytes without splitting a UTF-8 sequence, the same way the SDL display cuts the
  // system clipboard.
  return std::string(utf8_prefix(clipboard_, max_bytes));
}

bool DisplayHeadless::set_clipboard_text(std::string_view utf8) {
  // As a C string reaches the system's clipboard.
  clipboard_ = std::string(utf8.substr(0, utf8.find('\0')));
  // The in-memory clipboard never refuses.
  return true;
}

bool DisplayHeadless::modifier_down(int key_code) const {
  // Only the three modifier codes are answered; they index modifiers_ directly, so slot 0 stays
  // unused.
  return key_code >= key::shift && key_code <= key::alt && modifiers_[key_code];
}

void DisplayHeadless::set_blanked(bool blanked) {
  // Ended by code as by a press (and as the SDL display does): the target is asked to
  // present everything again.
  if (blanked_ && !blanked) {
    // Queued behind any input already injected, with target 0; take_locked stamps the real target
    // when it hands the message out.
    std::lock_guard lock(mutex_);
    input_.push_back(Message{0, msg::expose, 0, 0});
  }
  // Blanking while already blanked, or unblanking while not blanked, queues nothing.
  blanked_ = blanked;
}

void DisplayHeadless::inject(std::uint32_t id, std::uintptr_t wparam, std::intptr_t lparam) {
  {
    std::lock_guard lock(mutex_);
    input_.push_back(Message{0, id, wparam, lparam});
  }
  // The lock is released before notifying, so the woken waiter can take the mutex at once.
  arrived_.notify_all();
}

void DisplayHeadless::key_down(int key_code, char32_t character) {
  inject(msg::key_down, static_cast<std::uintptr_t>(key_code), static_cast<std::intptr_t>(character));
}
void DisplayHeadless::key_up(int key_code) { inject(msg::key_up, static_cast<std::uintptr_t>(key_code), 0); }
void DisplayHeadless::type(char32_t character) { inject(msg::character, character, 0); }
void DisplayHeadless::press(int x, int y) { inject(msg::pointer_down, 0, pack_point(x, y)); }
void DisplayHeadless::release(int x, int y) { inject(msg::pointer_up, 0, pack_point(x, y)); }
void DisplayHeadless::move(int x, int y) { inject(msg::pointer_move, 0, pack_point(x, y)); }
void DisplayHeadless::double_tap(int x, int y) { inject(msg::double_tap, 0, pack_point(x, y)); }
void DisplayHeadless::hold(int x, int y) { inject(msg::hold, 0, pack_point(x, y)); }
void DisplayHeadless::wheel(int x, int y, int steps) {
  // Negative steps pass through intptr_t, so wparam holds the two's-complement value and a reader
  // casting back gets the sign: -2 survives as -2.
  inject(msg::wheel, static_cast<std::uintptr_t>(static_cast<std::intptr_t>(steps)), pack_point(x, y));
}
void DisplayHeadless::set_focus(bool focus) { inject(msg::focus, focus ? 1 : 0, 0); }

std::size_t DisplayHeadless::pending_input() const {
  std::lock_guard lock(mutex_);
  return input_.size();
}

// The state a real display keeps from the events it hands out: modifier keys, focus and
// the end of a blank.
void DisplayHeadless::apply(const Message& message) {
  const int code = static_cast<int>(message.wparam);
  // Modifier and focus state follow the messages already taken, not merely injected, as a real
  // display's state follows the events it has delivered.
  if ((message.id == msg::key_down || message.id == msg::key_up) && code >= key::shift && code <= key::alt)
    modifiers_[code] = message.id == msg::key_down;
  if (message.id == msg::focus) focus_ = message.wparam != 0;
  // A press injected during a blank ends it only when the loop reads it; the expose goes to the
  // front, so it is the very next message after the press.
  if (blanked_ && (message.id == msg::key_down || message.id == msg::pointer_down)) {
    blanked_ = false;
    input_.push_front(Message{target_, msg::expose, 0, 0});
  }
}

bool DisplayHeadless::take_locked(Message& out) {
  if (input_.empty()) return false;
  out = input_.front();
  input_.pop_front();
  // The target is taken at hand-out time, so a set_input_target made after injecting still routes
  // queued input to the new target.
  out.target = target_;
  apply(out);
  return true;
}

bool DisplayHeadless::poll_input(Message& out) {
  std::lock_guard lock(mutex_);
  return take_locked(out);
}

bool DisplayHeadless::wait_input(int timeout_ms, Message& out) {
  std::unique_lock lock(mutex_);
  if (take_locked(out)) return true;
  // A wake() that arrived before this wait ends it once with no message and clears the flag.
  if (woken_) {
    woken_ = false;
    return false;
  }
  // A negative timeout means no timer is due, so even with a virtual clock it falls through to a
  // real wait for injection or wake().
  if (clock_ && timeout_ms >= 0) {
    // Nothing will be injected while the GUI thread is here: go straight to the timer.
    clock_->advance(static_cast<std::uint32_t>(timeout_ms));
    return false;
  }
  auto ready = [&] { return !input_.empty() || woken_; };
  if (timeout_ms < 0)
    arrived_.wait(lock, ready);
  else
    arrived_.wait_for(lock, std::chrono::milliseconds(timeout_ms), ready);
  // The flag is cleared even when input ended the wait; after a timed-out real wait take_locked
  // finds nothing and returns false.
  woken_ = false;
  return take_locked(out);
}

void DisplayHeadless::wake() {
  {
    std::lock_guard lock(mutex_);
    woken_ = true;
  }
  arrived_.notify_all();
}

std::vector<std::uint32_t> DisplayHeadless::screenshot() const {
  // shown_ still holds everything presented during the blank; only the answer is black.
  if (blanked_) return std::vector<std::uint32_t>(shown_.size(), 0xFF000000u);
  return shown_;
}

std::uint32_t DisplayHeadless::pixel(int x, int y) const {
  if (blanked_) return 0xFF000000u;
  // x must lie in 0..width-1 and y in 0..height-1.
  return shown_[static_cast<std::size_t>(y) * width_ + x];
}

bool DisplayHeadless::save_png(const std::string& path) const {
  const std::vector<std::uint32_t> pixels = screenshot();
  // shown_ is packed, so the stride is the width; a 0-sized display yields false, because
  // encode_png rejects it.
  return write_png_file(path, pixels.data(), width_, height_, width_);
}

}  // namespace platform
