#pragma once
// How a grid keeps its selection and its highlighted cell. The grid inherits this
// interface as a virtual base and implements the notifications; the concrete grid class
// also inherits the strategy implementation it wants (GridSelectionStrategySingleRow) and
// supplies the row and column counts.
//
// Threads: main thread only.
#include <cstdint>

#include "skinner/controls/key.h"

namespace skinner {

// A cell of a grid; -1 stands for "none" in either coordinate.
struct GridCell {
  std::int32_t column = -1;
  std::int32_t row = -1;
  friend bool operator==(const GridCell&, const GridCell&) = default;
};

class GridSelectionStrategy {
 public:
  virtual ~GridSelectionStrategy() = default;

  // Supplied by the concrete grid.
  virtual std::int32_t row_count() const = 0;
  virtual std::int32_t column_count() const = 0;

  // Supplied by the strategy. Selection and highlight compare rows only: every cell of a
  // selected or highlighted row counts as selected or highlighted.
  virtual bool is_cell_selected(std::int32_t column, std::int32_t row) const = 0;
  virtual bool is_cell_highlighted(std::int32_t column, std::int32_t row) const = 0;
  virtual void set_highlighted_cell(GridCell cell) = 0;
  // The stylus on the rows: a tap's press, its drag and release, a tap-and-hold's press
  // and release. The cell may lie one row past the end.
  virtual void press_cell(GridCell cell) = 0;
  virtual void drag_cell(GridCell cell) = 0;
  virtual void release_cell(GridCell cell) = 0;
  virtual void hold_press_cell(GridCell cell) = 0;
  virtual void hold_release_cell(GridCell cell) = 0;
  // True when the key moved the selection.
  virtual bool handle_key(Key key) = 0;
  // The cell the keys act on.
  virtual GridCell current_cell() const = 0;
  // Keeps the selection on its row when rows are inserted before it or removed.
  virtual void rows_inserted(std::int32_t position, std::int32_t count) = 0;
  virtual void rows_removed(std::int32_t position, std::int32_t count) = 0;

 protected:
  // Supplied by the grid: what the strategy tells it.
  virtual void selection_changed() = 0;
  virtual void highlight_changed() = 0;
  virtual void make_column_visible(std::int32_t column) = 0;
  virtual void make_row_visible(std::int32_t row) = 0;
};

}  // namespace skinner
