/*
 * Implements the buttons' press handling. Three flags (stylus, key, code) make up is_pressed, and
 * a click fires only when a press ends while no other source still holds the button. look_state
 * picks the current look, which drives painting and the hit test. Input and state changes are
 * passed on to the platform variant when one exists. The button's skin values are read after
 * Control's, both in the constructor and in refresh_skin.
 */
#include "skinner/controls/control_button_base.h"

#include "skinner/graphics/canvas_impl.h"

namespace skinner {

ControlButtonBase::ControlButtonBase(Container& parent, std::u16string_view name, SkinBinding binding)
    : Control(parent, name, binding) {
  read_button_skin_values();
}

ControlButtonBase::~ControlButtonBase() = default;

bool ControlButtonBase::on_action(std::u16string_view command) {
  // A disabled button refuses the action. The click is placed at the centre, as for presses by key
  // or code.
  if (command != id() || !is_enabled()) return false;
  return click(centre_click());
}

bool ControlButtonBase::want_focus() const {
  return Control::want_focus() && variant_ != nullptr && variant_->allows_focus();
}

void ControlButtonBase::on_focus_lost(Control* new_focus, bool flag) {
  Control::on_focus_lost(new_focus, flag);
  pressed_by_key_ = false;
  invalidate();
}

void ControlButtonBase::on_shown_changed(bool shown) {
  if (variant_) variant_->on_shown_changed(shown);
}

void ControlButtonBase::on_enabled_changed(bool enabled) {
  if (variant_) variant_->on_enabled_changed(enabled);
}

void ControlButtonBase::paint(CanvasImpl& canvas, Point /*dirty_position*/, Point /*dirty_size*/) {
  // Without a variant, or with one that does not draw, nothing is painted at all, not even the
  // focus picture.
  if (!variant_ || !variant_->draws()) return;
  const Look& look = current_look();
  canvas.draw_picture(look.picture, position(), size());
  if (is_focused()) canvas.draw_picture(focus_picture(), position(), size());
  // The text box is inset by the borders: position (10,20), size (100,30) and borders (4,2) on
  // both sides give text at (14,22) with size (92,26).
  canvas.draw_text(font_or_default(look.font), text_, look.colour, position() + border_min_,
                   size() - border_min_ - border_max_, static_cast<int>(horizontal_alignment_),
                   static_cast<int>(vertical_alignment_));
}

bool ControlButtonBase::contains(Point point) const {
  if (!variant_ || !variant_->draws() || !Control::contains(point)) return false;
  const Picture& picture = current_look().picture;
  // A look without a bitmap counts its whole rectangle as a hit; otherwise transparent pixels let
  // the stylus fall through.
  return !picture.has_bitmap() || !picture.is_transparent_at(point, position(), size());
}

void ControlButtonBase::on_pointer_move(Point point) {
  if (variant_) variant_->on_pointer_move(point, false);
}

void ControlButtonBase::on_pointer_down(Point point, bool flag) {
  // A press only marks the button; the click waits for the matching up.
  pressed_by_stylus_ = true;
  invalidate();
  if (variant_) variant_->on_pointer_down(point, flag);
}

void ControlButtonBase::on_pointer_up(Point point, bool flag) {
  // The state is read before the stylus flag is cleared. If the key or code still holds the
  // button, releasing the stylus does not click, and the later release of that press clicks
  // instead.
  const bool was_pressed = is_pressed();
  const bool held_elsewhere = pressed_by_key_ || pressed_by_code_;
  pressed_by_stylus_ = false;
  if (variant_) variant_->on_pointer_up(point, flag);
  invalidate();
  // The click needs the up to land on the button, using the same opaque-pixel test as hit testing,
  // while the button is enabled.
  if (was_pressed && !held_elsewhere && contains(point) && is_enabled()) click({flag, point});
}

bool ControlButtonBase::on_key_down(Key key) {
  // Only the enter key presses. Returning true consumes the key, so it does not travel up the
  // listener chain.
  if (key != Key::enter) return false;
  pressed_by_key_ = true;
  invalidate();
  return true;
}

bool ControlButtonBase::on_key_up(Key key) {
  if (key != Key::enter) return false;
  const bool was_pressed = is_pressed();
  pressed_by_key_ = false;
  invalidate();
  // Clicks only when the key's press was the last one holding the button.
  if (was_pressed && !pressed_by_stylus_ && !pressed_by_code_ && is_enabled()) click(centre_click());
  return true;
}

void ControlButtonBase::refresh_skin() {
  Control::refresh_skin();
  read_button_skin_values();
}

void ControlButtonBase::set_text(std::u16string_view text) { show_text(text); }

bool ControlButtonBase::click(const ClickInfo& info) {
  if (variant_) variant_->on_click(info);
  return on_click(*this, info);
}

const Looks& ControlButtonBase::looks() const { return looks_; }

void ControlButtonBase::set_pressed(bool flag) {
  const bool was_pressed = is_pressed();
  pressed_by_code_ = flag;
  invalidate();
  // Clicks only when this release leaves no press at all. If the stylus still holds the button,
  // set_pressed(false) just clears the code flag.
  if (was_pressed && !is_pressed() && is_enabled()) click(centre_click());
}

LookState ControlButtonBase::look_state() const {
  // Disabled wins over pressed, so a disabled button pressed by code still shows the disabled
  // look.
  if (!is_enabled()) return LookState::disabled;
  if (is_pressed()) return LookState::pressed;
  if (is_hot()) return LookState::highlighted;
  return LookState::normal;
}

ClickInfo ControlButtonBase::centre_click() const {
  // Integer halves: size (101,31) puts the click at position plus (50,15).
  const Point half{size().x / 2, size().y / 2};
  return {false, position() + half};
}

void ControlButtonBase::show_text(std::u16string_view text) {
  // Unchanged text returns early, so the variant is not told and nothing is repainted.
  if (text == text_) return;
  text_ = text;
  if (variant_) variant_->on_text_changed(text_);
  invalidate();
}

void ControlButtonBase::read_button_skin_values() {
  if (binding() == SkinBinding::detached) return;  // driven by code
  border_min_ = skin_point(u"BorderMin", Point{});
  // BorderMax defaults to BorderMin, so a skin giving only BorderMin gets equal borders.
  border_max_ = skin_point(u"BorderMax", border_min_);
  looks_ = read_looks(*this, u"");
  // Text and Action default to their current values, so values set by code survive a skin that
  // omits them.
  show_text(skin_text(u"Text", text_));
  horizontal_alignment_ = horizontal_alignment_from_text(skin_text(u"HAlignment", u""), HAlignment::center);
  vertical_alignment_ = vertical_alignment_from_text(skin_text(u"VAlignment", u""), VAlignment::vcenter);
  action_ = button_action_from_text(skin_text(u"Action", u""), action_);
}

}  // namespace skinner
