/*
 * Puts the Display interface on an SDL window and its window surface. open sets up SDL video and a
 * window of the screen's size and registers one user event type for wake(); DisplaySdlImpl owns
 * the window from then on. wait_input and poll_input read SDL events and translate turns each one
 * into zero or more Messages on pending_, which are handed out one per call; blanking, focus and
 * key characters are settled during that translation. The push_ methods inject synthetic SDL
 * events that go through the same translation as real ones.
 */
#include "platform/display/sdl/display_sdl.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <deque>

#include "platform/display/utf8_prefix.h"

namespace platform {
namespace {

// SDL's letter and digit keycodes are contiguous, so SDLK_c becomes key::a + 2 = 22; keys outside
// the table become key::none.
int key_code_of(SDL_Keycode sym) {
  if (sym >= SDLK_a && sym <= SDLK_z) return key::a + (sym - SDLK_a);
  if (sym >= SDLK_0 && sym <= SDLK_9) return key::digit_0 + (sym - SDLK_0);
  switch (sym) {
    case SDLK_LSHIFT: case SDLK_RSHIFT: return key::shift;
    case SDLK_LCTRL: case SDLK_RCTRL: return key::control;
    case SDLK_LALT: case SDLK_RALT: return key::alt;
    case SDLK_LEFT: return key::left;
    case SDLK_RIGHT: return key::right;
    case SDLK_UP: return key::up;
    case SDLK_DOWN: return key::down;
    case SDLK_ESCAPE: return key::escape;
    case SDLK_RETURN: case SDLK_KP_ENTER: case SDLK_RETURN2: return key::enter;
    case SDLK_SPACE: return key::space;
    case SDLK_BACKSPACE: return key::backspace;
    case SDLK_DELETE: return key::del;
    case SDLK_INSERT: return key::insert;
    case SDLK_HOME: return key::home;
    case SDLK_END: return key::end;
    case SDLK_PAGEDOWN: return key::page_down;
    case SDLK_PAGEUP: return key::page_up;
    case SDLK_TAB: return key::tab;
    case SDLK_APPLICATION: case SDLK_MENU: return key::apps;
    case SDLK_F1: return key::soft_left;
    case SDLK_F2: return key::soft_right;
    case SDLK_AUDIOPLAY: return key::media_play_pause;
    case SDLK_AUDIONEXT: return key::media_next;
    case SDLK_AUDIOPREV: return key::media_previous;
    case SDLK_AUDIOSTOP: return key::media_stop;
    default: return key::none;
  }
}

// Decodes UTF-8 text from SDL (valid by SDL's contract; anything odd becomes U+FFFD).
template <class Sink>
void for_each_code_point(const char* text, Sink sink) {
  // Classifies each lead byte: 0xxxxxxx has no continuation bytes, 110xxxxx has one, 1110xxxx two,
  // 11110xxx three. A stray continuation byte or any other lead byte gives U+FFFD and is skipped.
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  while (*s) {
    char32_t c = *s;
    int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
    if (extra < 0) {
      sink(U'\uFFFD');
      ++s;
      continue;
    }
    // Keeps the lead byte's payload bits. For "é" (C3 A9): 0xC3 & 0x1F = 3, then (3 << 6) | 0x29 =
    // 0xE9.
    c = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
    ++s;
    bool ok = true;
    for (int i = 0; i < extra; ++i) {
      // A missing continuation byte (the terminating NUL included) gives U+FFFD without consuming
      // that byte, which is then read again as a new lead; a cut sequence never reads past the
      // end.
      if ((*s & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      c = (c << 6) | (*s & 0x3F);
      ++s;
    }
    sink(ok ? c : U'\uFFFD');
  }
}

// Used by push_key to mirror a pushed modifier key into SDL's modifier state.
Uint16 modifier_bit(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_LSHIFT: return KMOD_LSHIFT;
    case SDLK_RSHIFT: return KMOD_RSHIFT;
    case SDLK_LCTRL: return KMOD_LCTRL;
    case SDLK_RCTRL: return KMOD_RCTRL;
    case SDLK_LALT: return KMOD_LALT;
    case SDLK_RALT: return KMOD_RALT;
    default: return 0;
  }
}

SDL_SystemCursor sdl_cursor(SystemCursor cursor) {
  switch (cursor) {
    case SystemCursor::arrow: return SDL_SYSTEM_CURSOR_ARROW;
    case SystemCursor::hand: return SDL_SYSTEM_CURSOR_HAND;
    case SystemCursor::ibeam: return SDL_SYSTEM_CURSOR_IBEAM;
    case SystemCursor::size_nesw: return SDL_SYSTEM_CURSOR_SIZENESW;
    case SystemCursor::size_ns: return SDL_SYSTEM_CURSOR_SIZENS;
    case SystemCursor::size_nwse: return SDL_SYSTEM_CURSOR_SIZENWSE;
    case SystemCursor::size_we: return SDL_SYSTEM_CURSOR_SIZEWE;
    case SystemCursor::wait: return SDL_SYSTEM_CURSOR_WAIT;
    case SystemCursor::size_all: return SDL_SYSTEM_CURSOR_SIZEALL;
    case SystemCursor::no: return SDL_SYSTEM_CURSOR_NO;
    case SystemCursor::help: return SDL_SYSTEM_CURSOR_ARROW;
    case SystemCursor::app_starting: return SDL_SYSTEM_CURSOR_WAITARROW;
  }
  return SDL_SYSTEM_CURSOR_ARROW;
}

class DisplaySdlImpl final : public DisplaySdl {
 public:
  // Takes ownership of the window; wake_type is the user event type registered in open.
  DisplaySdlImpl(SDL_Window* window, int width, int height, Uint32 wake_type)
      : window_(window), width_(width), height_(height), wake_type_(wake_type) {}

  ~DisplaySdlImpl() override {
    // Cursors are created on demand and kept until here; the video subsystem quit balances the one
    // SDL_InitSubSystem made in open.
    for (SDL_Cursor* c : cursors_)
      if (c) SDL_FreeCursor(c);
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  int width() const override { return width_; }
  int height() const override { return height_; }
  void set_input_target(TargetId target) override { target_ = target; }

  void present(const std::uint32_t* pixels, int stride, ScreenRect changed) override {
    SDL_Rect r{std::max(changed.x, 0), std::max(changed.y, 0), 0, 0};
    r.w = std::min(changed.x + changed.width, width_) - r.x;
    r.h = std::min(changed.y + changed.height, height_) - r.y;
    // Areas outside the screen are dropped, and nothing is drawn while blanked; the expose that
    // ends a blank asks for the whole picture again.
    if (r.w <= 0 || r.h <= 0 || blanked_) return;  // a blank holds the picture; expose brings it back
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) return;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    const std::uint32_t* source = pixels + static_cast<std::size_t>(r.y) * stride + r.x;
    auto* target = static_cast<std::uint8_t*>(surface->pixels) + static_cast<std::size_t>(r.y) * surface->pitch +
                   static_cast<std::size_t>(r.x) * surface->format->BytesPerPixel;
    // Converts from ARGB8888, whose row pitch is stride * 4 bytes, into whatever format the window
    // surface uses; only the changed rectangle is then pushed to the window.
    SDL_ConvertPixels(r.w, r.h, SDL_PIXELFORMAT_ARGB8888, source, stride * 4, surface->format->format, target,
                      surface->pitch);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    SDL_UpdateWindowSurfaceRects(window_, &r, 1);
  }

  void set_title(std::string_view utf8) override { SDL_SetWindowTitle(window_, std::string(utf8).c_str()); }

  void set_icon(const std::uint32_t* pixels, int width, int height) override {
    // SDL copies the surface's pixels into the window manager's property at once.
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(pixels), width, height, 32,
                                                           width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!icon) return;
    SDL_SetWindowIcon(window_, icon);
    SDL_FreeSurface(icon);
  }

  void set_cursor(SystemCursor cursor) override {
    // The enum's 12 values index cursors_; a cursor SDL fails to create is tried again on the next
    // call.
    const auto index = static_cast<std::size_t>(cursor);
    if (!cursors_[index]) cursors_[index] = SDL_CreateSystemCursor(sdl_cursor(cursor));
    if (cursors_[index]) SDL_SetCursor(cursors_[index]);
  }

  void set_visible(bool visible) override {
    if (visible)
      SDL_ShowWindow(window_);
    else
      SDL_HideWindow(window_);
  }

  void capture_pointer(bool capture) override { SDL_CaptureMouse(capture ? SDL_TRUE : SDL_FALSE); }

  void show_input_panel(bool show) override {
    // Text input stays on where a keyboard types into the window; only an on-screen
    // keyboard is raised and lowered.
    if (!SDL_HasScreenKeyboardSupport()) return;
    if (show)
      SDL_StartTextInput();
    else
      SDL_StopTextInput();
  }

  void message_box(std::string_view caption_utf8, std::string_view text_utf8) override {
    const std::string caption(caption_utf8), text(text_utf8);
    // When SDL cannot show a box, the caption and text go to stderr instead, so the message is not
    // lost.
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption.c_str(), text.c_str(), window_) != 0) {
      std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
      std::fflush(stderr);
    }
  }

  std::string clipboard_text(std::size_t max_bytes) const override {
    if (!SDL_HasClipboardText()) return {};
    // SDL allocates the text; it is cut to max_bytes on a sequence boundary and released with
    // SDL_free.
    char* text = SDL_GetClipboardText();
    if (!text) return {};
    std::string result(utf8_prefix(text, max_bytes));
    SDL_free(text);
    return result;
  }

  bool set_clipboard_text(std::string_view utf8) override {
    // Passed as a C string, so a NUL byte ends the text there, as in the headless display.
    return SDL_SetClipboardText(std::string(utf8).c_str()) == 0;
  }

  bool modifier_down(int key_code) const override {
    // The masks combine the left and right keys: either Shift counts.
    const SDL_Keymod mod = SDL_GetModState();
    switch (key_code) {
      case key::shift: return (mod & KMOD_SHIFT) != 0;
      case key::control: return (mod & KMOD_CTRL) != 0;
      case key::alt: return (mod & KMOD_ALT) != 0;
      default: return false;
    }
  }

  bool has_focus() const override { return focus_; }

  void set_blanked(bool blanked) override {
    if (blanked == blanked_) return;
    blanked_ = blanked;
    if (blanked) {
      // The window is filled black once; presents during the blank are skipped.
      if (SDL_Surface* surface = SDL_GetWindowSurface(window_)) {
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
        SDL_UpdateWindowSurface(window_);
      }
    } else {
      // Ending a blank by code queues an expose, as a key or stylus press does in end_blank.
      pending_.push_back(Message{target_, msg::expose, 0, 0});
    }
  }
  bool is_blanked() const override { return blanked_; }

  bool wait_input(int timeout_ms, Message& out) override {
    // Messages left over from an earlier SDL event go out first, without waiting.
    if (take_pending(out)) return true;
    SDL_Event event;
    const int got = timeout_ms < 0 ? SDL_WaitEvent(&event) : SDL_WaitEventTimeout(&event, timeout_ms);
    // wakeups_ counts every return from SDL's wait, including timeouts and wake() events that
    // produce no message.
    ++wakeups_;
    // The wake event's type falls through translate's default case and makes no message, so wake()
    // ends the wait with false.
    if (got && translate(event)) return take_pending(out);
    return false;
  }

  bool poll_input(Message& out) override {
    if (take_pending(out)) return true;
    SDL_Event event;
    // Drains SDL events until one of them yields a message; that event's remaining messages stay
    // on pending_ for later calls.
    while (SDL_PollEvent(&event))
      if (translate(event)) return take_pending(out);
    return false;
  }

  // The X connection: poll_input has drained (and flushed) it when the loop waits on it.
  int wait_fd() override {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window_, &info) && info.subsystem == SDL_SYSWM_X11 && info.info.x11.display)
      return ConnectionNumber(info.info.x11.display);
#endif
    // -1 when the window is not on X11 or the build lacks the X11 driver.
    return -1;
  }

  void wake() override {
    SDL_Event event{};
    event.type = wake_type_;
    // One user event of the registered type; SDL's event queue accepts pushes from other threads.
    SDL_PushEvent(&event);
  }

  std::uint64_t x11_window() const override {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    // 0 when SDL cannot describe the window or the window is not on X11.
    if (!SDL_GetWindowWMInfo(window_, &info)) return 0;
#if defined(SDL_VIDEO_DRIVER_X11)
    if (info.subsystem == SDL_SYSWM_X11) return static_cast<std::uint64_t>(info.info.x11.window);
#endif
    return 0;
  }

  bool push_key(std::string_view key_name, bool down) override {
    // An unknown key name returns false and pushes nothing.
    const SDL_Keycode sym = SDL_GetKeyFromName(std::string(key_name).c_str());
    if (sym == SDLK_UNKNOWN) return false;
    // SDL keeps the modifier state from the keys it reads itself; a pushed modifier key
    // must count as held too.
    if (const Uint16 bit = modifier_bit(sym)) {
      const Uint16 state = static_cast<Uint16>(SDL_GetModState());
      // The state is changed before the event is pushed, so modifier_down already answers for the
      // pushed key, and keysym.mod below carries the updated state.
      SDL_SetModState(static_cast<SDL_Keymod>(down ? (state | bit) : (state & ~bit)));
    }
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.windowID = SDL_GetWindowID(window_);
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = sym;
    event.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
    event.key.keysym.mod = static_cast<Uint16>(SDL_GetModState());
    // The pushed event is read back by wait_input or poll_input and translated like a real key.
    return SDL_PushEvent(&event) == 1;
  }

  void push_text(std::string_view utf8) override {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    event.text.windowID = SDL_GetWindowID(window_);
    // At most the buffer's size less one byte is copied into the zeroed event, so the text stays
    // NUL-terminated; a sequence cut at that edge decodes as U+FFFD.
    const std::size_t n = std::min(utf8.size(), sizeof(event.text.text) - 1);
    std::copy(utf8.begin(), utf8.begin() + static_cast<std::ptrdiff_t>(n), event.text.text);
    SDL_PushEvent(&event);
  }

  void push_mouse_button(int x, int y, int button, bool down, int clicks) override {
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.windowID = SDL_GetWindowID(window_);
    event.button.button = static_cast<Uint8>(button);
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    // clicks of 2 (or any even count) make translate report a double_tap instead of a
    // pointer_down.
    event.button.clicks = static_cast<Uint8>(clicks);
    event.button.x = x;
    event.button.y = y;
    SDL_PushEvent(&event);
  }

  void push_mouse_motion(int x, int y) override {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = SDL_GetWindowID(window_);
    event.motion.x = x;
    event.motion.y = y;
    SDL_PushEvent(&event);
  }

  void push_wheel(int x, int y, int steps) override {
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.windowID = SDL_GetWindowID(window_);
    event.wheel.y = steps;
    event.wheel.preciseY = static_cast<float>(steps);
    // Normal direction, so translate keeps the sign of steps.
    event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    event.wheel.mouseX = x;
    event.wheel.mouseY = y;
    SDL_PushEvent(&event);
  }

  std::uint64_t wakeups() const override { return wakeups_; }

 private:
  bool take_pending(Message& out) {
    if (pending_.empty()) return false;
    out = pending_.front();
    pending_.pop_front();
    return true;
  }

  void queue(std::uint32_t id, std::uintptr_t wparam, std::intptr_t lparam) {
    // The target is stamped when the message is queued, so a target change affects only messages
    // queued afterwards.
    pending_.push_back(Message{target_, id, wparam, lparam});
  }

  // A key press or a stylus press ends a blank: the input still goes to the program,
  // followed by the request to present the held picture.
  void end_blank() {
    if (!blanked_) return;
    blanked_ = false;
    // Queued after the message of the press that ended the blank, so the press is delivered first
    // and the expose follows it.
    queue(msg::expose, 0, 0);
  }

  // Turns one SDL event into zero or more messages on pending_. True when it made some.
  bool translate(const SDL_Event& event) {
    const std::size_t before = pending_.size();
    switch (event.type) {
      case SDL_QUIT:
        queue(msg::close, 0, 0);
        break;
      case SDL_WINDOWEVENT:
        switch (event.window.event) {
          case SDL_WINDOWEVENT_EXPOSED:
            // The window surface still holds the last picture, so an exposed window is repainted
            // from it without a message.
            SDL_UpdateWindowSurface(window_);
            break;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            focus_ = true;
            queue(msg::focus, 1, 0);
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            focus_ = false;
            queue(msg::focus, 0, 0);
            break;
          default:
            break;
        }
        break;
      case SDL_KEYDOWN: {
        const int code = key_code_of(event.key.keysym.sym);
        // The character of the key comes as the next event: it travels with the key.
        char32_t character = 0;
        SDL_Event next;
        // Only the next queued event is examined; if it is a text event with exactly one code
        // point, that event is taken and the code point rides on the key. Text with several code
        // points stays queued and goes out as msg::character messages of its own.
        if (SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 && next.type == SDL_TEXTINPUT) {
          int count = 0;
          char32_t first = 0;
          for_each_code_point(next.text.text, [&](char32_t c) {
            if (count++ == 0) first = c;
          });
          if (count == 1) {
            SDL_PeepEvents(&next, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT);
            character = first;
          }
        }
        // A key without a code of its own sends only its character, and does not end a blank.
        if (code == key::none) {
          if (character >= 32) queue(msg::character, character, 0);
          break;
        }
        // Characters below 32 are dropped: Enter arrives as key::enter with character 0, while 'a'
        // arrives as key::a (20) with character 97.
        queue(msg::key_down, static_cast<std::uintptr_t>(code), static_cast<std::intptr_t>(character >= 32 ? character : 0));
        end_blank();
        break;
      }
      case SDL_KEYUP: {
        const int code = key_code_of(event.key.keysym.sym);
        if (code != key::none) queue(msg::key_up, static_cast<std::uintptr_t>(code), 0);
        break;
      }
      case SDL_TEXTINPUT:
        for_each_code_point(event.text.text, [&](char32_t c) {
          if (c >= 32) queue(msg::character, c, 0);
        });
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_LEFT) {
          // Clicks 2, 4, ... are second downs and become double_tap; a third click counts as a
          // fresh pointer_down. A double_tap does not end a blank.
          const bool second = event.button.clicks >= 2 && event.button.clicks % 2 == 0;
          queue(second ? msg::double_tap : msg::pointer_down, 0, pack_point(event.button.x, event.button.y));
          if (!second) end_blank();
        } else if (event.button.button == SDL_BUTTON_RIGHT) {
          queue(msg::hold, 0, pack_point(event.button.x, event.button.y));
        }
        break;
      case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT) queue(msg::pointer_up, 0, pack_point(event.button.x, event.button.y));
        break;
      case SDL_MOUSEMOTION:
        queue(msg::pointer_move, 0, pack_point(event.motion.x, event.motion.y));
        break;
      case SDL_MOUSEWHEEL: {
        int steps = event.wheel.y;
        // Flipped wheels report inverted values; negating keeps positive steps away from the user.
        // A purely horizontal scroll has y = 0 and produces no message.
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) steps = -steps;
        if (steps != 0)
          queue(msg::wheel, static_cast<std::uintptr_t>(static_cast<std::intptr_t>(steps)),
                pack_point(event.wheel.mouseX, event.wheel.mouseY));
        break;
      }
      default:
        break;
    }
    return pending_.size() > before;
  }

  SDL_Window* window_;
  int width_;
  int height_;
  Uint32 wake_type_;
  TargetId target_ = 0;
  bool blanked_ = false;
  bool focus_ = true;
  std::array<SDL_Cursor*, 12> cursors_{};
  std::deque<Message> pending_;
  std::uint64_t wakeups_ = 0;
};

}  // namespace

DisplaySdl::~DisplaySdl() = default;

std::unique_ptr<DisplaySdl> DisplaySdl::open(int width, int height, bool fullscreen, std::string_view title_utf8,
                                             std::string* error) {
  auto fail = [&](const char* what) -> std::unique_ptr<DisplaySdl> {
    // SDL's own error text is appended to the step that failed.
    if (error) *error = std::string(what) + ": " + SDL_GetError();
    return nullptr;
  };
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // Each successful open initialises the video subsystem once; the destructor or the failure paths
  // below quit it again.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail("SDL video");
  // On X11 the window surface goes through the window system's own path: no GPU
  // context, whose threads and timers would wake an idle program. Other video drivers
  // may have no such path and keep SDL's choice.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver && std::string_view(driver) == "x11") SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  Uint32 flags = SDL_WINDOW_SHOWN;
  if (fullscreen) {
    SDL_DisplayMode mode;
    // Fullscreen takes the desktop size of the first display; if that cannot be read, the
    // requested size stays.
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
      width = mode.w;
      height = mode.h;
    }
    flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  }
  // The same 1..32767 range that encode_png accepts.
  if (width < 1 || height < 1 || width > 32767 || height > 32767) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (error) *error = "screen size out of range";
    return nullptr;
  }
  SDL_Window* window = SDL_CreateWindow(std::string(title_utf8).c_str(), SDL_WINDOWPOS_UNDEFINED,
                                        SDL_WINDOWPOS_UNDEFINED, width, height, flags);
  if (!window) {
    // The error text is taken before SDL_QuitSubSystem runs, so it still describes the failed
    // window creation.
    auto result = fail("SDL window");
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return result;
  }
  // The window's real size is read back, in case it differs from the desktop mode.
  if (fullscreen) SDL_GetWindowSize(window, &width, &height);
  // One user event type, reserved only for wake().
  const Uint32 wake_type = SDL_RegisterEvents(1);
  return std::make_unique<DisplaySdlImpl>(window, width, height, wake_type);
}

std::unique_ptr<Display> make_display_sdl(int width, int height, bool fullscreen, std::string_view title_utf8,
                                          std::string* error) {
  // The DisplaySdl pointer converts to its Display base.
  return DisplaySdl::open(width, height, fullscreen, title_utf8, error);
}

}  // namespace platform
