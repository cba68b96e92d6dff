#pragma once
// A panel that fits one content control inside its borders and carries a vertical and a
// horizontal scroll bar for it, each shown only when the content does not fit that way.
// Subclasses (the grid) call fit_content and place_bars from their layout.
//
// Threads: main thread only.
#include <cstdint>
#include <string_view>

#include "skinner/controls/control_panel.h"
#include "skinner/controls/control_scroll_bar.h"

namespace skinner {

class ControlPanelAutoScroll : public ControlPanel {
 public:
  // Builds both bars (Template binding, kinds "KindScroll" and "KindHScroll") in the
  // inner container without the wish for focus, then reads the values.
  ControlPanelAutoScroll(Container& parent, std::u16string_view name, SkinBinding binding);
  ~ControlPanelAutoScroll() override;

  // The panel's values, then "ScrollWidth", "ScrollHeight" (default the width),
  // "BorderMin", "BorderMax" (default the min), "ScrollBorderMin", "ScrollBorderMax"
  // (default the min).
  void refresh_skin() override;

  ControlScrollBar& vertical_bar() { return vertical_bar_; }
  ControlScrollBar& horizontal_bar() { return horizontal_bar_; }
  const ControlScrollBar& vertical_bar() const { return vertical_bar_; }
  const ControlScrollBar& horizontal_bar() const { return horizontal_bar_; }
  Point content_origin() const { return content_origin_; }
  Point content_size() const { return content_size_; }
  std::int32_t scroll_width() const { return scroll_width_; }
  std::int32_t scroll_height() const { return scroll_height_; }
  Point border_min() const { return border_min_; }
  Point border_max() const { return border_max_; }
  Point scroll_border_min() const { return scroll_border_min_; }
  Point scroll_border_max() const { return scroll_border_max_; }

 protected:
  // Gives the content the panel's rectangle inside the borders, less room for each bar
  // that the required size makes necessary, and shows exactly the bars needed. The
  // vertical bar is decided first; when the horizontal bar then takes height away, the
  // vertical one is decided again.
  void fit_content(Control& content, Point required);
  // Puts the vertical bar right of the content and the horizontal bar below it, inside
  // the scroll borders.
  void place_bars();

 private:
  void read_auto_scroll_skin_values();

  Point content_origin_;
  Point content_size_;
  std::int32_t scroll_width_ = 0;
  std::int32_t scroll_height_ = 0;
  Point border_min_;
  Point border_max_;
  Point scroll_border_min_;
  Point scroll_border_max_;
  ControlScrollBar vertical_bar_;
  ControlScrollBar horizontal_bar_;
};

}  // namespace skinner
