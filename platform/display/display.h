#pragma once
// The device's screen: one window of the screen's size that shows a finished picture of
// the whole screen (the program composes it, bars included) and turns the user's input
// into messages for the event loop.
//
// Input becomes platform::Message for the target set with set_input_target; the display
// is the loop's InputSource, so the GUI thread sleeps in the display's wait until input,
// a post or a timer is due. Points are screen pixels packed into lparam (pack_point).
//
// Threads: everything on the GUI thread, except wake(), which any thread may call.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/event_loop/event_loop.h"

namespace platform {

// Messages the display produces, and the window messages the program sends itself. The
// numbers follow the window messages the program was designed around.
namespace msg {
constexpr std::uint32_t activate = 0x0006;      // wparam 1 active, 0 inactive
constexpr std::uint32_t paint = 0x000F;         // a window's turn to paint
constexpr std::uint32_t close = 0x0010;         // a close request (the bar's close button)
constexpr std::uint32_t size = 0x0005;          // lparam = packed new client size
constexpr std::uint32_t setting_change = 0x001A;  // wparam = setting_screen: the screen changed
constexpr std::uint32_t key_down = 0x0100;      // wparam = key code, lparam = its character or 0
constexpr std::uint32_t key_up = 0x0101;        // wparam = key code
constexpr std::uint32_t character = 0x0102;     // wparam = a typed code point no key message took
constexpr std::uint32_t command = 0x0111;       // wparam = command number (the bar's OK: command_ok)
constexpr std::uint32_t pointer_move = 0x0200;  // lparam = point
constexpr std::uint32_t pointer_down = 0x0201;  // lparam = point: the stylus (left button) went down
constexpr std::uint32_t pointer_up = 0x0202;    // lparam = point
constexpr std::uint32_t double_tap = 0x0203;    // lparam = point: the second down of a double click
constexpr std::uint32_t hold = 0x0204;          // lparam = point: a right click, a tap-and-hold
constexpr std::uint32_t wheel = 0x020A;         // wparam = steps (signed, positive away from the user), lparam = point
constexpr std::uint32_t capture_changed = 0x0215;  // the window lost the pointer capture
constexpr std::uint32_t expose = 0x0401;        // the display lost its picture: present everything again
constexpr std::uint32_t soft_key = 0x0402;      // wparam = 0 left, 1 right: a soft key was tapped
constexpr std::uint32_t focus = 0x0403;         // wparam 1: the window got the keyboard focus of the desktop, 0 lost it
}  // namespace msg

constexpr std::uintptr_t setting_screen = 0x3002;  // msg::setting_change: the screen's size changed
constexpr std::uintptr_t command_ok = 1;           // msg::command: the bar's OK button

// Key codes of msg::key_down and msg::key_up: the program's own key numbers, plus the two
// soft keys (F1 and F2 on a keyboard).
namespace key {
constexpr int none = 0, shift = 1, control = 2, alt = 3, left = 4, right = 5, up = 6, down = 7, escape = 8,
              enter = 9, space = 10, backspace = 11, del = 12, insert = 13, home = 14, end = 15, page_down = 16,
              page_up = 17, tab = 18, apps = 19, a = 20, z = 45, digit_0 = 46, digit_9 = 55;
constexpr int soft_left = 100, soft_right = 101;
// The keyboard's media keys, handed to the form as they are.
constexpr int media_play_pause = 110, media_next = 111, media_previous = 112, media_stop = 113;
}  // namespace key

// Points in lparam: x in the low 16 bits, y in the next 16, both signed.
constexpr std::intptr_t pack_point(int x, int y) {
  return static_cast<std::intptr_t>((static_cast<std::uint32_t>(x) & 0xFFFFu) |
                                    ((static_cast<std::uint32_t>(y) & 0xFFFFu) << 16));
}
constexpr int point_x(std::intptr_t packed) { return static_cast<std::int16_t>(packed & 0xFFFF); }
constexpr int point_y(std::intptr_t packed) { return static_cast<std::int16_t>((packed >> 16) & 0xFFFF); }

enum class SystemCursor { arrow, hand, ibeam, size_nesw, size_ns, size_nwse, size_we, wait, size_all, no, help, app_starting };

struct ScreenRect {
  int x = 0, y = 0, width = 0, height = 0;
};

class Display : public InputSource {
 public:
  ~Display() override = default;

  // The screen's size in pixels.
  virtual int width() const = 0;
  virtual int height() const = 0;

  // Where input messages go.
  virtual void set_input_target(TargetId target) = 0;

  // Shows the screen: `pixels` holds width() x height() pixels 0xAARRGGBB (alpha
  // ignored), rows top-down, `stride` pixels apart. Only `changed` differs from the last
  // present; the rest may be taken from there.
  virtual void present(const std::uint32_t* pixels, int stride, ScreenRect changed) = 0;

  virtual void set_title(std::string_view utf8) = 0;
  // The window's icon: top-down 0xAARRGGBB pixels, copied. Backends without a window
  // ignore it.
  virtual void set_icon(const std::uint32_t* pixels, int width, int height) {}
  virtual void set_cursor(SystemCursor cursor) = 0;
  virtual void set_visible(bool visible) = 0;
  // Keeps pointer input coming while a button is held, even outside the window.
  virtual void capture_pointer(bool capture) = 0;
  // Raises or lowers an on-screen keyboard where the system has one.
  virtual void show_input_panel(bool show) = 0;
  // A message with an OK button. May block until it is dismissed.
  virtual void message_box(std::string_view caption_utf8, std::string_view text_utf8) = 0;

  // The system clipboard's text as the system holds it (UTF-8 by convention, not
  // checked), cut to at most max_bytes bytes without splitting a sequence; empty when it
  // holds no text. A display without a clipboard has none.
  virtual std::string clipboard_text(std::size_t max_bytes) const { return {}; }
  // Puts the text on the system clipboard; false when the system refused it (a text
  // with a NUL byte ends there).
  virtual bool set_clipboard_text(std::string_view utf8) { return false; }

  // True while Shift, Control or Alt (key::shift, key::control, key::alt) is held.
  virtual bool modifier_down(int key_code) const = 0;
  // True while the window has the desktop's keyboard focus (always on a handheld).
  virtual bool has_focus() const = 0;

  // A blanked display shows black and keeps what is presented meanwhile for later. A
  // key press or a stylus press (not a move) ends the blank by itself; the input is
  // delivered as usual, and the target receives msg::expose to present everything again.
  virtual void set_blanked(bool blanked) = 0;
  virtual bool is_blanked() const = 0;
};

// A real window through SDL, the screen's size (or the desktop's, fullscreen). Null, with
// the reason in `error`, when there is no video device.
std::unique_ptr<Display> make_display_sdl(int width, int height, bool fullscreen, std::string_view title_utf8,
                                          std::string* error = nullptr);

}  // namespace platform
