#pragma once
// A control that contains other controls: it owns an inner Container filled from a form
// section of the skin (the panel's "FormTemplate"), draws a background behind them and
// routes input, keys, focus, timers, visibility and enabling to them. Panels nest; the
// notifications of the controls inside reach the panel first (it is the inner container's
// listener) and then climb on to the panel's own container unless a subclass handles them.
//
// Threads: main thread only.
#include <string_view>

#include "skinner/controls/container.h"
#include "skinner/controls/control.h"
#include "skinner/graphics/picture.h"

namespace skinner {

class ControlPanel : public Control {
 public:
  // Reads "FormTemplate" and the background, lays the inner container out on the panel's
  // rectangle, then creates the template's auto controls in it.
  ControlPanel(Container& parent, std::u16string_view name, SkinBinding binding);
  ~ControlPanel() override;

  // The panel focuses itself in its own container, and the request climbs on.
  bool on_focus_request() override;
  // Asks the inner container's focused control.
  bool on_activate() override;
  // Activates the inner container, which focuses its first control in tab order when
  // none is focused yet.
  void on_focus_gained() override;
  void on_focus_lost(Control* new_focus, bool flag) override;
  void on_shown_changed(bool shown) override;
  void on_enabled_changed(bool enabled) override;
  bool wants_gestures(Point point) const override;
  // The background, the inner controls, then the focus picture when focused.
  void paint(CanvasImpl& canvas, Point dirty_position, Point dirty_size) override;
  // True over an inner control, or over an opaque pixel of the background: a panel
  // without a background lets taps on its empty areas fall through to what lies beneath.
  bool contains(Point point) const override;
  void on_pointer_move(Point point) override;
  void on_hot_leave(Control* new_hot) override;
  void on_pointer_down(Point point, bool flag) override;
  void on_pointer_up(Point point, bool flag) override;
  void on_hold_down(Point point, bool flag) override;
  void on_hold_up(Point point, bool flag) override;
  void on_secondary_down(Point point, bool flag) override;
  void on_secondary_up(Point point, bool flag) override;
  // To the inner container's captured control, else to the inner control under the point
  // packed in value1.
  void on_pointer_other(std::int32_t value1, std::int32_t value2) override;
  bool on_text(std::u16string_view text) override;
  bool on_key_down(Key key) override;
  bool on_key_up(Key key) override;
  // The panel's own timer, then every control inside.
  void dispatch_timer(std::int32_t id) override;
  // Stores the rectangle, then lays the inner container out on it.
  void set_rect(Point position, Point size) override;
  // Per axis the larger of the design size and the inner container's minimum.
  Point min_size() const override;
  // The common values, "FormTemplate" (renames the inner container), the inner
  // container's refresh (its auto controls are rebuilt), then the background.
  void refresh_skin() override;
  Container* as_container() override;

  Container& inner() { return inner_; }
  const Container& inner() const { return inner_; }
  const Picture& background() const { return background_; }
  // For panels driven by code.
  void set_background(const Picture& picture);

 private:
  // The panel's own "Background", overridden by the template section's form-level one.
  void read_background();

  Container inner_;
  Picture background_;
};

}  // namespace skinner
