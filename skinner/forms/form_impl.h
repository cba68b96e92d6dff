#pragma once
// The window side of a Form: owns the form's window, turns its messages into container
// input, paints the form (double-buffered, or directly when "Flicker" is set), keeps the
// dirty rectangle and the back buffer, and gives the controls their services: repaints,
// timers, modifier keys, the cursor, the input panel and message boxes.
//
// Private messages of its own replace the window messages of the design it follows: the
// end of a modal loop is a flag set by a posted msg::end_modal, and the key with its
// character arrives as one message from the display.
//
// Threads: main thread only.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "skinner/graphics/bitmap.h"
#include "skinner/forms/control_subclass.h"
#include "skinner/controls/form_services.h"
#include "skinner/forms/form_menu_host.h"
#include "skinner/forms/form_window.h"
#include "skinner/menus/menu_manager_impl.h"

namespace skinner {

class DeviceScreen;
class Form;

namespace form_msg {
constexpr std::uint32_t end_modal = 0x0421;  // ends the form's modal loop
}  // namespace form_msg

class FormImpl final : public ControlSubclass, public FormServices {
 public:
  // The id of the timer that decides a tap-and-hold; outside the range of form timers.
  static constexpr std::uintptr_t gesture_timer = 0x100000001ull;
  // How long a press must be held still to be a tap-and-hold, and how far it may move.
  static constexpr std::uint32_t hold_ms = 500;
  static constexpr int hold_slop = 3;

  // Reads "Flicker" and makes the window ("Loading...", visible; owned by the parent's
  // window when there is a parent).
  FormImpl(Form& form, Form* parent, DeviceScreen& screen);
  ~FormImpl() override;

  // FormServices
  void invalidate(Point position, Point size) override;
  std::int32_t start_timer(double seconds) override;
  void stop_timer(std::int32_t id) override;
  bool key_state(Key key) override;
  void set_cursor(Cursor cursor) override;
  void show_input_panel(bool show) override;
  void message_box(std::u16string_view text, std::u16string_view caption) override;
  Form& form() override { return *form_; }
  const Font* default_font() const override;
  // The menu at the point is a popup over the screen, run until it closes.
  MenuEntry context_menu(const std::vector<MenuEntry>& entries, Point point, HAlignment horizontal,
                         VAlignment vertical) override;
  MenuHost* menu_host() override { return &menu_host_; }
  // The device's variants (skinner/menus/button_variants.h).
  std::unique_ptr<ControlButtonImpl> button_variant(ControlButtonBase& button, ButtonAction action,
                                                    bool check_box) override;
  // The display's clipboard, read up to clipboard_byte_limit bytes.
  std::u16string clipboard_text() override;
  void set_clipboard_text(std::u16string_view text) override;
  static constexpr std::size_t clipboard_byte_limit = std::size_t{1} << 20;

  // Makes the whole form dirty and drops the back buffer.
  void invalidate_all();

  FormWindow& window() { return window_; }
  const FormWindow& window() const { return window_; }
  DeviceScreen& screen() const { return window_.screen(); }
  bool is_popup() const { return window_.is_popup(); }
  void set_popup(bool popup) { window_.set_popup(popup); }
  bool flicker() const { return flicker_; }
  PixelRect dirty() const { return dirty_; }
  const Bitmap* back_buffer() const { return back_buffer_ ? &*back_buffer_ : nullptr; }
  // The implementation of the registered ControlMenuMain; null without one.
  MenuManagerImpl* menu_manager() const;
  bool channel_pressed(int channel) const { return pressed_[channel]; }

  // The modal loop's end: set by msg::end_modal, cleared when a loop starts.
  bool end_requested() const { return end_requested_; }
  void clear_end_request() { end_requested_ = false; }

  // The program's device tests, decided by the screen (once per run: the program has
  // one screen). Version 5 or later: a Smartphone, or a Pocket PC whose version (the
  // screen's os_version) is above 4.
  static bool is_smartphone(const DeviceScreen& screen);
  static bool is_pocket_pc_5(const DeviceScreen& screen);

  std::intptr_t on_message(const platform::Message& message, bool& pass_on) override;

 private:
  std::intptr_t handle(const platform::Message& message, bool& handled);
  void paint();
  void on_close();
  void on_activate(bool active);
  void on_key_down(int code, char32_t character);
  void on_character(char32_t character);
  bool text_input(char32_t character);
  void pointer_down(Point point);
  void pointer_move(Point point);
  void pointer_up(Point point);
  void resolve_gesture_as_tap();
  void channel_down(int channel, Point point, bool flag);
  void channel_up(int channel, Point point);
  void release_channels();

  Form* form_;
  Form* parent_;
  FormWindow window_;
  FormMenuHost menu_host_;
  std::array<bool, 3> pressed_{};
  std::array<bool, 3> double_tap_{};
  Point last_pointer_{-1, -1};
  bool flicker_ = false;
  PixelRect dirty_{};
  std::optional<Bitmap> back_buffer_;
  bool drop_back_buffer_ = false;
  Bitmap direct_surface_;  // the window's own pixels when painting directly
  std::optional<Point> gesture_point_;  // a press waiting to become a tap or a tap-and-hold
  bool end_requested_ = false;
};

}  // namespace skinner
