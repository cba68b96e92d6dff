#pragma once
// Rows of cells in columns under an optional header row, scrolled by the two bars of the
// auto-scroll panel, with a selection and a highlighted cell kept by a selection strategy.
// The grid is abstract: a concrete class supplies the row and column counts (through
// GridSelectionStrategy), the column widths, the header height and the painting of the
// cells, and inherits the strategy implementation it wants:
//
//   class ControlFiles : public ControlGrid, public GridSelectionStrategySingleRow { ... };
//
// The concrete class must lay the grid out again (set_rect with its current rectangle)
// whenever its row or column count changes; painting with a stale column count is fatal.
//
// Taps, tap-and-holds and header taps are reported up the listener chain as cell events
// (on_cell_clicked, on_cell_context, on_header_clicked, on_header_context). Holding the
// action key for 0.5 s, or pressing Apps, raises on_cell_context for the current cell. The
// further pointer entry (the mouse wheel: value2 steps, positive away from the user)
// scrolls by three rows a step.
//
// Both skinner::Listener and liba::Timer::Listener are bases: name either one qualified
// inside grid classes.
//
// Threads: main thread only.
#include <cstdint>
#include <string_view>
#include <vector>

#include "foundation/timer.h"
#include "skinner/controls/control_panel_auto_scroll.h"
#include "skinner/controls/grid_selection_strategy.h"
#include "skinner/controls/look.h"

namespace skinner {

class ControlGrid : public ControlPanelAutoScroll, public liba::Timer::Listener, public virtual GridSelectionStrategy {
 public:
  // The content control of the grid: paints the header and the visible cells and turns
  // stylus input into cell events.
  class Painter : public Control {
   public:
    enum class Region : std::int32_t { header = 0, rows = 1, none = 2 };
    // Where a point falls: the region, the cell (the row may be one past the end, the
    // column -1 outside the columns) and the point inside that cell.
    struct Hit {
      Region region = Region::none;
      GridCell cell;
      Point in_cell;
    };

    explicit Painter(ControlGrid& grid);

    // The header cells and the visible rows, clipped to the painter.
    void paint(CanvasImpl& canvas, Point dirty_position, Point dirty_size) override;
    // Highlights the row under the point; drags the selection while a press in the rows
    // lasts.
    void on_pointer_move(Point point) override;
    void on_hot_leave(Control* new_hot) override;
    void on_pointer_down(Point point, bool flag) override;
    void on_pointer_up(Point point, bool flag) override;
    void on_hold_down(Point point, bool flag) override;
    void on_hold_up(Point point, bool flag) override;
    // The wheel: value1 the packed point, value2 the steps (three rows each).
    void on_pointer_other(std::int32_t value1, std::int32_t value2) override;

    // The point is in form coordinates, as stylus notifications carry it.
    Hit hit_test(Point point) const;
    Region press_region() const { return press_region_; }
    bool hold_pressed() const { return hold_press_; }

   private:
    CellEvent event_for(const Hit& hit, Point received, bool flag) const;
    bool in_margin(const Hit& hit) const;

    ControlGrid& grid_;
    Region press_region_ = Region::none;
    bool hold_press_ = false;
  };

  // The auto-scroll panel, the hold timer, the painter in the inner container, then the
  // grid's skin values.
  ControlGrid(Container& parent, std::u16string_view name, SkinBinding binding);
  ~ControlGrid() override;

  // Geometry and painting supplied by the concrete grid.
  virtual std::int32_t item_height() const;
  // 0: no header row.
  virtual std::int32_t header_height() const;
  // A width of 0 or more is fixed in pixels; a negative one makes the column flexible,
  // sharing the free width by that (negative) weight.
  virtual std::int32_t column_width(std::int32_t column) const;
  virtual void paint_cell(std::int32_t column, std::int32_t row, CanvasImpl& canvas, Point position, Point size,
                          bool selected, bool highlighted) = 0;
  virtual void paint_header_cell(std::int32_t column, CanvasImpl& canvas, Point position, Point size);
  // Each raises the Listener entry of its name with the grid as sender.
  virtual bool raise_cell_clicked(const CellEvent& event);
  virtual bool raise_cell_context(const CellEvent& event);
  virtual bool raise_header_clicked(const CellEvent& event);
  virtual bool raise_header_context(const CellEvent& event);
  // A tap in the leading margin of the first column (margin_width of the row).
  virtual void on_margin_tapped(const CellEvent& event);
  virtual std::int32_t margin_width(std::int32_t row) const;
  // Selected and highlighted, selected, highlighted, or the normal item look.
  virtual const Look& cell_look(bool selected, bool highlighted) const;

  // One of the grid's own bars scrolled: repaint; the notification climbs on either way.
  bool on_scroll(Control& sender) override;
  // Also stops the hold timer, so that a key held while the focus moves away raises
  // nothing later.
  void on_focus_lost(Control* new_focus, bool flag) override;
  // The background for the state (disabled, hot, normal), then the panel.
  void paint(CanvasImpl& canvas, Point dirty_position, Point dirty_size) override;
  // The whole rectangle.
  bool contains(Point point) const override;
  // Return starts the hold timer (not handled); Apps raises the current cell's context;
  // other keys go to the strategy, and a handled one lays the grid out again.
  bool on_key_down(Key key) override;
  // Return stops the hold timer.
  bool on_key_up(Key key) override;
  // Fits the painter for the rows and columns, shows the bars that are needed, rebuilds
  // the column offsets and sets the bars' ranges and pages.
  void set_rect(Point position, Point size) override;
  void refresh_skin() override;
  using ControlPanelAutoScroll::on_timer;
  // The hold timer fired: the current cell's context.
  void on_timer(liba::Timer& timer) override;

  // column count + 1 entries after a layout: offsets[0] = 0, offsets[i + 1] = offsets[i] +
  // the width of column i.
  const std::vector<std::int32_t>& column_offsets() const { return column_offsets_; }
  std::int32_t first_visible_row() const { return vertical_bar().scroll_position(); }
  std::int32_t horizontal_offset() const { return horizontal_bar().scroll_position(); }
  // Form coordinates of a cell and of a header cell.
  void cell_rect(std::int32_t column, std::int32_t row, Point& position, Point& size) const;
  void header_cell_rect(std::int32_t column, Point& position, Point& size) const;

  Painter& painter() { return painter_; }
  const Painter& painter() const { return painter_; }
  const liba::Timer& hold_timer() const { return hold_timer_; }
  const Picture& normal_picture() const { return background_; }
  const Picture& highlighted_picture() const { return background_hot_; }
  const Picture& disabled_picture() const { return background_disabled_; }
  const Look& item_normal_look() const { return item_normal_; }
  const Look& item_selection_look() const { return item_selection_; }
  const Look& item_highlight_look() const { return item_highlight_; }
  const Look& item_selection_highlight_look() const { return item_selection_highlight_; }
  const Look& header_look() const { return header_; }
  Point painter_border_min() const { return painter_border_min_; }
  Point painter_border_max() const { return painter_border_max_; }

 protected:
  // What the selection strategy tells the grid.
  void selection_changed() override;
  void highlight_changed() override;
  void make_column_visible(std::int32_t column) override;
  void make_row_visible(std::int32_t row) override;

  // The context of the strategy's current cell, at the cell's centre (column -1 stands
  // for a fifth of the painter's width, row -1 for a fifth of its height).
  void raise_current_context();

 private:
  void read_grid_skin_values();
  // The x of a column's left edge in form coordinates, scrolled.
  std::int64_t column_x(std::int32_t column) const;
  std::int64_t row_y(std::int32_t row) const;

  Picture background_;
  Picture background_hot_;
  Picture background_disabled_;
  std::int32_t item_height_ = 40;
  std::vector<std::int32_t> column_offsets_;
  liba::Timer hold_timer_;
  Look item_normal_;
  Look item_selection_;
  Look item_highlight_;
  Look item_selection_highlight_;
  Look header_;
  Painter painter_;
  Point painter_border_min_;
  Point painter_border_max_;
};

}  // namespace skinner
