#pragma once
// The part of a selection strategy that keeps the highlighted cell (the cell under the
// stylus) and tells the grid when its row changes.
//
// Threads: main thread only.
#include "skinner/controls/grid_selection_strategy.h"

namespace skinner {

class GridSelectionStrategyWithHighlight : public virtual GridSelectionStrategy {
 public:
  bool is_cell_highlighted(std::int32_t column, std::int32_t row) const override;
  // Stores the cell; the grid hears of it (highlight_changed) only when the row changed.
  void set_highlighted_cell(GridCell cell) override;
  GridCell highlighted_cell() const { return highlighted_; }

 private:
  GridCell highlighted_;
};

}  // namespace skinner
