#pragma once
// A rectangle inside a Container that reads its looks and geometry from the skin, paints
// itself on the form's canvas and takes the input its container routes to it. A control
// registers with its container when it is made and unregisters when it is destroyed.
//
// Threads: main thread only.
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/nocopy.h"
#include "skinner/graphics/color.h"
#include "skinner/graphics/cursor.h"
#include "skinner/graphics/font.h"
#include "skinner/controls/key.h"
#include "skinner/controls/listener.h"
#include "skinner/graphics/picture.h"
#include "skinner/graphics/point.h"

namespace skinner {

class CanvasImpl;
class Container;
class Properties;

// Where a control's (or container's) skin values come from.
enum class SkinBinding : std::int32_t {
  named = 0,      // section = the form's (container's) name, entry = the object's own name
  template_ = 1,  // section empty, entry = a shared template; the object's id stays empty
  detached = 2,   // nothing is read from the skin; code drives the object
};

// How a control follows its container's size on one axis. Skin texts "MIN_SIDE",
// "BOTH_SIDE", "MAX_SIDE", "RATIO", "CENTER"; anything else is min_side.
enum class Anchor : std::int32_t { min_side = 0, both_side = 1, max_side = 2, ratio = 3, center = 4 };
Anchor anchor_from_text(std::u16string_view text);

// Pointer channels: tap (stylus down and up), secondary (no source on these devices),
// hold (a recognised tap-and-hold: a down at once followed by an up at the same point).
enum class Channel : std::int32_t { tap = 0, secondary = 1, hold = 2 };

class Control : public Listener, liba::Nocopy {
 public:
  // Reads the common skin values, then registers with the container.
  Control(Container& parent, std::u16string_view name, SkinBinding binding);
  // Unregisters from the container.
  ~Control() override;

  virtual void set_z_order(std::int32_t value);
  virtual void set_want_focus(bool flag);
  virtual bool want_focus() const;
  // Asked when the form window is activated on Smartphone; true takes the activation.
  virtual bool on_activate();
  virtual void on_focus_gained();
  virtual void on_focus_lost(Control* new_focus, bool flag);
  virtual void on_shown_changed(bool shown);
  // Whether a press at the point should be watched for tap-and-hold; a panel asks the
  // control under the point inside it. Default: the gestures flag.
  virtual bool wants_gestures(Point point) const;
  virtual void on_enabled_changed(bool enabled);
  // Default: the focus picture over the rectangle while focused.
  virtual void paint(CanvasImpl& canvas, Point dirty_position, Point dirty_size);
  virtual Cursor cursor() const;
  virtual bool contains(Point point) const;
  virtual void on_hot_enter();
  virtual void on_pointer_move(Point point);
  virtual void on_hot_leave(Control* new_hot);
  virtual void on_pointer_down(Point point, bool flag);
  virtual void on_pointer_up(Point point, bool flag);
  virtual void on_hold_down(Point point, bool flag);
  virtual void on_hold_up(Point point, bool flag);
  virtual void on_secondary_down(Point point, bool flag);
  virtual void on_secondary_up(Point point, bool flag);
  // A further pointer entry that panels route to the captured control or the control
  // under the point (the mouse wheel feeds it; the grid's painter implements it):
  // value1 is the point packed as platform::pack_point packs it (x in the low 16 bits, y
  // in the next 16, both signed), value2 the wheel steps, positive when the wheel turns
  // away from the user (a list scrolls up: the grid moves its first row 3 rows a step).
  virtual void on_pointer_other(std::int32_t value1, std::int32_t value2);
  virtual bool on_text(std::u16string_view text);
  virtual bool on_key_down(Key key);
  virtual bool on_key_up(Key key);
  virtual void on_timer(std::int32_t id);
  virtual void dispatch_timer(std::int32_t id);
  // Invalidates the old and the new rectangle when either changed.
  virtual void set_rect(Point position, Point size);
  virtual Point min_size() const;
  virtual void refresh_skin();
  // The container inside the control (a panel's), or null.
  virtual Container* as_container();

  // Channel dispatch to the operations above.
  void pointer_down(Channel channel, Point point, bool flag);
  void pointer_up(Channel channel, Point point, bool flag);

  void set_visible(bool flag);
  void set_enabled(bool flag);
  // For controls driven by code (Detached): what the skin would give. The design
  // rectangle takes effect at the next layout.
  void set_design_rect(Point position, Point size);
  void set_anchors(Anchor x, Anchor y);
  void set_tab_order(std::int32_t value) { tab_order_ = value; }
  void set_gestures(bool flag) { gestures_ = flag; }
  bool gestures() const { return gestures_; }
  // The stored focus wish alone, without what a subclass adds (want_focus()).
  bool want_focus_flag() const { return want_focus_; }
  bool is_visible() const { return visible_; }
  bool is_enabled_flag() const { return enabled_; }
  bool is_shown() const;
  bool is_enabled() const;  // effectively enabled
  bool is_hot() const;
  bool is_focused() const;
  void invalidate();
  void start_timer(double seconds);
  void stop_timer();
  std::int32_t timer_id() const { return timer_id_; }
  void take_focus();

  Container& parent() const { return *parent_; }
  const std::u16string& id() const { return id_; }
  const std::u16string& template_name() const { return template_name_; }
  SkinBinding binding() const { return binding_; }
  std::int32_t z_order() const { return z_order_; }
  std::int32_t tab_order() const { return tab_order_; }
  Anchor anchor_x() const { return anchor_x_; }
  Anchor anchor_y() const { return anchor_y_; }
  Point position() const { return position_; }
  Point size() const { return size_; }
  Point design_position() const { return design_position_; }
  Point design_size() const { return design_size_; }
  const Picture& focus_picture() const { return focus_picture_; }

  // Skin values looked up through the binding; the default when there is none.
  Color skin_color(std::u16string_view key, Color default_value) const;
  std::u16string skin_text(std::u16string_view key, std::u16string_view default_value) const;  // translated
  std::int32_t skin_int(std::u16string_view key, std::int32_t default_value) const;
  std::int32_t skin_scaled_int(std::u16string_view key, std::int32_t default_value) const;
  Point skin_point(std::u16string_view key, Point default_value) const;
  Cursor skin_cursor(std::u16string_view key, Cursor default_value) const;
  Picture skin_picture(std::u16string_view key, const Picture& default_value) const;
  Font skin_font(std::u16string_view key, const Font& default_value) const;
  // The font to measure and draw a text with: `own` when it has a face, else the form's
  // default font (a skin that gives a control no font, or one that does not parse).
  const Font& font_or_default(const Font& own) const;
  Properties& properties() const;

 protected:
  Listener* next_listener() override;
  bool on_focus_request() override;  // ignored

 private:
  // The common skin values, read by the constructor and by refresh_skin.
  void read_common_skin_values();

  SkinBinding binding_;
  Container* parent_;
  std::u16string id_;
  std::u16string template_name_;
  Cursor cursor_ = Cursor::none;
  std::int32_t z_order_ = 0;
  bool visible_ = true;
  bool enabled_ = true;
  bool want_focus_ = true;
  Anchor anchor_x_ = Anchor::min_side;
  Anchor anchor_y_ = Anchor::min_side;
  Point position_, size_;
  Point design_position_, design_size_;
  Picture focus_picture_;
  std::int32_t timer_id_ = 0;
  std::int32_t tab_order_ = 0;
  bool gestures_ = false;
};

}  // namespace skinner
