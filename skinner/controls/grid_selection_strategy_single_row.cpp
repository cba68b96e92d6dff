/*
 * Keeps one selected row, or -1 for none. Stylus presses and keys go through select_row, which
 * tells the grid and scrolls an existing row into view. Row insertions and removals shift the
 * stored index so it stays on the same row.
 */
#include "skinner/controls/grid_selection_strategy_single_row.h"

#include <algorithm>
#include <limits>

namespace skinner {

bool GridSelectionStrategySingleRow::is_cell_selected(std::int32_t /*column*/, std::int32_t row) const {
  return row >= 0 && row == selected_row_;
}

// Only rows in 0..row_count()-1 are selected, so a press one row past the end is ignored. Release
// and hold-release change nothing.
void GridSelectionStrategySingleRow::press_cell(GridCell cell) { select_existing(cell.row); }
void GridSelectionStrategySingleRow::drag_cell(GridCell cell) { select_existing(cell.row); }
void GridSelectionStrategySingleRow::release_cell(GridCell /*cell*/) {}
void GridSelectionStrategySingleRow::hold_press_cell(GridCell cell) { select_existing(cell.row); }
void GridSelectionStrategySingleRow::hold_release_cell(GridCell /*cell*/) {}

bool GridSelectionStrategySingleRow::handle_key(Key key) {
  const std::int32_t rows = row_count();
  if (rows <= 0) return false;
  const std::int32_t s = selected_row_;
  switch (key) {
    case Key::up:
    case Key::page_up:
      // With nothing selected (s == -1), Up selects row 0. At row 0 the key is not handled.
      if (s == 0) return false;
      select_row(s < 0 ? 0 : s - 1);
      break;
    case Key::down:
    case Key::page_down:
      // With 5 rows, a selection at row 4 cannot go down. With s == -1, Down selects row 0.
      if (s >= rows - 1) return false;
      select_row(s + 1);
      break;
    case Key::home: select_row(0); break;
    case Key::end: select_row(rows - 1); break;
    default: return false;
  }
  // make_row_visible runs even when select_row stored nothing, as for Home on row 0, and the key
  // still counts as handled.
  set_highlighted_cell({-1, -1});
  make_row_visible(selected_row_);
  return true;
}

GridCell GridSelectionStrategySingleRow::current_cell() const { return {-1, selected_row_}; }

// The grid is not told: the same row stays selected. Example: selected 3, insert 2 at 3 gives 5.
// The sum is capped at INT32_MAX.
void GridSelectionStrategySingleRow::rows_inserted(std::int32_t position, std::int32_t count) {
  if (count <= 0 || selected_row_ < 0 || selected_row_ < position) return;
  selected_row_ = static_cast<std::int32_t>(
      std::min<std::int64_t>(std::int64_t{selected_row_} + count, std::numeric_limits<std::int32_t>::max()));
}

// Example with row 5 selected: removing 2 at 4 takes row 5 itself (5 < 6), giving -1 and
// selection_changed. Removing 2 at 1 gives 3 silently.
void GridSelectionStrategySingleRow::rows_removed(std::int32_t position, std::int32_t count) {
  if (count <= 0 || selected_row_ < 0 || selected_row_ < position) return;
  if (std::int64_t{selected_row_} < std::int64_t{position} + count) {
    selected_row_ = -1;
    selection_changed();
    return;
  }
  selected_row_ -= count;
}

// A row of -1 or out of range is stored and reported, but not scrolled to.
void GridSelectionStrategySingleRow::select_row(std::int32_t row) {
  if (row == selected_row_) return;
  selected_row_ = row;
  selection_changed();
  if (row >= 0 && row < row_count()) make_row_visible(row);
}

void GridSelectionStrategySingleRow::select_existing(std::int32_t row) {
  if (row >= 0 && row < row_count()) select_row(row);
}

}  // namespace skinner
