/*
 * Keeps the cell under the stylus but reports only row changes to the grid, since highlighting
 * compares rows alone.
 */
#include "skinner/controls/grid_selection_strategy_with_highlight.h"

namespace skinner {

bool GridSelectionStrategyWithHighlight::is_cell_highlighted(std::int32_t /*column*/, std::int32_t row) const {
  return row >= 0 && row == highlighted_.row;
}

void GridSelectionStrategyWithHighlight::set_highlighted_cell(GridCell cell) {
  const bool row_changed = cell.row != highlighted_.row;
  highlighted_ = cell;
  if (row_changed) highlight_changed();
}

}  // namespace skinner
