/*
 * Turns the form window's platform messages into input for the Form's container and paints the
 * form, either into a back buffer kept between paints or into a surface that is cleared on each
 * paint when the "Flicker" registry value is set. handle is the single switch for messages, and
 * on_message runs it and then lets the main menu rebuild. Pointer presses pass through three
 * channels, where 0 is an ordinary press and 2 is a tap-and-hold. A press on a control that wants
 * gestures waits, under gesture_timer, until it turns out to be a tap or a hold. Dirty areas pile
 * up in dirty_ until paint draws them.
 */
#include "skinner/forms/form_impl.h"

#include <algorithm>
#include <cmath>

#include "foundation/log.h"
#include "foundation/registry.h"
#include "foundation/text.h"
#include "platform/display/display.h"
#include "skinner/graphics/canvas_impl.h"
#include "skinner/forms/device_screen.h"
#include "skinner/forms/form.h"
#include "skinner/forms/menu_overlay.h"
#include "skinner/menus/button_variants.h"
#include "skinner/menus/control_menu_main.h"
#include "skinner/menus/menu_look.h"
#include "skinner/menus/popup_menu.h"

namespace skinner {
namespace {

// Window timer ids: one counter for the whole program, never reused.
std::int32_t next_timer_id = 1;

// The shortest period a window timer gets, as on the system the program was designed for.
constexpr std::uint32_t shortest_timer_ms = 10;

constexpr Color back_buffer_colour{0, 255, 255, 0};  // cyan shows what a paint left out
constexpr Color direct_colour{255, 0, 255, 0};       // magenta, likewise when painting directly

// A missing value leaves value at 0, which means a back buffer is used.
bool read_flicker() {
  std::uint32_t value = 0;
  os::read_registry_dword(os::program_registry_key, u"Flicker", value);
  return value != 0;
}

// The key of a character typed without a key message: letters and digits only.
int key_of_character(char32_t c) {
  // The letter keys must be consecutive codes from platform::key::a. A lower-case and an
  // upper-case letter give the same key.
  if (c >= U'a' && c <= U'z') return platform::key::a + static_cast<int>(c - U'a');
  if (c >= U'A' && c <= U'Z') return platform::key::a + static_cast<int>(c - U'A');
  if (c >= U'0' && c <= U'9') return platform::key::digit_0 + static_cast<int>(c - U'0');
  return platform::key::none;
}

// Encodes one code point as UTF-16. Surrogates and values past U+10FFFF become U+FFFD. For
// example, U+1F600 becomes 0xF600 after the subtraction, which gives 0xD83D (0xD800 + 0x3D)
// followed by 0xDE00 (0xDC00 + 0x200).
std::u16string text_of(char32_t c) {
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return u"\uFFFD";
  if (c < 0x10000) return std::u16string(1, static_cast<char16_t>(c));
  c -= 0x10000;
  return {static_cast<char16_t>(0xD800 + (c >> 10)), static_cast<char16_t>(0xDC00 + (c & 0x3FF))};
}

Point unpack(std::intptr_t lparam) { return {platform::point_x(lparam), platform::point_y(lparam)}; }

}  // namespace

bool FormImpl::is_smartphone(const DeviceScreen& screen) {
  // The static is set up only on the first call, so the device kind is logged once per run. The
  // screen passed on that first call decides what is logged.
  static const bool logged = [&] {
    const char16_t* type = screen.device() == DeviceKind::smartphone ? u"smartphone" : u"pocketpc";
    liba::log() << u"static_capability_is_smartphone=" << type << u"\n";
    return true;
  }();
  (void)logged;
  return screen.device() == DeviceKind::smartphone;
}

bool FormImpl::is_pocket_pc_5(const DeviceScreen& screen) {
  return screen.device() == DeviceKind::smartphone || screen.os_version() > 4;
}

FormImpl::FormImpl(Form& form, Form* parent, DeviceScreen& screen)
    : form_(&form),
      parent_(parent),
      window_(screen, parent ? &parent->impl().window() : nullptr, u"Loading..."),
      menu_host_(form, window_) {
  // The constructor calls is_smartphone so that the device kind reaches the log when the first
  // form is built.
  flicker_ = read_flicker();
  is_smartphone(screen);
  attach(window_);
}

FormImpl::~FormImpl() {
  // A tap-and-hold timer may still be set if the form goes away while a press is waiting.
  screen().loop().kill_timer(window_.target(), gesture_timer);
  detach();
}

void FormImpl::invalidate(Point position, Point size) {
  const PixelRect area = PixelRect::from_position_size(position.x, position.y, size.x, size.y);
  if (area.empty()) return;
  // Areas keep joining dirty_ until paint clears it, so several small repaints are drawn as one
  // enclosing rectangle.
  dirty_ = unite(dirty_, area);
  window_.invalidate(area);
}

void FormImpl::invalidate_all() {
  const Point size = window_.size();
  dirty_ = PixelRect{0, 0, size.x, size.y};
  // This makes the next paint build a new back buffer, not just redraw into the old one.
  drop_back_buffer_ = true;
  window_.invalidate(dirty_);
}

std::int32_t FormImpl::start_timer(double seconds) {
  // Ids are never reused, and the first id is 1, so an id of 0 can mean "no timer" in stop_timer.
  const std::int32_t id = next_timer_id++;
  const double ms = std::trunc(seconds * 1000.0);
  // Periods are clamped to the range from 10 ms to INT_MAX ms. For example, 0.005 s gives 5 ms and
  // becomes 10, and 0.25 s gives 250. A negative value or NaN fails both tests and also gets 10.
  std::uint32_t period = shortest_timer_ms;
  if (ms >= 2147483647.0)
    period = 2147483647u;
  else if (ms > shortest_timer_ms)
    period = static_cast<std::uint32_t>(ms);
  screen().loop().set_timer(window_.target(), static_cast<std::uintptr_t>(id), period);
  return id;
}

void FormImpl::stop_timer(std::int32_t id) {
  if (id == 0) return;
  screen().loop().kill_timer(window_.target(), static_cast<std::uintptr_t>(id));
}

bool FormImpl::key_state(Key key) { return screen().display().modifier_down(static_cast<int>(key)); }

void FormImpl::set_cursor(Cursor cursor) { screen().set_cursor(cursor); }

void FormImpl::show_input_panel(bool show) {
  // There is no input panel to show on a Smartphone.
  if (is_smartphone(screen())) return;
  screen().display().show_input_panel(show);
}

void FormImpl::message_box(std::u16string_view text, std::u16string_view caption) {
  screen().display().message_box(liba::utf16_to_utf8(caption), liba::utf16_to_utf8(text));
}

const Font* FormImpl::default_font() const { return &form_->default_font(); }

MenuManagerImpl* FormImpl::menu_manager() const {
  auto* main = dynamic_cast<ControlMenuMain*>(form_->menu_main());
  return main ? main->impl() : nullptr;
}

std::unique_ptr<ControlButtonImpl> FormImpl::button_variant(ControlButtonBase& button, ButtonAction action,
                                                            bool check_box) {
  return make_device_button_impl(button, action, check_box, menu_host_);
}

MenuEntry FormImpl::context_menu(const std::vector<MenuEntry>& entries, Point point, HAlignment horizontal,
                                 VAlignment vertical) {
  const PixelRect area = menu_host_.popup_area(false);
  // The look is sized to the whole screen (popup_area(false)), not to the form's window.
  const MenuLook look = MenuLook::from_skin(form_->properties(), form_->default_font(), {area.width(), area.height()});
  // The point is in window coordinates and is moved into screen coordinates, because the popup
  // lies over the whole screen.
  PopupMenu popup(look, entries, point + window_.position(), horizontal, vertical, area);
  MenuOverlay(screen(), window_, popup).run();
  // If nothing is chosen, the result is a default MenuEntry.
  return popup.chosen() ? *popup.chosen() : MenuEntry{};
}

std::u16string FormImpl::clipboard_text() {
  return liba::utf8_to_utf16(screen().display().clipboard_text(clipboard_byte_limit));
}

void FormImpl::set_clipboard_text(std::u16string_view text) {
  screen().display().set_clipboard_text(liba::utf16_to_utf8(text));
}

std::intptr_t FormImpl::on_message(const platform::Message& message, bool& pass_on) {
  bool handled = false;
  const std::intptr_t result = handle(message, handled);
  if (handled) pass_on = false;
  // This runs after every message, whether it was handled or not, so a menu change made while
  // handling it shows up before the next message.
  if (MenuManagerImpl* menus = menu_manager()) menus->rebuild_if_needed();
  return result;
}

std::intptr_t FormImpl::handle(const platform::Message& message, bool& handled) {
  using namespace platform;
  switch (message.id) {
    case msg::size: {
      const Point size = unpack(message.lparam);
      form_->layout({0, 0}, size);
      // Also drops the back buffer, so the next paint builds one at the new size.
      invalidate_all();
      return 0;
    }
    case msg::activate:
      if (is_smartphone(screen())) {
        // On a Smartphone, an activation only goes to the focused control, and the message counts
        // as handled only if that control takes it. A Pocket PC runs the form's own activation.
        if (message.wparam && form_->focused() && form_->focused()->on_activate()) handled = true;
      } else {
        on_activate(message.wparam != 0);
      }
      return 0;
    case msg::focus:
      handled = true;
      if (is_smartphone(screen())) {
        const std::int32_t me = static_cast<std::int32_t>(window_.target());
        if (message.wparam) {
          liba::log() << u"WM_SETFOCUS hwnd=" << me << u" old_hwnd=0 par=0\n";
          liba::log() << u"WM_SETFOCUS from another app\n";
        } else {
          liba::log() << u"WM_KILLFOCUS hwnd=" << me << u" new_hwnd=0 par=0\n";
          liba::log() << u"WM_KILLFOCUS to another app\n";
        }
      }
      return 0;
    case msg::paint:
      paint();
      handled = true;
      return 0;
    case msg::close:
      on_close();
      handled = true;
      return 0;
    case form_msg::end_modal:
      end_requested_ = true;
      handled = true;
      return 0;
    case form_msg::menus_changed:  // the rebuild after every message does the work
      menu_host_.menus_notice_arrived();
      handled = true;
      return 0;
    case msg::setting_change:
      if (message.wparam == setting_screen) {
        // The action tells the skin's handlers that the resolution changed, and only then is the
        // window placed again against the new work area.
        form_->on_action(u"#ScreenResolution#");
        form_->place();
      }
      return 0;
    case msg::key_down:
      on_key_down(static_cast<int>(message.wparam), static_cast<char32_t>(message.lparam));
      return 0;
    case msg::key_up:
      // Key-ups from soft_left upward never reach the form. The menu bar can take a key-up before
      // the form does.
      if (message.wparam != key::none && message.wparam < key::soft_left) {
        const Key key = static_cast<Key>(message.wparam);
        if (MenuManagerImpl* menus = menu_manager(); menus && menus->on_key_up(key)) return 0;
        form_->on_key_up(key);
      }
      return 0;
    case msg::character:
      on_character(static_cast<char32_t>(message.wparam));
      return 0;
    case msg::command:
      // Buttons that watch the window's commands first (the top bar's OK), then the menu.
      if (menu_host_.offer_command(static_cast<std::uint32_t>(message.wparam))) return 0;
      if (MenuManagerImpl* menus = menu_manager()) menus->on_command(static_cast<std::uint32_t>(message.wparam));
      return 0;
    case msg::soft_key:
      if (MenuManagerImpl* menus = menu_manager()) menus->on_soft_key(static_cast<int>(message.wparam));
      return 0;
    case msg::timer:
      // The press has been held still for hold_ms, so it becomes a right click on channel 2 at the
      // press point. Moving the pointer would already have cleared gesture_point_.
      if (message.wparam == gesture_timer) {
        screen().loop().kill_timer(window_.target(), gesture_timer);
        if (gesture_point_) {
          const Point point = *gesture_point_;
          gesture_point_.reset();
          channel_down(2, point, false);
          channel_up(2, point);
        }
      } else {
        form_->on_timer_message(static_cast<std::int32_t>(message.wparam));
      }
      return 0;
    case msg::pointer_move:
      pointer_move(unpack(message.lparam));
      return 0;
    case msg::pointer_down:
      pointer_down(unpack(message.lparam));
      return 0;
    case msg::pointer_up:
      pointer_up(unpack(message.lparam));
      return 0;
    case msg::double_tap: {
      const Point point = unpack(message.lparam);
      const Point size = window_.size();
      // A double tap outside a popup closes the popup, just as a press there does.
      if (is_popup() && (point.x < 0 || point.y < 0 || point.x >= size.x || point.y >= size.y)) {
        form_->close();
        return 0;
      }
      channel_down(0, point, true);
      return 0;
    }
    case msg::hold: {
      // A right click: the tap-and-hold gesture, for controls that want it.
      const Point point = unpack(message.lparam);
      // While a press is waiting, its own timer decides whether it is a hold, so the system's hold
      // is ignored to avoid a second right click.
      if (gesture_point_ || !form_->gestures_at(point)) return 0;
      channel_down(2, point, false);
      channel_up(2, point);
      return 0;
    }
    case msg::wheel: {
      const Point point = unpack(message.lparam);
      // The point is packed into one int32, and the wheel amount is passed unchanged from wparam.
      form_->pointer_other(static_cast<std::int32_t>(pack_point(point.x, point.y)),
                           static_cast<std::int32_t>(static_cast<std::intptr_t>(message.wparam)));
      return 0;
    }
    case msg::capture_changed:
      liba::log() << u"WM_CAPTURECHANGED\n";
      // Once capture is lost, a waiting press can be neither a tap nor a hold, so it is dropped
      // without telling the controls.
      if (gesture_point_) {
        gesture_point_.reset();
        screen().loop().kill_timer(window_.target(), gesture_timer);
      }
      release_channels();
      // The popup closes when another window takes the capture, that is, when lparam names a
      // window that is not its own.
      if (is_popup() && message.lparam != 0 && message.lparam != static_cast<std::intptr_t>(window_.target())) {
        liba::log() << u"ComboForm WM_CLOSE sent\n";
        window_.send(msg::close);
      }
      return 0;
    default:
      return 0;
  }
}

void FormImpl::on_activate(bool active) {
  if (!active) {
    form_->set_active(false);
    return;
  }
  form_->set_active(true);
  form_->place();
  // The menu bar follows the window's visibility, which is taken after place has run.
  if (MenuManagerImpl* menus = menu_manager()) menus->set_visible(window_.is_visible());
}

void FormImpl::on_close() {
  liba::log() << static_cast<std::uint32_t>(screen().loop().now_ms()) << u" WM_CLOSE received\n";
  // A popup ends its loop without asking can_close.
  if (is_popup()) {
    window_.post(form_msg::end_modal);
    return;
  }
  if (!form_->can_close()) return;
  // Posted rather than acted on at once: the modal loop ends only when the message arrives and
  // sets end_requested_. The parent comes to the front before this window hides, so the focus
  // never lands on another program.
  window_.post(form_msg::end_modal);
  if (parent_) screen().bring_to_front(parent_->impl().window());
  window_.show(false);
}

bool FormImpl::text_input(char32_t character) { return form_->on_text(text_of(character)); }

void FormImpl::on_key_down(int code, char32_t character) {
  // The soft keys go only to the menu bar, as index 0 for the left key.
  if (code == platform::key::soft_left || code == platform::key::soft_right) {
    if (MenuManagerImpl* menus = menu_manager()) menus->on_soft_key_pressed(code - platform::key::soft_left);
    return;
  }
  // Media keys skip both the menu bar and text input.
  if (code >= platform::key::media_play_pause && code <= platform::key::media_stop) {
    form_->on_key_down(static_cast<Key>(code));
    return;
  }
  // The menu bar takes some keys before the form (the Smartphone's Back).
  if (code != platform::key::none)
    if (MenuManagerImpl* menus = menu_manager(); menus && menus->on_key_down(static_cast<Key>(code))) return;
  // A Smartphone sends both the key and its printable character, without either one blocking the
  // other.
  if (is_smartphone(screen())) {
    if (code != platform::key::none) form_->on_key_down(static_cast<Key>(code));
    if (character > 31) text_input(character);
    return;
  }
  // Pocket PC: the key's character goes to the text input first; the key itself only
  // when there is no character or nobody took it.
  if (character >= 32 && text_input(character)) return;
  if (code != platform::key::none) form_->on_key_down(static_cast<Key>(code));
}

void FormImpl::on_character(char32_t character) {
  // Control characters below 32 are never typed as text.
  if (character < 32) return;
  if (is_smartphone(screen())) {
    text_input(character);
    return;
  }
  // On a Pocket PC, a letter or digit that no control takes as text is given to the form again as
  // a key press. Other characters end here.
  if (text_input(character)) return;
  const int code = key_of_character(character);
  if (code != platform::key::none) form_->on_key_down(static_cast<Key>(code));
}

void FormImpl::pointer_down(Point point) {
  const Point size = window_.size();
  // A press outside a popup's window closes the popup, and nothing inside it hears of the press.
  if (is_popup() && (point.x < 0 || point.y < 0 || point.x >= size.x || point.y >= size.y)) {
    form_->close();
    return;
  }
  // Further presses are ignored while one is waiting.
  if (gesture_point_) return;
  if (form_->gestures_at(point)) {
    // Held still for a while it is a tap-and-hold, else a tap: decided before the
    // control hears of the press.
    gesture_point_ = point;
    // Capture keeps the release and the moves reaching this window while the decision waits. A
    // popup does not take capture.
    if (!is_popup()) screen().set_capture(&window_);
    screen().loop().set_timer(window_.target(), gesture_timer, hold_ms);
    return;
  }
  channel_down(0, point, false);
}

void FormImpl::resolve_gesture_as_tap() {
  const Point point = *gesture_point_;
  gesture_point_.reset();
  screen().loop().kill_timer(window_.target(), gesture_timer);
  channel_down(0, point, false);
}

void FormImpl::pointer_move(Point point) {
  if (gesture_point_) {
    // A move within hold_slop on both axes keeps the press waiting. For example, after a press at
    // (10,10), a move to (13,12) keeps it waiting, while a move to (14,10) turns it into a tap
    // here.
    if (std::abs(point.x - gesture_point_->x) <= hold_slop && std::abs(point.y - gesture_point_->y) <= hold_slop)
      return;
    resolve_gesture_as_tap();
  }
  // Repeated moves to the same point are not passed on.
  if (point == last_pointer_) return;
  last_pointer_ = point;
  form_->pointer_move(point);
}

void FormImpl::pointer_up(Point point) {
  // A press released before the timer fires becomes a tap, so channel 0 gets its down and then its
  // up.
  if (gesture_point_) resolve_gesture_as_tap();
  channel_up(0, point);
}

void FormImpl::channel_down(int channel, Point point, bool flag) {
  // Only the first of several overlapping presses takes capture. Resetting last_pointer_ makes
  // sure the next move is always reported.
  if (!pressed_[0] && !pressed_[1] && !pressed_[2]) {
    if (!is_popup()) screen().set_capture(&window_);
    last_pointer_ = {-1, -1};
  }
  pressed_[channel] = true;
  // The double-tap flag is kept so that the matching up reports the same flag as the down.
  double_tap_[channel] = flag;
  form_->pointer_down(static_cast<Channel>(channel), point, flag);
}

void FormImpl::channel_up(int channel, Point point) {
  // An up with no matching down reaches no control, and it only releases the capture if no channel
  // is still pressed.
  if (!pressed_[channel]) {
    if (!pressed_[0] && !pressed_[1] && !pressed_[2] && screen().capture() == &window_) screen().set_capture(nullptr);
    return;
  }
  pressed_[channel] = false;
  const bool flag = double_tap_[channel];
  double_tap_[channel] = false;
  form_->pointer_up(static_cast<Channel>(channel), point, flag);
  // Capture is released only when the last pressed channel comes up, and only if this window still
  // holds it.
  if (!pressed_[0] && !pressed_[1] && !pressed_[2] && screen().capture() == &window_) screen().set_capture(nullptr);
}

void FormImpl::release_channels() {
  // Every pressed channel is released at the form's last known pointer position, because the
  // message that causes the release carries no point.
  const Point at = form_->last_pointer_position();
  for (int channel = 0; channel < 3; ++channel) {
    if (!pressed_[channel]) continue;
    pressed_[channel] = false;
    const bool flag = double_tap_[channel];
    double_tap_[channel] = false;
    form_->pointer_up(static_cast<Channel>(channel), at, flag);
  }
}

void FormImpl::paint() {
  const Point size = window_.size();
  // The dirty area is cut to the window, and dirty_ is cleared before drawing, so any invalidation
  // made during the paint waits for the next one.
  const PixelRect area = dirty_.intersect(PixelRect{0, 0, size.x, size.y});
  dirty_ = {};
  Bitmap* target = nullptr;
  if (flicker_) {
    if (direct_surface_.width() != size.x || direct_surface_.height() != size.y)
      direct_surface_ = Bitmap(size.x, size.y, 0xFF000000u);
    target = &direct_surface_;
  } else {
    // A reused back buffer keeps the pixels outside area from earlier paints. Only a drop or a
    // size change makes it fresh, filled with back_buffer_colour.
    if (drop_back_buffer_ || !back_buffer_ || back_buffer_->width() != size.x || back_buffer_->height() != size.y)
      back_buffer_.emplace(size.x, size.y, back_buffer_colour.argb());
    drop_back_buffer_ = false;
    target = &*back_buffer_;
  }
  if (!area.empty() && !target->empty()) {
    const Point position{area.left, area.top}, extent{area.width(), area.height()};
    CanvasImpl canvas(*target, position, extent);
    // When painting directly, the area is filled with direct_colour first, so any part that the
    // form does not draw stays visible.
    if (flicker_) canvas.fill_rect(position, extent, direct_colour);
    form_->background().draw_picture(canvas, {0, 0}, size);
    form_->paint(canvas, position, extent);
  }
  // A window of zero size gets no surface.
  window_.set_surface(target->empty() ? nullptr : target);
}

}  // namespace skinner
