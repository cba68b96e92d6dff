#pragma once
// A scroll bar: a panel of five template buttons (a step button at each end, a page area
// on each side of the track, and the draggable track) that keeps an integer position in
// [min, max - page] and raises on_scroll whenever the position changes. Held step and page
// buttons repeat their action from their own timer; dragging the track moves the position
// in proportion.
//
// Threads: main thread only.
#include <cstdint>
#include <string_view>

#include "skinner/controls/control_button.h"
#include "skinner/controls/control_panel.h"

namespace skinner {

class ControlScrollBar : public ControlPanel {
 public:
  // What pressing a button of the bar does.
  enum class Part : std::int32_t { min_button, max_button, page_before, page_after, track };

  // One of the five buttons: a Template button of the kind the bar names, in the bar's
  // inner container, never wanting the focus and never raising on_click.
  class Button : public ControlButton {
   public:
    Button(ControlScrollBar& bar, Part part, std::u16string_view kind);

    // Acts at once, records the drag offset and starts the repeat timer.
    void on_pointer_down(Point point, bool flag) override;
    // Drags the bar's position while the track is pressed.
    void on_pointer_move(Point point) override;
    // Stops the repeat timer.
    void on_pointer_up(Point point, bool flag) override;
    // Counts down five ticks, then repeats the action on every tick while pressed.
    void on_timer(std::int32_t id) override;
    // A scroll button raises no on_click.
    bool click(const ClickInfo& info) override;

    Part part() const { return part_; }
    double repeat_interval() const { return repeat_interval_; }
    void set_repeat_interval(double seconds) { repeat_interval_ = seconds; }

   private:
    ControlScrollBar& bar_;
    Part part_;
    Point drag_offset_;
    double repeat_interval_ = 0.1;
    std::int32_t repeat_countdown_ = 0;
  };

  ControlScrollBar(Container& parent, std::u16string_view name, SkinBinding binding);
  ~ControlScrollBar() override;

  // Stores the rectangle, then places the five buttons in it.
  void set_rect(Point position, Point size) override;
  // The panel's values, then "Vertical", "MinButtonSize", "MaxButtonSize", "Min", "Max",
  // "Page", and the position checked again (forced layout).
  void refresh_skin() override;
  // Raises on_scroll (this) on the bar itself.
  virtual void raise_scroll();

  // Restores max >= min and 0 <= page <= max - min, clamps the value to
  // [min, max - page]; a change is stored, raised and laid out, an unchanged position is
  // laid out only when forced.
  void set_position(std::int32_t value, bool force = false);
  void set_range(std::int32_t min, std::int32_t max);
  void set_page(std::int32_t page);
  std::int32_t page() const { return page_; }
  std::int32_t scroll_position() const { return value_; }
  std::int32_t range_min() const { return min_; }
  std::int32_t range_max() const { return max_; }
  std::int32_t step() const { return step_; }
  bool is_vertical() const { return vertical_; }

  // The button actions.
  void step_back();
  void step_forward();
  void page_back();
  void page_forward();
  // The track's top-left corner would be at `corner`: the position in proportion to where
  // that lies along the free length, pinned to the range.
  void drag_track(Point corner);
  void act(Part part);

  Button& min_button() { return min_button_; }
  Button& max_button() { return max_button_; }
  Button& page_before() { return page_before_; }
  Button& page_after() { return page_after_; }
  Button& track() { return track_; }
  Point min_button_size() const { return min_button_size_; }
  Point max_button_size() const { return max_button_size_; }
  // The length the track can travel: the bar's length less both step buttons and the
  // track's natural length, not below 0.
  std::int32_t free_length() const;

 private:
  void read_bar_skin_values();
  void layout_buttons();
  // Lengths along the bar's axis.
  std::int32_t along(Point p) const { return vertical_ ? p.y : p.x; }
  // The length of the track's normal picture along the axis.
  std::int32_t track_natural_length() const;

  Point min_button_size_;
  Point max_button_size_;
  Button min_button_;
  Button max_button_;
  Button page_before_;
  Button page_after_;
  Button track_;
  std::int32_t min_ = 0;
  std::int32_t max_ = 0;
  std::int32_t page_ = 1;
  std::int32_t step_ = 1;
  std::int32_t value_ = 0;  // the scroll position
  bool vertical_ = false;
};

}  // namespace skinner
