#pragma once
// Owns the list of controls registered in it: lays them out by their anchors, paints them
// in z-order, finds the control under the stylus, tracks the hot, captured and focused
// controls, and moves the focus by tab order. A Form is a Container; a panel holds one.
//
// Threads: main thread only.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "skinner/controls/control.h"
#include "skinner/controls/listener.h"
#include "skinner/graphics/point.h"

namespace skinner {

class CanvasImpl;
class FormServices;
class Properties;

class Container : public Listener {
 public:
  Container(FormServices& services, Properties& properties, std::u16string_view name, SkinBinding binding,
            Listener* listener);
  // Deletes the controls created from skin kinds.
  ~Container() override;
  Container(const Container&) = delete;
  Container& operator=(const Container&) = delete;

  virtual void set_focus(Control* control);
  virtual bool is_focused(const Control* control) const;
  virtual void set_active(bool flag);
  // Stores origin and size, then places every control by its anchors.
  virtual void layout(Point origin, Point size);
  // Deletes and re-creates the controls of the skin's list, re-reads the design size,
  // refreshes every control and sorts them by z order.
  virtual void refresh_skin();
  virtual bool on_text(std::u16string_view text);
  virtual bool on_key_down(Key key);
  virtual bool on_key_up(Key key);
  virtual void on_timer_message(std::int32_t id);

  // Fatal when another control already has the same non-empty id.
  void register_control(Control& control);
  void unregister_control(Control& control);
  Control* find_control(std::u16string_view id) const;
  // Re-sorts the controls stably by z order.
  void sort_controls();

  void paint(CanvasImpl& canvas, Point dirty_position, Point dirty_size);
  void set_shown(bool flag);
  void set_enabled(bool flag);
  bool is_shown() const { return shown_; }
  bool is_enabled() const { return enabled_; }
  bool is_active() const { return active_; }
  Point min_size() const;
  // False when the focus wrapped (or nothing can take it), so an outer container may move
  // on instead.
  bool move_focus(bool forward);

  // Input from the form.
  void pointer_move(Point point);
  void pointer_down(Channel channel, Point point, bool flag);
  void pointer_up(Channel channel, Point point, bool flag);
  // The further pointer entry (Control::on_pointer_other): to the captured control, else
  // to the enabled control under the point packed in value1.
  void pointer_other(std::int32_t value1, std::int32_t value2);
  bool any_control_at(Point point) const;
  bool gestures_at(Point point) const;
  Control* control_at(Point point) const;
  void release_hot();

  // Creates the auto controls the skin lists for this container (once; refresh_skin
  // re-creates them).
  void create_skin_controls();

  FormServices& services() const { return *services_; }
  Properties& properties() const { return *properties_; }
  const std::u16string& name() const { return name_; }
  const std::u16string& template_name() const { return template_name_; }
  SkinBinding binding() const { return binding_; }
  Point origin() const { return origin_; }
  Point current_size() const { return current_size_; }
  Point design_size() const { return design_size_; }
  Point last_pointer_position() const { return last_pointer_; }
  const std::vector<Control*>& controls() const { return controls_; }
  Control* focused() const { return focused_; }
  Control* hot() const { return hot_; }
  Control* captured() const { return captured_; }
  bool channel_down(Channel channel) const { return channel_down_[static_cast<int>(channel)]; }
  void set_listener(Listener* listener) { listener_ = listener; }
  // The section a Named container reads from; a panel's inner container follows the
  // panel's "FormTemplate" across skin refreshes. Takes effect at the next refresh_skin.
  void set_name(std::u16string_view name) { name_ = name; }
  // For containers driven by code (Detached, or without a skin section): the size the
  // anchors of its controls refer to. Takes effect at the next layout.
  void set_design_size(Point size);

 protected:
  Listener* next_listener() override { return listener_; }
  void read_design_size();

 private:
  void set_hot(Control* control);
  void layout_control(Control& control) const;

  Point current_size_;
  SkinBinding binding_;
  Properties* properties_;
  std::u16string name_;
  std::u16string template_name_;
  Point design_size_;
  Point origin_;
  Point last_pointer_{-1, -1};
  bool shown_ = true;
  bool enabled_ = true;
  Listener* listener_;
  FormServices* services_;
  std::vector<Control*> controls_;
  std::vector<std::unique_ptr<Control>> created_controls_;
  Control* focused_ = nullptr;
  bool active_ = false;
  Control* hot_ = nullptr;
  Control* captured_ = nullptr;
  std::array<bool, 3> channel_down_{};
};

}  // namespace skinner
