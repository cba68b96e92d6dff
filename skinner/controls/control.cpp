/*
 * Implements the base control. The constructor reads the common skin values and then registers
 * with the container, and the destructor unregisters. Most hooks are empty defaults for
 * subclasses, and pointer_down and pointer_up pick the hook by channel. Changes to visibility,
 * enablement and the focus wish keep the container's focus consistent: focus moves forward from a
 * control that can no longer hold it, and a newly eligible control takes it when nothing is
 * focused. Skin lookups map the binding to a section and an entry of the container's Properties
 * through skin_place, and invalidation and timers go through the container's FormServices.
 */
#include "skinner/controls/control.h"

#include "skinner/graphics/canvas_impl.h"
#include "skinner/controls/container.h"
#include "skinner/controls/form_services.h"
#include "skinner/skin/properties.h"

namespace skinner {

// The match is exact and case-sensitive, so "min_side", an empty text or any unknown text all give
// min_side.
Anchor anchor_from_text(std::u16string_view text) {
  if (text == u"BOTH_SIDE") return Anchor::both_side;
  if (text == u"MAX_SIDE") return Anchor::max_side;
  if (text == u"RATIO") return Anchor::ratio;
  if (text == u"CENTER") return Anchor::center;
  return Anchor::min_side;
}

Control::Control(Container& parent, std::u16string_view name, SkinBinding binding)
    : binding_(binding), parent_(&parent) {
  // A template control keeps an empty id, so the container's duplicate-id check never fires for
  // it.
  if (binding_ == SkinBinding::template_)
    template_name_ = name;
  else
    id_ = name;
  // Virtual calls made while reading (want_focus, on_shown_changed, on_enabled_changed) resolve to
  // Control's own versions here, because the subclass part is not built yet. The focus calls
  // inside set_visible and set_want_focus reach the container before this control is in its list.
  read_common_skin_values();
  parent_->register_control(*this);
}

// Dereferences the parent, so the container must still exist when a control is destroyed.
Control::~Control() { parent_->unregister_control(*this); }

void Control::set_z_order(std::int32_t value) {
  z_order_ = value;
  // The stable sort keeps registration order among controls with equal z order.
  parent_->sort_controls();
}

void Control::set_want_focus(bool flag) {
  want_focus_ = flag;
  // want_focus() is virtual, so conditions that a subclass adds count too. A focused control that
  // stops wanting focus passes it forward.
  if (!want_focus() && parent_->focused() == this) parent_->move_focus(true);
}

bool Control::want_focus() const { return want_focus_; }

bool Control::on_activate() { return false; }

void Control::on_focus_gained() { invalidate(); }

void Control::on_focus_lost(Control* /*new_focus*/, bool /*flag*/) { invalidate(); }

void Control::on_shown_changed(bool /*shown*/) {}

bool Control::wants_gestures(Point /*point*/) const { return gestures_; }

void Control::on_enabled_changed(bool /*enabled*/) {}

void Control::paint(CanvasImpl& canvas, Point /*dirty_position*/, Point /*dirty_size*/) {
  // The base paints only the focus picture; subclasses that draw more override this.
  if (is_focused()) canvas.draw_picture(focus_picture_, position_, size_);
}

Cursor Control::cursor() const { return cursor_; }

// The rectangle is half-open: at x 10 with width 5, x 10 to 14 is inside and 15 is not.
bool Control::contains(Point point) const {
  // 64-bit sums: a rectangle near the end of the 32-bit range must not wrap.
  return position_.x <= point.x && std::int64_t{point.x} < std::int64_t{position_.x} + size_.x &&
         position_.y <= point.y && std::int64_t{point.y} < std::int64_t{position_.y} + size_.y;
}

void Control::on_hot_enter() {}
void Control::on_pointer_move(Point /*point*/) {}
void Control::on_hot_leave(Control* /*new_hot*/) {}
void Control::on_pointer_down(Point /*point*/, bool /*flag*/) {}
void Control::on_pointer_up(Point /*point*/, bool /*flag*/) {}
void Control::on_hold_down(Point /*point*/, bool /*flag*/) {}
void Control::on_hold_up(Point /*point*/, bool /*flag*/) {}
void Control::on_secondary_down(Point /*point*/, bool /*flag*/) {}
void Control::on_secondary_up(Point /*point*/, bool /*flag*/) {}
void Control::on_pointer_other(std::int32_t /*value1*/, std::int32_t /*value2*/) {}
bool Control::on_text(std::u16string_view /*text*/) { return false; }
bool Control::on_key_down(Key /*key*/) { return false; }
bool Control::on_key_up(Key /*key*/) { return false; }
void Control::on_timer(std::int32_t /*id*/) {}

void Control::dispatch_timer(std::int32_t id) {
  // Zero means no timer runs, so id 0 never reaches on_timer. An id belonging to another control's
  // timer is ignored as well.
  if (id != 0 && id == timer_id_) on_timer(id);
}

void Control::set_rect(Point position, Point size) {
  // An unchanged rectangle returns without any repaint.
  if (position == position_ && size == size_) return;
  // The old area is invalidated before the change and the new one after it, so both get repainted.
  // Neither happens while the control is hidden.
  invalidate();
  position_ = position;
  size_ = size;
  invalidate();
}

Point Control::min_size() const { return design_size_; }

void Control::refresh_skin() { read_common_skin_values(); }

Container* Control::as_container() { return nullptr; }

void Control::pointer_down(Channel channel, Point point, bool flag) {
  switch (channel) {
    case Channel::tap: on_pointer_down(point, flag); break;
    case Channel::secondary: on_secondary_down(point, flag); break;
    case Channel::hold: on_hold_down(point, flag); break;
  }
}

void Control::pointer_up(Channel channel, Point point, bool flag) {
  switch (channel) {
    case Channel::tap: on_pointer_up(point, flag); break;
    case Channel::secondary: on_secondary_up(point, flag); break;
    case Channel::hold: on_hold_up(point, flag); break;
  }
}

void Control::set_visible(bool flag) {
  // was_shown includes the parent's state. With the parent hidden, set_visible(true) on a control
  // that is already visible still differs from it, so it notifies on_shown_changed(false) and
  // invalidates.
  const bool was_shown = is_shown();
  visible_ = flag;
  if (flag != was_shown) {
    // services().invalidate is called directly because invalidate() skips a control that is no
    // longer shown.
    on_shown_changed(flag && parent_->is_shown());
    // Also when now hidden: the area it covered must be repainted without it.
    parent_->services().invalidate(position_, size_);
  }
  if (!visible_ && parent_->focused() == this) parent_->move_focus(true);
  // Only the control's own visible and enabled flags are checked here, not those of the parent.
  if (visible_ && enabled_ && want_focus() && parent_->focused() == nullptr) parent_->set_focus(this);
}

void Control::set_enabled(bool flag) {
  // As in set_visible, was_enabled includes the parent, so the notification carries the effective
  // state.
  const bool was_enabled = is_enabled();
  enabled_ = flag;
  if (flag != was_enabled) {
    on_enabled_changed(flag && parent_->is_enabled());
    invalidate();
  }
  if (!enabled_ && parent_->focused() == this) parent_->move_focus(true);
}

void Control::set_design_rect(Point position, Point size) {
  design_position_ = position;
  design_size_ = size;
}

void Control::set_anchors(Anchor x, Anchor y) {
  anchor_x_ = x;
  anchor_y_ = y;
}

bool Control::is_shown() const { return visible_ && parent_->is_shown(); }

bool Control::is_enabled() const { return enabled_ && parent_->is_enabled(); }

bool Control::is_hot() const { return parent_->hot() == this; }

bool Control::is_focused() const { return parent_->is_focused(this); }

void Control::invalidate() {
  // Nothing is queued while hidden; set_visible does its own invalidation when the shown state
  // changes.
  if (is_shown()) parent_->services().invalidate(position_, size_);
}

void Control::start_timer(double seconds) {
  // Stopping first means a control holds at most one timer, and the new id replaces the old one.
  stop_timer();
  timer_id_ = parent_->services().start_timer(seconds);
}

void Control::stop_timer() {
  // A zero id means no timer is running, so a second stop does nothing.
  if (timer_id_ == 0) return;
  parent_->services().stop_timer(timer_id_);
  timer_id_ = 0;
}

void Control::take_focus() {
  // After setting the focus, the container's request hook is called; Control's own
  // on_focus_request only returns false.
  parent_->set_focus(this);
  parent_->on_focus_request();
}

namespace {

// Where a control's skin values live: with Named binding the section is the container's
// name and the entry the control's id; with Template binding the section is empty (a
// kind) and the entry the template name. Detached controls read nothing.
bool skin_place(const Control& control, std::u16string_view& section, std::u16string_view& entry) {
  switch (control.binding()) {
    case SkinBinding::named:
      section = control.parent().name();
      entry = control.id();
      return true;
    case SkinBinding::template_:
      // An empty section selects the shared kinds, not the container's section.
      section = {};
      entry = control.template_name();
      return true;
    case SkinBinding::detached: break;
  }
  return false;
}

}  // namespace

Color Control::skin_color(std::u16string_view key, Color default_value) const {
  std::u16string_view section, entry;
  if (!skin_place(*this, section, entry)) return default_value;
  return properties().get_color(section, entry, key, default_value);
}

std::u16string Control::skin_text(std::u16string_view key, std::u16string_view default_value) const {
  std::u16string_view section, entry;
  // The default is copied into a new string, as the lookup's result is.
  if (!skin_place(*this, section, entry)) return std::u16string(default_value);
  return properties().get_string(section, entry, key, default_value);
}

// skin_int reads get_raw_int and skin_scaled_int reads get_int; without a skin place both return
// the default untouched.
std::int32_t Control::skin_int(std::u16string_view key, std::int32_t default_value) const {
  std::u16string_view section, entry;
  if (!skin_place(*this, section, entry)) return default_value;
  return properties().get_raw_int(section, entry, key, default_value);
}

std::int32_t Control::skin_scaled_int(std::u16string_view key, std::int32_t default_value) const {
  std::u16string_view section, entry;
  if (!skin_place(*this, section, entry)) return default_value;
  return properties().get_int(section, entry, key, default_value);
}

Point Control::skin_point(std::u16string_view key, Point default_value) const {
  std::u16string_view section, entry;
  if (!skin_place(*this, section, entry)) return default_value;
  return properties().get_point(section, entry, key, default_value);
}

Cursor Control::skin_cursor(std::u16string_view key, Cursor default_value) const {
  std::u16string_view section, entry;
  if (!skin_place(*this, section, entry)) return default_value;
  return properties().get_cursor(section, entry, key, default_value);
}

Picture Control::skin_picture(std::u16string_view key, const Picture& default_value) const {
  std::u16string_view section, entry;
  if (!skin_place(*this, section, entry)) return default_value;
  return properties().get_picture(section, entry, key, default_value);
}

Font Control::skin_font(std::u16string_view key, const Font& default_value) const {
  std::u16string_view section, entry;
  if (!skin_place(*this, section, entry)) return default_value;
  return properties().get_font(section, entry, key, default_value);
}

const Font& Control::font_or_default(const Font& own) const {
  // When neither the own font nor the form's default has a face, own is returned anyway. The
  // result refers to own or to the services' font, so it must not outlive them.
  if (own.has_rep()) return own;
  const Font* fallback = parent_->services().default_font();
  return fallback ? *fallback : own;
}

Properties& Control::properties() const { return parent_->properties(); }

// Events a control leaves unhandled pass up to its container.
Listener* Control::next_listener() { return parent_; }

bool Control::on_focus_request() { return false; }

void Control::read_common_skin_values() {
  // Detached controls keep whatever code set, on a refresh as well.
  if (binding_ == SkinBinding::detached) return;
  // Cursor, anchors, Focus, TabOrder, Position and Size fall back to fixed defaults, so a key
  // dropped from the skin resets them on the next refresh.
  cursor_ = skin_cursor(u"Cursor", Cursor::none);
  anchor_x_ = anchor_from_text(skin_text(u"AnchorX", u"MIN_SIDE"));
  anchor_y_ = anchor_from_text(skin_text(u"AnchorY", u"MIN_SIDE"));
  focus_picture_ = skin_picture(u"Focus", Picture());
  tab_order_ = skin_int(u"TabOrder", 0);
  design_position_ = skin_point(u"Position", Point{});
  design_size_ = skin_point(u"Size", Point{});
  // Visible, Enabled, Gestures, ZOrder and WantFocus default to their current values, so values
  // set by code survive a skin that omits these keys.
  set_visible(skin_int(u"Visible", visible_ ? 1 : 0) != 0);
  set_enabled(skin_int(u"Enabled", enabled_ ? 1 : 0) != 0);
  gestures_ = skin_int(u"Gestures", gestures_ ? 1 : 0) != 0;
  // Stored without re-sorting: the container sorts once after refreshing every control.
  z_order_ = skin_int(u"ZOrder", z_order_);
  set_want_focus(skin_int(u"WantFocus", want_focus_ ? 1 : 0) != 0);
}

}  // namespace skinner
