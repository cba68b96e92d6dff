/*
 * Keeps a form window's rectangle, flags, title, OK button and bottom bar, and tells the
 * DeviceScreen whenever one of them really changes so it can compose the screen again. Messages
 * from the event loop arrive in handle_message() and go through send() to the attached
 * ControlSubclass watchers, the newest first. Invalidated rectangles gather into one update
 * rectangle, which paint() turns into a single msg::paint and a screen rectangle. The constructor
 * joins the event loop before the screen, and the destructor leaves them in the reverse order.
 */
#include "skinner/forms/form_window.h"

#include <algorithm>

#include "platform/display/display.h"
#include "skinner/forms/control_subclass.h"
#include "skinner/forms/device_screen.h"

namespace skinner {

// Empty inputs are skipped so that a cleared rectangle {0,0,0,0} does not drag the union to the
// origin: unite({0,0,0,0}, {10,10,20,20}) gives {10,10,20,20}, not {0,0,20,20}.
PixelRect unite(const PixelRect& a, const PixelRect& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

FormWindow::FormWindow(DeviceScreen& screen, FormWindow* owner, std::u16string_view title, bool popup)
    : screen_(&screen), owner_(owner), popup_(popup), title_(title) {
  // The target is taken first, so send() and post() already have a target when the screen first
  // sees the window.
  target_ = screen.loop().add_target(this);
  const WorkArea area = screen.work_area();
  position_ = area.origin;
  size_ = area.size;
  screen.add_window(*this);
  // The whole client area is marked so the first paint covers every pixel; invalidate() clips to
  // size_, so this must come after size_ is set.
  invalidate(PixelRect{0, 0, size_.x, size_.y});
}

FormWindow::~FormWindow() {
  // The window's destruction: every watcher lets go first.
  while (!watchers_.empty()) detach(*watchers_.back());
  // Leaves the screen before the loop target goes, the reverse of the constructor's order.
  screen_->remove_window(*this);
  screen_->loop().remove_target(target_);
}

// Every watcher runs even after one clears pass_on. The result is the value from the last one to
// run that cleared it, which is the earliest attached of those, and 0 when none did.
std::intptr_t FormWindow::send(std::uint32_t id, std::uintptr_t wparam, std::intptr_t lparam) {
  const platform::Message message{target_, id, wparam, lparam};
  std::intptr_t result = 0;
  // A watcher may detach itself or others while it runs: walk a copy, skipping the gone.
  const std::vector<ControlSubclass*> snapshot = watchers_;
  for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
    // A watcher removed during the walk is skipped. One attached during the walk is not in the
    // snapshot, so it misses this message.
    if (std::find(watchers_.begin(), watchers_.end(), *it) == watchers_.end()) continue;
    bool pass_on = true;
    const std::intptr_t value = (*it)->on_message(message, pass_on);
    if (!pass_on) result = value;
  }
  return result;
}

void FormWindow::post(std::uint32_t id, std::uintptr_t wparam, std::intptr_t lparam) {
  screen_->loop().post(platform::Message{target_, id, wparam, lparam});
}

// Posted messages reach the watchers just as sent ones do; the return value is dropped.
void FormWindow::handle_message(const platform::Message& message) { send(message.id, message.wparam, message.lparam); }

void FormWindow::attach(ControlSubclass& watcher) {
  // Attaching again to the same window changes nothing, so the watcher keeps its place in the
  // order.
  if (watcher.window_ == this) return;
  watcher.detach();
  // New watchers go to the back, so send() offers them messages first.
  watchers_.push_back(&watcher);
  watcher.window_ = this;
}

void FormWindow::detach(ControlSubclass& watcher) {
  std::erase(watchers_, &watcher);
  // The link is cleared only when it points here, so a watcher already attached elsewhere keeps
  // its link.
  if (watcher.window_ == this) watcher.window_ = nullptr;
}

PixelRect FormWindow::rect() const {
  return PixelRect::from_position_size(position_.x, position_.y, size_.x, size_.y);
}

void FormWindow::move(Point position, Point size) {
  size.x = std::max(size.x, 0);
  size.y = std::max(size.y, 0);
  const PixelRect old = rect();
  // The first move announces the size even when it is the default one, so the form
  // lays its controls out for the window it really has.
  const bool resized = size != size_ || !sized_;
  sized_ = true;
  position_ = position;
  size_ = size;
  // Sent before the screen is told and before the repaint, so the controls are laid out for the
  // new size by the time anything is composed.
  if (resized) send(platform::msg::size, 0, platform::pack_point(size.x, size.y));
  // The old rectangle lets the screen compose again the area the window left.
  screen_->window_moved(*this, old);
  invalidate(PixelRect{0, 0, size_.x, size_.y});
}

void FormWindow::show(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  // Hiding keeps any pending update, and showing marks the whole window anyway, since paint() does
  // nothing while the window is hidden.
  if (visible) invalidate(PixelRect{0, 0, size_.x, size_.y});
  screen_->window_changed(*this, visible);
}

void FormWindow::enable(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  screen_->window_changed(*this, false);
}

void FormWindow::set_title(std::u16string_view title) {
  // An equal value returns early, so the shell bars are not redrawn for nothing; the same holds
  // for the OK button and the menu bar.
  if (title == title_) return;
  title_ = std::u16string(title);
  screen_->shell_changed(*this);
}

void FormWindow::set_ok_button(bool shown) {
  if (shown == ok_button_) return;
  ok_button_ = shown;
  screen_->shell_changed(*this);
}

void FormWindow::set_menu_bar(const MenuBar& bar) {
  if (bar == menu_bar_) return;
  menu_bar_ = bar;
  screen_->shell_changed(*this);
}

void FormWindow::invalidate(const PixelRect& area) {
  // For example, {-5,-5,10,10} on a 100x50 window clips to {0,0,10,10}. A rectangle wholly outside
  // the window requests no paint.
  const PixelRect clipped = area.intersect(PixelRect{0, 0, size_.x, size_.y});
  if (clipped.empty()) return;
  update_ = unite(update_, clipped);
  screen_->request_paint();
}

PixelRect FormWindow::paint() {
  if (update_.empty() || !visible_) return {};
  const PixelRect area = update_;
  // Cleared before the send, so anything invalidated while msg::paint is handled is kept for the
  // next paint.
  update_ = {};
  send(platform::msg::paint);
  // Converted to screen coordinates: an update of {0,0,10,10} at position (0,26) gives
  // {0,26,10,36}.
  return PixelRect{area.left + position_.x, area.top + position_.y, area.right + position_.x,
                   area.bottom + position_.y};
}

}  // namespace skinner
