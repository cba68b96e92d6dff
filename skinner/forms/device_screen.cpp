/*
 * Builds the program's display picture from a desktop fill, the form windows' surfaces, the device
 * shell's bars and an optional overlay, and routes display input to them. windows_ is ordered
 * bottom to top, and compose repaints one rectangle through all these layers in that order before
 * presenting it. update_activation makes the topmost visible, enabled window active and sends
 * activate messages. Paints are batched: request_paint posts one paint message, and update
 * composes the union of what the windows repainted. Input goes to the overlay first, then to the
 * shell bars, then to the capturing window or the window under the stylus.
 */
#include "skinner/forms/device_screen.h"

#include <algorithm>

#include "foundation/log.h"
#include "foundation/paths.h"
#include "foundation/registry.h"
#include "foundation/text.h"
#include "foundation/whole_file.h"
#include "skinner/graphics/png_decoder.h"
#include "skinner/forms/form_window.h"
#include "skinner/forms/screen_overlay.h"

namespace skinner {
namespace {

// The most recently constructed screen; only its own destructor clears it.
DeviceScreen* current_screen = nullptr;

// Fills every pixel no window covers.
constexpr std::uint32_t desktop_colour = 0xFF000000u;

// The stylus presses that may raise a window or reach an open popup.
bool is_press(std::uint32_t id) {
  return id == platform::msg::pointer_down || id == platform::msg::double_tap || id == platform::msg::hold;
}

// Cursor::none shows the arrow. The return after the switch covers values outside the enum.
platform::SystemCursor system_cursor(Cursor cursor) {
  switch (cursor) {
    case Cursor::none:
    case Cursor::arrow: return platform::SystemCursor::arrow;
    case Cursor::hand: return platform::SystemCursor::hand;
    case Cursor::ibeam: return platform::SystemCursor::ibeam;
    case Cursor::size_nesw: return platform::SystemCursor::size_nesw;
    case Cursor::size_ns: return platform::SystemCursor::size_ns;
    case Cursor::size_nwse: return platform::SystemCursor::size_nwse;
    case Cursor::size_we: return platform::SystemCursor::size_we;
    case Cursor::wait: return platform::SystemCursor::wait;
    case Cursor::size_all: return platform::SystemCursor::size_all;
    case Cursor::no: return platform::SystemCursor::no;
    case Cursor::help: return platform::SystemCursor::help;
    case Cursor::app_starting: return platform::SystemCursor::app_starting;
  }
  return platform::SystemCursor::arrow;
}

// The program's icon, rendered beside the executable by the build. A missing or broken
// file leaves the window without one.
void set_program_icon(platform::Display& display) {
  // A file over the size cap, a failed read or a decode with no pixels leaves the icon unset.
  static constexpr liba::FileCap icon_cap{1 << 20, u"program icon"};
  constexpr int largest_side = 512;
  std::vector<std::uint8_t> bytes;
  if (liba::read_whole_file(os::expand_macros(u"%app_path%/tunewell.png"), icon_cap, bytes) != liba::WholeRead::ok)
    return;
  const Bitmap icon = PngDecoder::decode(bytes, nullptr, std::int64_t{largest_side} * largest_side);
  if (icon.width() > 0 && icon.height() > 0) display.set_icon(icon.pixels().data(), icon.width(), icon.height());
}

}  // namespace

// The display's size fixes the shell layout and the buffer, which starts as desktop colour.
// Without a supplied power object, one is made from the display. OS_Version is kept only when it
// lies in 1..999. The screen then registers as a loop target, takes the display's input, becomes
// current and composes the whole buffer.
DeviceScreen::DeviceScreen(platform::EventLoop& loop, std::unique_ptr<platform::Display> display, DeviceKind device,
                           std::unique_ptr<platform::DisplayPower> power)
    : loop_(&loop),
      display_(std::move(display)),
      power_(std::move(power)),
      device_(device),
      size_(display_->width(), display_->height()),
      shell_(device, size_),
      pixels_(size_.x, size_.y, desktop_colour) {
  if (!power_) power_ = platform::make_display_power_window(*display_);
  std::uint32_t version = 0;
  if (os::read_registry_dword(os::program_registry_key, u"OS_Version", version) && version > 0 && version < 1000)
    os_version_ = static_cast<int>(version);
  target_ = loop.add_target(this);
  display_->set_input_target(target_);
  loop.set_input_source(display_.get());
  current_screen = this;
  compose(pixels_.bounds());
}

// current_screen is cleared only if it still points here, so a newer screen stays current.
DeviceScreen::~DeviceScreen() {
  if (current_screen == this) current_screen = nullptr;
  loop_->set_input_source(nullptr);
  loop_->remove_target(target_);
}

DeviceScreen* DeviceScreen::current() { return current_screen; }

// A missing Fullscreen value leaves 0, a window. A display that fails to open returns null.
std::unique_ptr<DeviceScreen> DeviceScreen::open_program_screen(platform::EventLoop& loop, std::string* error) {
  std::uint32_t fullscreen = 0;
  os::read_registry_dword(os::program_registry_key, u"Fullscreen", fullscreen);
  const Point size = current_screen_size();
  std::unique_ptr<platform::Display> display = platform::make_display_sdl(size.x, size.y, fullscreen != 0, "Tunewell", error);
  if (!display) return nullptr;
  set_program_icon(*display);
  std::unique_ptr<platform::DisplayPower> power = platform::make_display_power(*display);
  return std::make_unique<DeviceScreen>(loop, std::move(display), current_device_kind(), std::move(power));
}

// Both are needed: the window may be active while the host display lacks the focus.
bool DeviceScreen::is_foreground(const FormWindow& window) const {
  return active_ == &window && display_->has_focus();
}

// The newcomer goes on top, so if visible and enabled it becomes active.
void DeviceScreen::add_window(FormWindow& window) {
  windows_.push_back(&window);
  compose(window.rect());
  update_activation();
}

// Capture and activation are dropped before update_activation so neither refers to the removed
// window; the next eligible window then becomes active.
void DeviceScreen::remove_window(FormWindow& window) {
  std::erase(windows_, &window);
  if (capture_ == &window) {
    capture_ = nullptr;
    display_->capture_pointer(false);
  }
  if (active_ == &window) active_ = nullptr;
  compose(window.rect());
  update_activation();
}

// Both rectangles are composed: the old one uncovers what lay below and the new one shows the
// window.
void DeviceScreen::window_moved(FormWindow& window, const PixelRect& old_rect) {
  if (window.is_visible()) compose(unite(old_rect, window.rect()));
}

void DeviceScreen::window_changed(FormWindow& window, bool raise_it) {
  PixelRect area = window.rect();
  if (raise_it) area = unite(area, raise(window));
  compose(area);
  update_activation();
}

// Only the active window's title reaches the host title bar and the shell; other windows' changes
// wait until they become active.
void DeviceScreen::shell_changed(FormWindow& window) {
  if (&window != active_) return;
  display_->set_title(liba::utf16_to_utf8(window.title()));
  compose(shell_.top_bar());
  compose(shell_.bottom_bar());
}

// Example: with windows A, B, C bottom to top and C owned by A, raise(A) gives B, A, C. Each pass
// moves one window whose owner is already lifted and restarts, because erasing ends the loop's
// iterator; owned windows at any depth follow.
PixelRect DeviceScreen::raise(FormWindow& window) {
  // The window goes on top, then every window it owns (directly or not) goes above it,
  // keeping their order.
  const std::vector<FormWindow*> before = windows_;
  std::vector<FormWindow*> lifted{&window};
  std::erase(windows_, &window);
  for (bool found = true; found;) {
    found = false;
    for (FormWindow* w : windows_) {
      if (w->owner() && std::find(lifted.begin(), lifted.end(), w->owner()) != lifted.end()) {
        lifted.push_back(w);
        std::erase(windows_, w);
        found = true;
        break;
      }
    }
  }
  windows_.insert(windows_.end(), lifted.begin(), lifted.end());
  // Only the lifted windows come over others, so only where they show can pixels change.
  PixelRect area;
  // If the order did not change, the result is an empty rectangle and nothing is composed.
  if (windows_ == before) return area;
  for (FormWindow* w : lifted)
    if (w->is_visible()) area = unite(area, w->rect());
  return area;
}

void DeviceScreen::bring_to_front(FormWindow& window) {
  compose(raise(window));
  update_activation();
}

void DeviceScreen::update_activation() {
  // Activation messages may change visibility and order again: settle, then repeat.
  if (activating_) {
    activation_again_ = true;
    return;
  }
  activating_ = true;
  // The loop runs again while a nested call, made from an activate handler, has asked for another
  // round.
  do {
    activation_again_ = false;
    FormWindow* top = nullptr;
    for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) {
      if ((*it)->is_visible() && (*it)->is_enabled()) {
        top = *it;
        break;
      }
    }
    // continue jumps to the loop test, so an unchanged top ends the loop unless a nested call
    // asked again.
    if (top == active_) continue;
    FormWindow* old = active_;
    active_ = top;
    // The old window hears first. If its handler changed active_ (removing a window clears it),
    // the new top is not activated here and the requested round retries.
    if (old) old->send(platform::msg::activate, 0);
    if (top && active_ == top) {
      top->send(platform::msg::activate, 1);
      shell_changed(*top);
    } else if (!top) {
      compose(shell_.top_bar());
      compose(shell_.bottom_bar());
    }
  } while (activation_again_);
  activating_ = false;
}

// The window losing capture is told which target took it, or 0 for none. The host pointer capture
// follows whether any window holds it.
void DeviceScreen::set_capture(FormWindow* window) {
  if (window == capture_) return;
  FormWindow* old = capture_;
  capture_ = window;
  display_->capture_pointer(window != nullptr);
  if (old) old->send(platform::msg::capture_changed, 0, window ? static_cast<std::intptr_t>(window->target()) : 0);
}

void DeviceScreen::set_cursor(Cursor cursor) {
  cursor_ = cursor;
  display_->set_cursor(system_cursor(cursor));
}

// Requests coalesce into one posted paint message until update clears the flag.
void DeviceScreen::request_paint() {
  if (paint_posted_) return;
  paint_posted_ = true;
  loop_->post(platform::Message{target_, platform::msg::paint, 0, 0});
}

// The flag is cleared first, so a paint that asks for another posts a fresh message.
void DeviceScreen::update() {
  paint_posted_ = false;
  // A blanked display shows nothing: the windows keep what they have to paint until the
  // blank ends (msg::expose), so a player playing on with the screen dark does not draw.
  if (display_->is_blanked()) return;
  PixelRect changed;
  // A copy: a paint may make or destroy windows.
  const std::vector<FormWindow*> snapshot = windows_;
  // Windows destroyed by an earlier window's paint are skipped. Each paint returns the rectangle
  // it changed.
  for (FormWindow* w : snapshot)
    if (std::find(windows_.begin(), windows_.end(), w) != windows_.end()) changed = unite(changed, w->paint());
  compose(changed);
}

void DeviceScreen::present_all() {
  display_->present(pixels_.pixels().data(), pixels_.width(), platform::ScreenRect{0, 0, size_.x, size_.y});
}

void DeviceScreen::compose(const PixelRect& wanted) {
  const PixelRect area = wanted.intersect(pixels_.bounds());
  if (area.empty()) return;
  pixels_.fill(area, desktop_colour);
  for (FormWindow* w : windows_) {
    if (!w->is_visible() || !w->surface()) continue;
    const Bitmap& surface = *w->surface();
    const Point at = w->position();
    // The copy is clipped to the window's rectangle and its surface size, so where a surface falls
    // short, the lower layers stay visible.
    const PixelRect shown =
        area.intersect(w->rect()).intersect(PixelRect{at.x, at.y, at.x + surface.width(), at.y + surface.height()});
    for (int y = shown.top; y < shown.bottom; ++y) {
      // Surface coordinates are buffer coordinates less the window position: a window at (10, 20)
      // shows buffer pixel (15, 25) from its surface pixel (5, 5).
      const std::uint32_t* from = surface.row(y - at.y) + (shown.left - at.x);
      std::copy(from, from + shown.width(), pixels_.row(y) + shown.left);
    }
  }
  // The shell is drawn from the active window's caption, OK button and menu bar, plus any pressed
  // bar button; with no active window these stay default.
  DeviceShell::State state;
  if (active_) {
    state.caption = active_->title();
    state.ok_button = active_->ok_button();
    state.bar = active_->menu_bar();
  }
  state.button_pressed = shell_button_pressed_;
  state.bar_pressed = shell_soft_key_pressed_;
  shell_.draw(pixels_, area, state);
  if (overlay_) {
    const PixelRect over = area.intersect(overlay_->bounds());
    if (!over.empty()) overlay_->draw(pixels_, over);
  }
  display_->present(pixels_.pixels().data(), pixels_.width(),
                    platform::ScreenRect{area.left, area.top, area.width(), area.height()});
}

// Searching from the top makes the frontmost visible window win. Right and bottom edges are
// exclusive, and enabled state is not checked here.
FormWindow* DeviceScreen::window_at(Point point) const {
  for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) {
    const PixelRect r = (*it)->rect();
    if ((*it)->is_visible() && point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom)
      return *it;
  }
  return nullptr;
}

// The bars take the stylus unless a window holds the capture. True when the bars took it.
bool DeviceScreen::shell_pointer(const platform::Message& message, Point point) {
  auto inside = [](const PixelRect& r, Point p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
  };
  // Once a bar button is pressed, the bars take every pointer message until the release. The
  // release acts only on the same button.
  if (shell_button_pressed_ || shell_soft_key_pressed_ >= 0) {
    if (message.id != platform::msg::pointer_up) return true;
    if (shell_button_pressed_) {
      shell_button_pressed_ = false;
      compose(shell_.button());
      if (active_ && inside(shell_.button(), point)) {
        // The OK button sends the OK command to a window that has one and asks any other to close.
        if (active_->ok_button())
          active_->post(platform::msg::command, platform::command_ok);
        else
          active_->post(platform::msg::close);
      }
    } else {
      const int key = shell_soft_key_pressed_;
      shell_soft_key_pressed_ = -1;
      compose(shell_.bottom_bar());
      if (active_ && shell_.bar_button_at(point, active_->menu_bar()) == key)
        active_->post(platform::msg::soft_key, static_cast<std::uintptr_t>(key));
    }
    return true;
  }
  // A capturing window keeps the stylus even over the bars.
  if (capture_) return false;
  const bool on_bars = inside(shell_.top_bar(), point) || inside(shell_.bottom_bar(), point);
  if (!on_bars) return false;
  // Only a press or double tap arms a bar button. Moves, holds and releases over the bars are
  // swallowed.
  if (message.id == platform::msg::pointer_down || message.id == platform::msg::double_tap) {
    if (inside(shell_.button(), point)) {
      shell_button_pressed_ = true;
      compose(shell_.button());
    } else if (active_) {
      // A negative index means the point is on no soft key, so nothing is pressed.
      shell_soft_key_pressed_ = shell_.bar_button_at(point, active_->menu_bar());
      if (shell_soft_key_pressed_ >= 0) compose(shell_.bottom_bar());
    }
  }
  return true;
}

void DeviceScreen::route_pointer(const platform::Message& message) {
  const Point point{platform::point_x(message.lparam), platform::point_y(message.lparam)};
  if (shell_pointer(message, point)) return;
  FormWindow* target = capture_;
  if (!target) {
    target = window_at(point);
    // A disabled window under the stylus takes the message from every window below it, which then
    // gets nothing.
    if (target && !target->is_enabled()) target = nullptr;
    // A popup (a combo list) closes itself on a press outside it, so it hears of those.
    if (!target && is_press(message.id) && active_ && active_->owner() && active_->is_popup()) target = active_;
    if (!target) return;
    // A press on an inactive window first raises it and the windows it owns. Captured input never
    // changes the order.
    if (is_press(message.id) && target != active_) bring_to_front(*target);
  }
  const Point local = point - target->position();
  target->send(message.id, message.wparam, platform::pack_point(local.x, local.y));
}

// Returns an empty rectangle when no window is active or the index is outside the active menu
// bar's buttons.
PixelRect DeviceScreen::bar_button(int index) const {
  if (!active_ || index < 0) return {};
  const std::vector<PixelRect> rects = shell_.bar_buttons(active_->menu_bar());
  return static_cast<std::size_t>(index) < rects.size() ? rects[static_cast<std::size_t>(index)] : PixelRect{};
}

// Old and new overlay bounds are both recomposed. Setting an overlay also redraws both bars in
// their cleared press state.
void DeviceScreen::set_overlay(ScreenOverlay* overlay) {
  if (overlay == overlay_) return;
  PixelRect area = overlay_ ? overlay_->bounds() : PixelRect{};
  overlay_ = overlay;
  if (overlay_) {
    area = unite(area, overlay_->bounds());
    // A press on the bars in progress belongs to nobody now.
    shell_button_pressed_ = false;
    shell_soft_key_pressed_ = -1;
    area = unite(area, shell_.top_bar());
    area = unite(area, shell_.bottom_bar());
  }
  compose(area);
}

// True when the overlay took the message. Paint, expose, focus and close always reach the screen's
// own handling.
bool DeviceScreen::to_overlay(const platform::Message& message) {
  if (!overlay_) return false;
  // The media keys are the form's even under a menu: playback follows them at once.
  const bool key = message.id == platform::msg::key_down || message.id == platform::msg::key_up;
  if (key && message.wparam >= platform::key::media_play_pause && message.wparam <= platform::key::media_stop)
    return false;
  switch (message.id) {
    case platform::msg::pointer_move:
    case platform::msg::pointer_down:
    case platform::msg::pointer_up:
    case platform::msg::double_tap:
    case platform::msg::hold:
    case platform::msg::wheel:
    case platform::msg::key_down:
    case platform::msg::key_up:
    case platform::msg::character:
      overlay_->on_input(message);
      return true;
    default:
      return false;
  }
}

// Paint composes only what windows report changed, while expose presents the whole buffer too.
// Keys, characters, focus and close go to the active window and are dropped without one.
void DeviceScreen::handle_message(const platform::Message& message) {
  using namespace platform;
  if (to_overlay(message)) return;
  switch (message.id) {
    case msg::paint:
      update();
      break;
    case msg::expose:
      update();  // what waited for the end of a blank
      present_all();
      break;
    case msg::pointer_move:
    case msg::pointer_down:
    case msg::pointer_up:
    case msg::double_tap:
    case msg::hold:
    case msg::wheel:
      route_pointer(message);
      break;
    case msg::key_down:
    case msg::key_up:
    case msg::character:
    case msg::focus:
      if (active_) active_->send(message.id, message.wparam, message.lparam);
      break;
    case msg::close:
      if (active_) active_->send(msg::close);
      break;
    default:
      break;
  }
}

}  // namespace skinner
