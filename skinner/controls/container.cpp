/*
 * Holds a form's controls and routes layout, painting, focus and input to them. controls_ is a
 * non-owning list kept sorted by z_order; painting walks it forward, and hit testing walks it
 * backward so the topmost control wins. created_controls_ owns the controls built from the skin.
 * Pointer input goes to a captured control from the first press until every channel is up,
 * otherwise to the control under the pointer, which becomes hot. Focus callbacks fire only while
 * the container is active.
 */
#include "skinner/controls/container.h"

#include <algorithm>

#include "foundation/log.h"
#include "platform/display/display.h"
#include "skinner/controls/control_factory.h"
#include "skinner/controls/form_services.h"
#include "skinner/skin/properties.h"

namespace skinner {

namespace {

constexpr int channel_index(Channel channel) { return static_cast<int>(channel); }

// One axis of the anchor table. The products are taken in 64 bits so that no skin value
// can overflow them; results are narrowed to 32 bits as the layout's integers are.
struct AxisPlacement {
  std::int32_t position;
  std::int32_t extent;
};

// o is the container's origin, n its current size, d its design size, and p and e the control's
// design position and extent. min_side keeps both, both_side grows the extent by n - d, and
// max_side keeps the distance to the far edge.
AxisPlacement place_on_axis(Anchor anchor, std::int64_t o, std::int64_t n, std::int64_t d, std::int64_t p,
                            std::int64_t e) {
  std::int64_t position = o + p, extent = e;
  switch (anchor) {
    case Anchor::min_side: break;
    case Anchor::both_side: extent = e + n - d; break;
    case Anchor::max_side: position = o + n + p - d; break;
    case Anchor::ratio:
      if (d != 0) {
        // With n=200, d=100, p=10 and e=30, the position is o+20 and the extent is 80-20=60. The
        // extent is the difference of the scaled ends, so a control starting where this one ends
        // lands on exactly the same pixel. With d=0, ratio and center keep the min_side result.
        position = o + (n * p) / d;
        extent = (n * (e + p)) / d - (n * p) / d;
      }
      break;
    case Anchor::center:
      // The centre is scaled and the extent kept: n=200, d=100, p=40 and e=20 put the centre at
      // 100 and the position at o+90.
      if (d != 0) position = o + (n * (p + e / 2)) / d - e / 2;
      break;
  }
  return {static_cast<std::int32_t>(position), static_cast<std::int32_t>(extent)};
}

}  // namespace

Container::Container(FormServices& services, Properties& properties, std::u16string_view name, SkinBinding binding,
                     Listener* listener)
    : binding_(binding), properties_(&properties), listener_(listener), services_(&services) {
  if (binding_ == SkinBinding::template_)
    template_name_ = name;
  else
    name_ = name;
  read_design_size();
  // Until the first layout n equals d, so every anchor gives the design rectangle.
  current_size_ = design_size_;
}

Container::~Container() {
  while (!created_controls_.empty()) created_controls_.pop_back();
}

void Container::set_focus(Control* control) {
  // Callbacks fire only while active; an inactive container just records the choice, which
  // set_active announces later.
  if (control == focused_) return;
  if (active_ && focused_ != nullptr) focused_->on_focus_lost(control, false);
  focused_ = control;
  if (active_ && focused_ != nullptr) focused_->on_focus_gained();
}

bool Container::is_focused(const Control* control) const { return active_ && control != nullptr && control == focused_; }

void Container::set_active(bool flag) {
  if (flag == active_) return;
  if (!flag) {
    active_ = false;
    if (focused_ != nullptr) focused_->on_focus_lost(nullptr, false);
    return;
  }
  // Chosen while still inactive, so the control hears on_focus_gained exactly once.
  if (focused_ == nullptr) move_focus(true);
  active_ = true;
  if (focused_ != nullptr) focused_->on_focus_gained();
}

void Container::layout(Point origin, Point size) {
  origin_ = origin;
  current_size_ = size;
  for (std::size_t i = 0; i < controls_.size(); ++i) layout_control(*controls_[i]);
}

// Drops the old skin's controls before rereading the size, then rebuilds them. The final sort
// restores the z order invariant for whatever z orders the refreshed controls now hold.
void Container::refresh_skin() {
  while (!created_controls_.empty()) created_controls_.pop_back();
  read_design_size();
  create_skin_controls();
  for (std::size_t i = 0; i < controls_.size(); ++i) controls_[i]->refresh_skin();
  sort_controls();
}

bool Container::on_text(std::u16string_view text) { return focused_ != nullptr && focused_->on_text(text); }

bool Container::on_key_down(Key key) {
  // The focused control gets the first chance at each key; only unhandled keys move focus. Tab
  // with Ctrl or Alt is left alone, and Shift reverses it.
  if (focused_ != nullptr && focused_->on_key_down(key)) return true;
  switch (key) {
    case Key::tab:
      if (services_->key_state(Key::control) || services_->key_state(Key::alt)) return false;
      return move_focus(!services_->key_state(Key::shift));
    case Key::down: return move_focus(true);
    case Key::up: return move_focus(false);
    default: return false;
  }
}

bool Container::on_key_up(Key key) { return focused_ != nullptr && focused_->on_key_up(key); }

void Container::on_timer_message(std::int32_t id) {
  // Every control sees every id, and dispatch_timer does the matching.
  for (std::size_t i = 0; i < controls_.size(); ++i) controls_[i]->dispatch_timer(id);
}

void Container::register_control(Control& control) {
  // A duplicate non-empty id is fatal; empty ids may repeat.
  if (!control.id().empty() && find_control(control.id()) != nullptr) {
    liba::fatal_error(u"Container::register_control",
                      u"control with id {" + control.id() + u"} already exists in container");
  }
  // After the last control whose z order is not greater: equal z orders keep the order
  // of registration.
  const auto at = std::upper_bound(controls_.begin(), controls_.end(), control.z_order(),
                                   [](std::int32_t z, const Control* other) { return z < other->z_order(); });
  controls_.insert(at, &control);
  layout_control(control);
}

void Container::unregister_control(Control& control) {
  // Clears every pointer to the control so that later input and focus never reach it. A control
  // that was never registered is simply not found below.
  if (focused_ == &control) focused_ = nullptr;
  if (captured_ == &control) {
    captured_ = nullptr;
    channel_down_ = {};
  }
  if (hot_ == &control) hot_ = nullptr;
  control.stop_timer();
  const auto at = std::find(controls_.begin(), controls_.end(), &control);
  if (at != controls_.end()) controls_.erase(at);
}

Control* Container::find_control(std::u16string_view id) const {
  // Template controls have no id: nothing can be found by an empty one.
  if (id.empty()) return nullptr;
  for (Control* control : controls_)
    if (control->id() == id) return control;
  return nullptr;
}

void Container::sort_controls() {
  std::stable_sort(controls_.begin(), controls_.end(),
                   [](const Control* a, const Control* b) { return a->z_order() < b->z_order(); });
}

void Container::paint(CanvasImpl& canvas, Point dirty_position, Point dirty_size) {
  // The rectangle edges are taken in 64 bits so that position plus size cannot overflow. The
  // overlap test is half-open, so a control that only touches the dirty area's edge is skipped.
  const std::int64_t dx = dirty_position.x, dy = dirty_position.y;
  const std::int64_t dr = dx + dirty_size.x, db = dy + dirty_size.y;
  for (std::size_t i = 0; i < controls_.size(); ++i) {
    Control& control = *controls_[i];
    const Point p = control.position(), s = control.size();
    // An empty rectangle overlaps nothing: a control of zero width or height is never
    // painted.
    if (s.x <= 0 || s.y <= 0 || !control.is_shown()) continue;
    if (p.x < dr && p.y < db && dx < std::int64_t{p.x} + s.x && dy < std::int64_t{p.y} + s.y)
      control.paint(canvas, dirty_position, dirty_size);
  }
}

void Container::set_shown(bool flag) {
  if (flag == shown_) return;
  shown_ = flag;
  // Only controls whose own visibility is on hear the change.
  for (std::size_t i = 0; i < controls_.size(); ++i)
    if (controls_[i]->is_visible()) controls_[i]->on_shown_changed(flag);
}

void Container::set_enabled(bool flag) {
  if (flag == enabled_) return;
  enabled_ = flag;
  if (!flag) {
    set_hot(nullptr);
    if (captured_ != nullptr) {
      // The press ends here: the control hears every channel go up and, no longer being
      // enabled, does not act on it.
      Control* control = captured_;
      captured_ = nullptr;
      channel_down_ = {};
      for (Channel channel : {Channel::tap, Channel::secondary, Channel::hold})
        control->pointer_up(channel, last_pointer_, false);
    }
  }
  for (std::size_t i = 0; i < controls_.size(); ++i) {
    Control& control = *controls_[i];
    // Controls switched off on their own stay as they are; the others hear the change and repaint.
    if (!control.is_enabled_flag()) continue;
    control.on_enabled_changed(flag);
    control.invalidate();
  }
}

// A both_side control's extent is e + n - d, so it reaches its minimum when n = d + min - e. For
// example, a form design of 300, a control design of 100 and a min of 60 give 260.
Point Container::min_size() const {
  Point result = design_size_;
  for (const Control* control : controls_) {
    const Point min = control->min_size(), design = control->design_size();
    if (control->anchor_x() == Anchor::both_side) result.x = std::max(result.x, design_size_.x + min.x - design.x);
    if (control->anchor_y() == Anchor::both_side) result.y = std::max(result.y, design_size_.y + min.y - design.y);
  }
  return result;
}

// Candidates are stably sorted by tab_order, so equal tab orders follow z order, and with no
// candidate the focus is cleared. Wrapping past either end still moves focus but returns false, so
// Tab on the last control is reported as unhandled.
bool Container::move_focus(bool forward) {
  std::vector<Control*> candidates;
  for (Control* control : controls_)
    if (control->want_focus() && control->is_shown() && control->is_enabled()) candidates.push_back(control);
  if (candidates.empty()) {
    set_focus(nullptr);
    return false;
  }
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Control* a, const Control* b) { return a->tab_order() < b->tab_order(); });
  const auto found = std::find(candidates.begin(), candidates.end(), focused_);
  if (forward) {
    if (found == candidates.end()) {
      set_focus(candidates.front());
      return true;
    }
    if (found + 1 == candidates.end()) {
      set_focus(candidates.front());
      return false;
    }
    set_focus(*(found + 1));
    return true;
  }
  if (found == candidates.begin()) {
    set_focus(candidates.back());
    return false;
  }
  if (found == candidates.end()) {
    set_focus(candidates.back());
    return true;
  }
  set_focus(*(found - 1));
  return true;
}

// A captured control gets every move, even outside itself. Otherwise the control under the pointer
// becomes hot, and it is repainted on entry only if it is still hot after its own handler ran.
void Container::pointer_move(Point point) {
  last_pointer_ = point;
  if (captured_ != nullptr) {
    captured_->on_pointer_move(point);
    return;
  }
  Control* control = control_at(point);
  if (control == nullptr || !control->is_enabled()) {
    set_hot(nullptr);
    return;
  }
  const bool entered = control != hot_;
  set_hot(control);
  control->on_pointer_move(point);
  if (entered && hot_ == control) control->invalidate();
}

// A press with nothing captured picks the topmost shown, enabled control and captures it. Further
// presses on other channels go to that same control wherever they land.
void Container::pointer_down(Channel channel, Point point, bool flag) {
  last_pointer_ = point;
  if (captured_ == nullptr) {
    Control* control = control_at(point);
    if (control != nullptr && control->is_enabled()) {
      set_hot(control);
      captured_ = control;
      if (control->want_focus()) set_focus(control);
    } else {
      set_hot(nullptr);
    }
  }
  if (captured_ == nullptr) return;
  // Marked before the control runs: whatever its handler does to the capture (disabling
  // the container, destroying the control) is then not undone afterwards.
  channel_down_[channel_index(channel)] = true;
  captured_->pointer_down(channel, point, flag);
}

void Container::pointer_up(Channel channel, Point point, bool flag) {
  last_pointer_ = point;
  if (captured_ == nullptr) return;
  Control* control = captured_;
  // Capture ends with the last channel up, before the handler runs. The container does not touch
  // the control after the call, so the handler may change the capture or the control freely.
  channel_down_[channel_index(channel)] = false;
  if (std::none_of(channel_down_.begin(), channel_down_.end(), [](bool down) { return down; })) captured_ = nullptr;
  control->pointer_up(channel, point, flag);
}

void Container::pointer_other(std::int32_t value1, std::int32_t value2) {
  if (captured_ != nullptr) {
    captured_->on_pointer_other(value1, value2);
    return;
  }
  const Point point{platform::point_x(value1), platform::point_y(value1)};
  Control* control = control_at(point);
  if (control != nullptr && control->is_enabled()) control->on_pointer_other(value1, value2);
}

bool Container::any_control_at(Point point) const { return control_at(point) != nullptr; }

bool Container::gestures_at(Point point) const {
  const Control* control = control_at(point);
  return control != nullptr && control->wants_gestures(point);
}

Control* Container::control_at(Point point) const {
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it)
    if ((*it)->is_shown() && (*it)->contains(point)) return *it;
  return nullptr;
}

void Container::release_hot() {
  // During a capture the hot control is kept until the press ends.
  if (captured_ == nullptr) set_hot(nullptr);
}

void Container::create_skin_controls() {
  // Detached containers and templates, which keep their name in template_name_, build nothing from
  // the skin. A null result from the factory is skipped.
  if (binding_ == SkinBinding::detached || name_.empty()) return;
  const std::uint32_t count = properties_->auto_control_count(name_);
  for (std::uint32_t i = 0; i < count; ++i) {
    const auto [name, kind] = properties_->auto_control(name_, i);
    if (std::unique_ptr<Control> control = create_control_of_kind(*this, name, kind))
      created_controls_.push_back(std::move(control));
  }
}

void Container::set_design_size(Point size) { design_size_ = size; }

void Container::read_design_size() {
  if (binding_ == SkinBinding::detached || name_.empty()) return;
  design_size_ = properties_->get_form_point(name_, u"Size", Point{});
  // On a smartphone, a form's SizeNoButtons replaces Size when the skin has one.
  if (properties_->impl().device() == DeviceKind::smartphone) {
    PropertiesImpl& impl = properties_->impl();
    if (const auto size = impl.find_point(impl.find_form_properties(name_), u"SizeNoButtons")) design_size_ = *size;
  }
}

// The old control hears which control replaced it, and both are repainted.
void Container::set_hot(Control* control) {
  if (control == hot_) return;
  Control* old = hot_;
  hot_ = control;
  if (old != nullptr) {
    old->on_hot_leave(control);
    old->invalidate();
  }
  if (control != nullptr) {
    control->on_hot_enter();
    control->invalidate();
  }
  // Cursor::none shows the standard arrow.
  services_->set_cursor(control != nullptr ? control->cursor() : Cursor::none);
}

// Placement reads origin_, current_size_ and design_size_, so layout must set the first two before
// calling this.
void Container::layout_control(Control& control) const {
  const Point p = control.design_position(), e = control.design_size();
  const AxisPlacement x = place_on_axis(control.anchor_x(), origin_.x, current_size_.x, design_size_.x, p.x, e.x);
  const AxisPlacement y = place_on_axis(control.anchor_y(), origin_.y, current_size_.y, design_size_.y, p.y, e.y);
  control.set_rect({x.position, y.position}, {x.extent, y.extent});
}

}  // namespace skinner
