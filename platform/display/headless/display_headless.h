#pragma once
// The display without a screen: what would be shown is kept in memory, input is injected
// by code, and a screenshot is a PNG. Tests and `tunewell-skin render` run the whole user
// interface on it.
//
// With a virtual clock (the headless event loop), a wait for input with nothing injected
// moves that clock to the end of the wait instead of sleeping, so timers fire at once.
//
// Threads: the GUI thread; inject from it too (or from another thread while the GUI
// thread waits: injection wakes the wait).
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/display/display.h"
#include "platform/event_loop/headless/event_loop_headless.h"

namespace platform {

class DisplayHeadless final : public Display {
 public:
  DisplayHeadless(int width, int height, EventLoopHeadless* virtual_clock = nullptr);

  // Display
  int width() const override { return width_; }
  int height() const override { return height_; }
  void set_input_target(TargetId target) override { target_ = target; }
  void present(const std::uint32_t* pixels, int stride, ScreenRect changed) override;
  void set_title(std::string_view utf8) override { title_ = std::string(utf8); }
  void set_cursor(SystemCursor cursor) override { cursor_ = cursor; }
  void set_visible(bool visible) override { visible_ = visible; }
  void capture_pointer(bool capture) override { captured_ = capture; }
  void show_input_panel(bool show) override { input_panel_ = show; }
  void message_box(std::string_view caption_utf8, std::string_view text_utf8) override;
  // An in-memory clipboard, empty at first.
  std::string clipboard_text(std::size_t max_bytes) const override;
  bool set_clipboard_text(std::string_view utf8) override;
  bool modifier_down(int key_code) const override;
  bool has_focus() const override { return focus_; }
  void set_blanked(bool blanked) override;
  bool is_blanked() const override { return blanked_; }

  // InputSource
  bool wait_input(int timeout_ms, Message& out) override;
  bool poll_input(Message& out) override;
  void wake() override;

  // Input, queued in order; each becomes the message the sdl backend makes of it.
  void key_down(int key_code, char32_t character = 0);
  void key_up(int key_code);
  void type(char32_t character);  // a character without its key (an input method's)
  void press(int x, int y);       // stylus down (left button)
  void release(int x, int y);
  void move(int x, int y);
  void double_tap(int x, int y);  // the second down of a double click
  void hold(int x, int y);        // right click
  void wheel(int x, int y, int steps);
  void tap(int x, int y) {
    press(x, y);
    release(x, y);
  }
  void set_focus(bool focus);     // the desktop gave or took the keyboard focus
  std::size_t pending_input() const;

  // What the window shows: black while blanked. Rows top-down, width() pixels each.
  std::vector<std::uint32_t> screenshot() const;
  std::uint32_t pixel(int x, int y) const;
  bool save_png(const std::string& path) const;
  int presents() const { return presents_; }

  const std::string& title() const { return title_; }
  SystemCursor cursor() const { return cursor_; }
  bool is_visible() const { return visible_; }
  bool pointer_captured() const { return captured_; }
  bool input_panel_shown() const { return input_panel_; }
  struct Box {
    std::string caption;
    std::string text;
  };
  // Message boxes shown so far; they never block.
  const std::vector<Box>& message_boxes() const { return boxes_; }

 private:
  void inject(std::uint32_t id, std::uintptr_t wparam, std::intptr_t lparam);
  bool take_locked(Message& out);
  void apply(const Message& message);

  int width_;
  int height_;
  EventLoopHeadless* clock_;
  TargetId target_ = 0;
  std::vector<std::uint32_t> shown_;
  int presents_ = 0;
  std::string title_;
  SystemCursor cursor_ = SystemCursor::arrow;
  bool visible_ = true;
  bool captured_ = false;
  bool input_panel_ = false;
  bool focus_ = true;
  bool blanked_ = false;
  bool modifiers_[4] = {};
  std::vector<Box> boxes_;
  std::string clipboard_;

  mutable std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<Message> input_;
  bool woken_ = false;
};

}  // namespace platform
