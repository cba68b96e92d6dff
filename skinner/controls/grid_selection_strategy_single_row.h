#pragma once
// The selection of one row at a time: the stylus selects the row it presses (tap, drag
// or tap-and-hold), and the arrow, page, Home and End keys move the selection one row or
// to either end, making it visible.
//
// Threads: main thread only.
#include <cstdint>

#include "skinner/controls/grid_selection_strategy_with_highlight.h"

namespace skinner {

class GridSelectionStrategySingleRow : public GridSelectionStrategyWithHighlight {
 public:
  bool is_cell_selected(std::int32_t column, std::int32_t row) const override;
  // Each selects the cell's row when it exists.
  void press_cell(GridCell cell) override;
  void drag_cell(GridCell cell) override;
  void release_cell(GridCell cell) override;
  void hold_press_cell(GridCell cell) override;
  void hold_release_cell(GridCell cell) override;
  // Up and PageUp select the previous row (row 0 when none is selected), Down and
  // PageDown the next, Home the first and End the last; the highlight is cleared and the
  // selection made visible. Not handled in an empty grid or when the move is impossible.
  bool handle_key(Key key) override;
  // Column -1 and the selected row.
  GridCell current_cell() const override;
  // The selection moves down by `count` when it lies at or after `position`.
  void rows_inserted(std::int32_t position, std::int32_t count) override;
  // The selection moves up past removed rows; it becomes -1 (and the grid hears of it)
  // when its own row was removed.
  void rows_removed(std::int32_t position, std::int32_t count) override;

  std::int32_t selected_row() const { return selected_row_; }
  // Stores a different row and tells the grid; makes it visible when it exists.
  void select_row(std::int32_t row);

 private:
  void select_existing(std::int32_t row);

  std::int32_t selected_row_ = -1;
};

}  // namespace skinner
