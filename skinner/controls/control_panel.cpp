/*
 * Builds a control that holds a second set of controls: the panel owns an inner Container named
 * after its "FormTemplate" skin text and acting as that container's listener, and it forwards most
 * panel events to it. Construction and refresh_skin follow a fixed order: the panel's own values,
 * then the inner container's name and state, then the background, which depends on that name. The
 * pointer, hold and secondary handlers each map to one input channel of the inner container. Hit
 * testing, painting, layout and timers consult the inner container as well as the panel itself.
 */
#include "skinner/controls/control_panel.h"

#include <algorithm>

#include "skinner/graphics/canvas_impl.h"
#include "skinner/controls/control_factory.h"
#include "skinner/skin/properties.h"

namespace skinner {

// Factory entry point; the panel it makes always uses the named skin binding, whatever binding
// other controls get.
std::unique_ptr<Control> make_auto_panel(Container& container, std::u16string_view name) {
  return std::make_unique<ControlPanel>(container, name, SkinBinding::named);
}

ControlPanel::ControlPanel(Container& parent, std::u16string_view name, SkinBinding binding)
    : Control(parent, name, binding),
      inner_(parent.services(), parent.properties(), skin_text(u"FormTemplate", u""), SkinBinding::named, this) {
  // The skin's "Visible" and "Enabled" were applied while the panel was only a Control:
  // the inner container starts from the panel's effective state.
  inner_.set_shown(is_shown());
  // Without these two calls the inner controls could show or accept input inside a panel the skin
  // starts hidden or disabled.
  inner_.set_enabled(is_enabled());
  // Read before the controls are created because it reads inner_.name(), which the member
  // initialiser has already set from "FormTemplate".
  read_background();
  inner_.layout(position(), size());
  // Runs last, so the template's controls are created in a container that already has the panel's
  // rectangle.
  inner_.create_skin_controls();
}

ControlPanel::~ControlPanel() = default;

bool ControlPanel::on_focus_request() {
  // The panel first becomes the focused control of its own container, and then asks that container
  // to gain focus in turn; the result reports whether the whole chain agreed.
  parent().set_focus(this);
  return parent().on_focus_request();
}

// False when no inner control has focus, so activating an empty or unfocused panel does nothing.
bool ControlPanel::on_activate() { return inner_.focused() != nullptr && inner_.focused()->on_activate(); }

void ControlPanel::on_focus_gained() {
  // Repaints so that Control::paint can draw the focus picture over the inner controls.
  invalidate();
  inner_.set_active(true);
}

void ControlPanel::on_focus_lost(Control* /*new_focus*/, bool /*flag*/) {
  inner_.set_active(false);
  invalidate();
}

void ControlPanel::on_shown_changed(bool shown) { inner_.set_shown(shown); }

void ControlPanel::on_enabled_changed(bool enabled) { inner_.set_enabled(enabled); }

bool ControlPanel::wants_gestures(Point point) const { return inner_.gestures_at(point); }

// Layers back to front: a picture without a bitmap draws nothing here, which leaves the parent
// visible behind the inner controls.
void ControlPanel::paint(CanvasImpl& canvas, Point dirty_position, Point dirty_size) {
  canvas.draw_picture(background_, position(), size());
  inner_.paint(canvas, dirty_position, dirty_size);
  Control::paint(canvas, dirty_position, dirty_size);
}

bool ControlPanel::contains(Point point) const {
  // Inner controls are tested first, so a control that sits over a transparent part of the
  // background still receives taps.
  if (inner_.any_control_at(point)) return true;
  return Control::contains(point) && background_.has_bitmap() &&
         !background_.is_transparent_at(point, position(), size());
}

void ControlPanel::on_pointer_move(Point point) { inner_.pointer_move(point); }
void ControlPanel::on_hot_leave(Control* /*new_hot*/) { inner_.release_hot(); }
// Each pair below maps one panel event to one inner channel: tap, hold or secondary.
void ControlPanel::on_pointer_down(Point point, bool flag) { inner_.pointer_down(Channel::tap, point, flag); }
void ControlPanel::on_pointer_up(Point point, bool flag) { inner_.pointer_up(Channel::tap, point, flag); }
void ControlPanel::on_hold_down(Point point, bool flag) { inner_.pointer_down(Channel::hold, point, flag); }
void ControlPanel::on_hold_up(Point point, bool flag) { inner_.pointer_up(Channel::hold, point, flag); }
void ControlPanel::on_secondary_down(Point point, bool flag) { inner_.pointer_down(Channel::secondary, point, flag); }
void ControlPanel::on_secondary_up(Point point, bool flag) { inner_.pointer_up(Channel::secondary, point, flag); }

void ControlPanel::on_pointer_other(std::int32_t value1, std::int32_t value2) { inner_.pointer_other(value1, value2); }

bool ControlPanel::on_text(std::u16string_view text) { return inner_.on_text(text); }
bool ControlPanel::on_key_down(Key key) { return inner_.on_key_down(key); }
bool ControlPanel::on_key_up(Key key) { return inner_.on_key_up(key); }

void ControlPanel::dispatch_timer(std::int32_t id) {
  // The panel's own timer runs before any inner control sees the same id.
  Control::dispatch_timer(id);
  inner_.on_timer_message(id);
}

void ControlPanel::set_rect(Point position, Point size) {
  Control::set_rect(position, size);
  // The order matters: the inner layout uses the rectangle that Control::set_rect has just stored.
  inner_.layout(position, size);
}

Point ControlPanel::min_size() const {
  const Point own = design_size(), inner = inner_.min_size();
  // Example: a design size of (100, 40) and an inner minimum of (80, 60) give (100, 60).
  return {std::max(own.x, inner.x), std::max(own.y, inner.y)};
}

void ControlPanel::refresh_skin() {
  Control::refresh_skin();
  // Renaming comes before the inner refresh so that the auto controls are rebuilt from the new
  // template section.
  inner_.set_name(skin_text(u"FormTemplate", u""));
  inner_.refresh_skin();
  // Runs last because the form-level lookup uses the new inner name.
  read_background();
}

Container* ControlPanel::as_container() { return &inner_; }

void ControlPanel::set_background(const Picture& picture) {
  background_ = picture;
  invalidate();
}

void ControlPanel::read_background() {
  background_ = skin_picture(u"Background", Picture());
  // When the form section has no "Background", the panel-level picture passed as the default
  // stays; an empty template name skips the lookup.
  if (!inner_.name().empty()) background_ = properties().get_form_picture(inner_.name(), u"Background", background_);
}

}  // namespace skinner
