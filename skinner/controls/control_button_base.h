#pragma once
// The common part of buttons, check boxes and pictures: four state looks with a text,
// presses from the stylus, the action key and code, and on_click when a press ends on
// the button. How the button exists on the device is its platform variant's business
// (ControlButtonImpl); the concrete classes choose and rebuild it.
//
// Threads: main thread only.
#include <memory>
#include <string>
#include <string_view>

#include "skinner/controls/alignment.h"
#include "skinner/controls/control.h"
#include "skinner/controls/control_button_impl.h"
#include "skinner/controls/look.h"

namespace skinner {

class ControlButtonBase : public Control {
 public:
  ControlButtonBase(Container& parent, std::u16string_view name, SkinBinding binding);
  ~ControlButtonBase() override;

  // Clicks when the command is the button's id; any other command is dropped.
  bool on_action(std::u16string_view command) override;
  // The control's flag and the variant's permission.
  bool want_focus() const override;
  // Ends a key press without a click.
  void on_focus_lost(Control* new_focus, bool flag) override;
  void on_shown_changed(bool shown) override;
  void on_enabled_changed(bool enabled) override;
  void paint(CanvasImpl& canvas, Point dirty_position, Point dirty_size) override;
  // Inside the rectangle and, when the current look has a picture, on an opaque pixel of
  // it; never for a variant that does not draw.
  bool contains(Point point) const override;
  void on_pointer_move(Point point) override;
  void on_pointer_down(Point point, bool flag) override;
  void on_pointer_up(Point point, bool flag) override;
  bool on_key_down(Key key) override;
  bool on_key_up(Key key) override;
  void refresh_skin() override;

  // Shows the text; tells the variant when it changed.
  virtual void set_text(std::u16string_view text);
  // Tells the variant, then raises on_click on the button itself (which passes it up);
  // the answer is the listener chain's.
  virtual bool click(const ClickInfo& info);
  // The looks painting uses.
  virtual const Looks& looks() const;

  // The press by code (the form's Return and Escape buttons): releasing the last press
  // clicks, as the action key does.
  void set_pressed(bool flag);
  bool is_pressed() const { return pressed_by_stylus_ || pressed_by_key_ || pressed_by_code_; }
  bool pressed_by_stylus() const { return pressed_by_stylus_; }
  bool pressed_by_key() const { return pressed_by_key_; }
  bool pressed_by_code() const { return pressed_by_code_; }

  // Disabled, else pressed, else hot (highlighted), else normal.
  LookState look_state() const;
  const Look& current_look() const { return look_of(looks(), look_state()); }

  const std::u16string& text() const { return text_; }
  ButtonAction action() const { return action_; }
  HAlignment horizontal_alignment() const { return horizontal_alignment_; }
  VAlignment vertical_alignment() const { return vertical_alignment_; }
  Point border_min() const { return border_min_; }
  Point border_max() const { return border_max_; }
  // Null only while the concrete class has not made it yet.
  ControlButtonImpl* variant() const { return variant_.get(); }

 protected:
  void set_variant(std::unique_ptr<ControlButtonImpl> variant) { variant_ = std::move(variant); }
  // The click information of a press by key or code: the centre, no double tap.
  ClickInfo centre_click() const;
  // set_text of this class, whatever a subclass makes of set_text.
  void show_text(std::u16string_view text);

 private:
  void read_button_skin_values();

  Point border_min_, border_max_;
  std::unique_ptr<ControlButtonImpl> variant_;
  ButtonAction action_ = ButtonAction::nothing;
  Looks looks_;
  HAlignment horizontal_alignment_ = HAlignment::center;
  VAlignment vertical_alignment_ = VAlignment::vcenter;
  bool pressed_by_stylus_ = false;
  bool pressed_by_key_ = false;
  bool pressed_by_code_ = false;
  std::u16string text_;
};

}  // namespace skinner
