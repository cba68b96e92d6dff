/*
 * Lays out and paints the grid and routes input to it. set_rect measures the columns, fits the
 * painter to the content, rebuilds column_offsets_ and sets the bars' ranges. Painter::paint walks
 * the header cells and the visible rows through the grid's cell_rect and paint_cell hooks. The
 * painter's pointer handlers turn each point into a Hit with hit_test and pass it to the selection
 * strategy (press, drag, release) or to the raise_ hooks. The vertical bar's position is the first
 * visible row and the horizontal bar's position is the pixel scroll offset; row_y, column_x,
 * hit_test and the visibility helpers all read them. column_offsets_ must have column_count() + 1
 * entries whenever painting happens.
 */
#include "skinner/controls/control_grid.h"

#include <algorithm>
#include <limits>

#include "foundation/log.h"
#include "platform/display/display.h"
#include "skinner/graphics/bitmap.h"
#include "skinner/graphics/canvas_impl.h"

namespace skinner {

namespace {

// Seconds the action key is held before the current cell's context is raised.
constexpr double hold_seconds = 0.5;
// Rows scrolled by one step of the further pointer entry.
constexpr std::int64_t rows_per_wheel_step = 3;

}  // namespace

// ---------------------------------------------------------------------------------------
// Painter

ControlGrid::Painter::Painter(ControlGrid& grid) : Control(grid.inner(), u"", SkinBinding::detached), grid_(grid) {}

// Painting needs the offsets built by set_rect, and a count that differs from them is fatal
// instead of indexing past the vector.
void ControlGrid::Painter::paint(CanvasImpl& canvas, Point /*dirty_position*/, Point /*dirty_size*/) {
  const std::int32_t columns = std::max(grid_.column_count(), 0);
  if (grid_.column_offsets_.size() != static_cast<std::size_t>(columns) + 1) {
    liba::fatal_error(u"ControlGrid::Painter::paint",
                      u"Number of items in grid " + grid_.id() + u" had changed, but no refresh was called");
  }
  canvas.push_clip(position(), size());
  // Widened to 64 bits so that item * row and the row arithmetic cannot overflow.
  const std::int64_t header = grid_.header_height(), item = grid_.item_height();
  const std::int64_t rows = grid_.row_count();
  Point p, s;
  for (std::int32_t c = 0; c < columns; ++c) {
    grid_.header_cell_rect(c, p, s);
    grid_.paint_header_cell(c, canvas, p, s);
  }
  // Without a positive item height no row has room.
  if (item > 0) {
    const std::int64_t bottom = std::int64_t{position().y} + size().y;
    std::int64_t top = std::int64_t{position().y} + header;
    // Rows are painted from the first visible one until their top passes the painter's bottom; a
    // last row that is only partly visible is painted and clipped.
    for (std::int64_t r = grid_.first_visible_row(); top < bottom && r < rows; ++r, top += item) {
      const auto row = static_cast<std::int32_t>(r);
      for (std::int32_t c = 0; c < columns; ++c) {
        grid_.cell_rect(c, row, p, s);
        grid_.paint_cell(c, row, canvas, p, s, grid_.is_cell_selected(c, row), grid_.is_cell_highlighted(c, row));
      }
    }
  }
  canvas.pop_clip();
}

ControlGrid::Painter::Hit ControlGrid::Painter::hit_test(Point point) const {
  // Relative to the painter; adding the horizontal offset turns x into a position in the content.
  const std::int64_t x = std::int64_t{point.x} - position().x, y = std::int64_t{point.y} - position().y;
  const std::int64_t header = grid_.header_height(), item = grid_.item_height(), height = size().y;
  const std::int64_t first = grid_.first_visible_row(), offset = grid_.horizontal_offset();
  const std::int64_t rows = std::max(grid_.row_count(), 0);
  Hit hit;
  hit.region = y < 0 ? Region::none : y < header ? Region::header : y < height ? Region::rows : Region::none;

  const std::vector<std::int32_t>& offsets = grid_.column_offsets_;
  if (x >= 0) {
    // A linear search; an x past the last offset, or a negative one, leaves the column at the Hit
    // default.
    for (std::size_t i = 0; i + 1 < offsets.size(); ++i) {
      if (offsets[i] <= x + offset && x + offset < offsets[i + 1]) {
        hit.cell.column = static_cast<std::int32_t>(i);
        hit.in_cell.x = clamp32(x + offset - offsets[i]);
        break;
      }
    }
  }

  std::int64_t row = -1;
  switch (hit.region) {
    case Region::rows:
      if (item > 0) {
        // For example, header 20, item 40, height 200 and first 5: y = 100 gives row 5 + 80 / 40 =
        // 7, capped at 5 + 179 / 40 = 9, with an in-cell y of 100 - 20 - 80 = 0.
        const std::int64_t last_visible = first + std::max<std::int64_t>((height - header - 1) / item, 0);
        row = std::min(first + (y - header) / item, last_visible);
      } else {
        // With no item height every hit in the rows is one past the end.
        row = rows;
      }
      break;
    // A header hit carries the first visible row.
    case Region::header: row = first; break;
    case Region::none: break;
  }
  // Rows below the data map to one past the end.
  if (row >= rows) row = rows;
  hit.cell.row = clamp32(row);
  // Rows measure from their own top; the header row from the painter's top.
  hit.in_cell.y = clamp32(hit.region == Region::rows ? y - header - item * (row - first) : y);
  return hit;
}

CellEvent ControlGrid::Painter::event_for(const Hit& hit, Point received, bool flag) const {
  return CellEvent{hit.cell.column, hit.cell.row, hit.in_cell, received, flag};
}

bool ControlGrid::Painter::in_margin(const Hit& hit) const {
  // Only column 0 has a margin, measured from the cell's left edge.
  return hit.cell.column == 0 && hit.in_cell.x < grid_.margin_width(hit.cell.row);
}

void ControlGrid::Painter::on_pointer_move(Point point) {
  const Hit hit = hit_test(point);
  grid_.set_highlighted_cell(hit.region == Region::rows ? hit.cell : GridCell{});
  // The selection is dragged only while the press that started in the rows lasts.
  if (press_region_ == Region::rows) grid_.drag_cell(hit.cell);
}

void ControlGrid::Painter::on_hot_leave(Control* /*new_hot*/) { grid_.set_highlighted_cell(GridCell{}); }

void ControlGrid::Painter::on_pointer_down(Point point, bool flag) {
  const Hit hit = hit_test(point);
  // A margin tap goes straight to the hook and does not record a press region, so its pointer-up
  // does nothing.
  if (in_margin(hit)) {
    grid_.on_margin_tapped(event_for(hit, point, flag));
    return;
  }
  press_region_ = hit.region;
  if (hit.region == Region::rows) grid_.press_cell(hit.cell);
}

void ControlGrid::Painter::on_pointer_up(Point point, bool flag) {
  // Copied and reset first, so no later pointer move drags the selection after the release.
  const Region pressed = press_region_;
  press_region_ = Region::none;
  const Hit hit = hit_test(point);
  if (pressed == Region::header) {
    if (hit.region == Region::header) grid_.raise_header_clicked(event_for(hit, point, flag));
  } else if (pressed == Region::rows) {
    // The release reaches the strategy wherever it lands; a click is raised only when it lands in
    // the rows.
    grid_.release_cell(hit.cell);
    if (hit.region == Region::rows) grid_.raise_cell_clicked(event_for(hit, point, flag));
  }
}

void ControlGrid::Painter::on_hold_down(Point point, bool /*flag*/) {
  const Hit hit = hit_test(point);
  if (in_margin(hit) || hit.region != Region::rows) return;
  // Records that the hold began in the rows outside the margin; only then does on_hold_up act.
  hold_press_ = true;
  grid_.hold_press_cell(hit.cell);
}

void ControlGrid::Painter::on_hold_up(Point point, bool flag) {
  if (!hold_press_) return;
  hold_press_ = false;
  const Hit hit = hit_test(point);
  grid_.hold_release_cell(hit.cell);
  if (hit.region == Region::header)
    grid_.raise_header_context(event_for(hit, point, flag));
  else if (hit.region == Region::rows)
    grid_.raise_cell_context(event_for(hit, point, flag));
}

void ControlGrid::Painter::on_pointer_other(std::int32_t value1, std::int32_t value2) {
  grid_.vertical_bar().set_position(
      clamp32(std::int64_t{grid_.first_visible_row()} - rows_per_wheel_step * std::int64_t{value2}));
  // Refreshes the highlight for the row that now lies under the pointer.
  on_pointer_move({platform::point_x(value1), platform::point_y(value1)});
}

// ---------------------------------------------------------------------------------------
// ControlGrid

ControlGrid::ControlGrid(Container& parent, std::u16string_view name, SkinBinding binding)
    : ControlPanelAutoScroll(parent, name, binding), hold_timer_(this), painter_(*this) {
  // Runs after the painter is built, because reading the skin hands the gestures to the painter.
  read_grid_skin_values();
}

ControlGrid::~ControlGrid() = default;

std::int32_t ControlGrid::item_height() const { return item_height_; }
std::int32_t ControlGrid::header_height() const { return 0; }
// By default every column is flexible with weight -1, so the columns share the width equally.
std::int32_t ControlGrid::column_width(std::int32_t /*column*/) const { return -1; }
void ControlGrid::paint_header_cell(std::int32_t /*column*/, CanvasImpl& /*canvas*/, Point /*position*/,
                                    Point /*size*/) {}
bool ControlGrid::raise_cell_clicked(const CellEvent& event) { return on_cell_clicked(*this, event); }
bool ControlGrid::raise_cell_context(const CellEvent& event) { return on_cell_context(*this, event); }
bool ControlGrid::raise_header_clicked(const CellEvent& event) { return on_header_clicked(*this, event); }
bool ControlGrid::raise_header_context(const CellEvent& event) { return on_header_context(*this, event); }
void ControlGrid::on_margin_tapped(const CellEvent& /*event*/) {}
std::int32_t ControlGrid::margin_width(std::int32_t /*row*/) const { return 0; }

const Look& ControlGrid::cell_look(bool selected, bool highlighted) const {
  if (selected && highlighted) return item_selection_highlight_;
  if (selected) return item_selection_;
  if (highlighted) return item_highlight_;
  return item_normal_;
}

bool ControlGrid::on_scroll(Control& sender) {
  // Only the grid's own bars cause a repaint; notifications from any sender still reach the base
  // panel.
  if (&sender == &vertical_bar() || &sender == &horizontal_bar()) invalidate();
  return ControlPanelAutoScroll::on_scroll(sender);
}

void ControlGrid::on_focus_lost(Control* new_focus, bool flag) {
  ControlPanelAutoScroll::on_focus_lost(new_focus, flag);
  hold_timer_.stop();
}

void ControlGrid::paint(CanvasImpl& canvas, Point dirty_position, Point dirty_size) {
  // Disabled wins over hot, and hot over normal.
  const Picture& picture = !is_enabled() ? background_disabled_ : is_hot() ? background_hot_ : background_;
  canvas.draw_picture(picture, position(), size());
  ControlPanelAutoScroll::paint(canvas, dirty_position, dirty_size);
}

bool ControlGrid::contains(Point point) const { return Control::contains(point); }

bool ControlGrid::on_key_down(Key key) {
  switch (key) {
    case Key::enter:
      // A short press is the subclass's business; only a held one raises the context.
      if (!hold_timer_.is_active()) hold_timer_.start(hold_seconds);
      return false;
    case Key::apps: raise_current_context(); return true;
    default:
      if (!handle_key(key)) return false;
      // Relaying out with the same rectangle rebuilds the offsets and bar ranges, since the
      // strategy may have changed them.
      set_rect(position(), size());
      invalidate();
      return true;
  }
}

bool ControlGrid::on_key_up(Key key) {
  // A release within 0.5 s stops the timer, so no context is raised.
  if (key == Key::enter) hold_timer_.stop();
  return false;
}

void ControlGrid::set_rect(Point position, Point size) {
  ControlPanelAutoScroll::set_rect(position, size);
  const std::int64_t rows = std::max(row_count(), 0);
  const std::int32_t columns = std::max(column_count(), 0);
  const std::int64_t item = item_height(), header = header_height();

  std::vector<std::int32_t> widths(static_cast<std::size_t>(columns));
  std::int64_t fixed = 0, weights = 0;
  std::int32_t last_flexible = -1;
  for (std::int32_t i = 0; i < columns; ++i) {
    const std::int32_t w = column_width(i);
    widths[static_cast<std::size_t>(i)] = w;
    if (w >= 0) {
      fixed += w;
    } else {
      // Weights sum negatively; part = free * w / weights is positive because both are negative.
      weights += w;
      last_flexible = i;
    }
  }

  // Free width is measured after fitting, from the painter's actual width.
  fit_content(painter_, {clamp32(fixed), clamp32(header + item * rows)});

  const std::int64_t free = std::max<std::int64_t>(std::int64_t{painter_.size().x} - fixed, 0);
  column_offsets_.assign(static_cast<std::size_t>(columns) + 1, 0);
  std::int64_t offset = 0, shared = 0;
  for (std::int32_t i = 0; i < columns; ++i) {
    const std::int64_t w = widths[static_cast<std::size_t>(i)];
    if (w >= 0) {
      offset += w;
    } else if (i == last_flexible) {
      // The last flexible column absorbs the rounding. Example: free 300 and widths -1, -2 give
      // weights -3, a first part of 100 and a last of 300 - 100 = 200.
      offset += free - shared;  // the rest: the flexible columns fill the free width exactly
    } else {
      const std::int64_t part = (free * w) / weights;
      shared += part;
      offset += part;
    }
    column_offsets_[static_cast<std::size_t>(i) + 1] = clamp32(offset);
  }

  // With no item height the bars keep their old ranges and pages.
  if (item > 0) {
    vertical_bar().set_range(0, clamp32(rows));
    // The vertical page counts the whole rows that fit below the header; the horizontal values are
    // in pixels.
    vertical_bar().set_page(clamp32((std::int64_t{painter_.size().y} - header) / item));
    horizontal_bar().set_range(0, column_offsets_.back());
    horizontal_bar().set_page(painter_.size().x);
  }
  place_bars();
}

void ControlGrid::refresh_skin() {
  ControlPanelAutoScroll::refresh_skin();
  read_grid_skin_values();
}

void ControlGrid::on_timer(liba::Timer& /*timer*/) { raise_current_context(); }

void ControlGrid::cell_rect(std::int32_t column, std::int32_t row, Point& position, Point& size) const {
  position = {clamp32(column_x(column)), clamp32(row_y(row))};
  std::int32_t width = 0;
  // A column outside the offsets gets width 0 at the unshifted painter x.
  if (column >= 0 && static_cast<std::size_t>(column) + 1 < column_offsets_.size())
    width = clamp32(std::int64_t{column_offsets_[static_cast<std::size_t>(column) + 1]} -
                    column_offsets_[static_cast<std::size_t>(column)]);
  size = {width, item_height()};
}

void ControlGrid::header_cell_rect(std::int32_t column, Point& position, Point& size) const {
  cell_rect(column, 0, position, size);
  // Same x and width as the column's cells, but at the painter's top with the header's height.
  position.y = painter_.position().y;
  size.y = header_height();
}

void ControlGrid::selection_changed() {
  on_selection_changed(*this);
  invalidate();
}

void ControlGrid::highlight_changed() {
  on_highlight_changed(*this);
  invalidate();
}

void ControlGrid::make_column_visible(std::int32_t column) {
  if (column < 0 || static_cast<std::size_t>(column) + 1 >= column_offsets_.size()) return;
  const std::int64_t left = column_offsets_[static_cast<std::size_t>(column)];
  const std::int64_t right = column_offsets_[static_cast<std::size_t>(column) + 1];
  std::int64_t offset = horizontal_offset();
  // Right edge first, then left, so a column wider than the painter shows its left edge. Example:
  // width 100, offset 0 and a column at 80..150 give offset 50.
  if (right - offset > painter_.size().x) offset = right - painter_.size().x;
  if (left < offset) offset = left;
  horizontal_bar().set_position(clamp32(offset));
}

void ControlGrid::make_row_visible(std::int32_t row) {
  const std::int64_t first = first_visible_row(), page = vertical_bar().page();
  if (row < first)
    vertical_bar().set_position(row);
  else if (row >= first + page)
    vertical_bar().set_position(clamp32(std::int64_t{row} - page + 1));
}

void ControlGrid::raise_current_context() {
  const GridCell cell = current_cell();
  const Point p = painter_.position(), s = painter_.size();
  // The event's in-cell point is centre minus origin. The origin falls back to the painter's top
  // left when the cell has no column or row.
  Point origin = p, centre;
  if (cell.column >= 0 && static_cast<std::size_t>(cell.column) + 1 < column_offsets_.size()) {
    Point position, size;
    cell_rect(cell.column, 0, position, size);
    origin.x = position.x;
    centre.x = clamp32(std::int64_t{position.x} + size.x / 2);
  } else {
    centre.x = clamp32(std::int64_t{p.x} + s.x / 5);
  }
  if (cell.row >= 0) {
    origin.y = clamp32(row_y(cell.row));
    centre.y = clamp32(row_y(cell.row) + item_height() / 2);
  } else {
    centre.y = clamp32(std::int64_t{p.y} + s.y / 5);
  }
  raise_cell_context(CellEvent{cell.column, cell.row, centre - origin, centre, false});
}

void ControlGrid::read_grid_skin_values() {
  // Without ItemHeight the current height is kept, 40 at first.
  item_height_ = skin_scaled_int(u"ItemHeight", item_height_);
  painter_border_min_ = skin_point(u"BorderMin", Point{});
  painter_border_max_ = skin_point(u"BorderMax", painter_border_min_);
  const Look none;  // no picture, a font without a face, colour 0
  item_normal_ = read_look(*this, u"ItemNormal", none);
  // The looks fall back in a chain: selection and highlight default to normal, and
  // selection-highlight to selection.
  item_selection_ = read_look(*this, u"ItemSelection", item_normal_);
  item_highlight_ = read_look(*this, u"ItemHighlight", item_normal_);
  item_selection_highlight_ = read_look(*this, u"ItemSelectionHighlight", item_selection_);
  header_ = read_look(*this, u"HeaderNormal", item_normal_);
  background_ = skin_picture(u"Normal", Picture());
  // The hot and disabled pictures default to the normal one.
  background_hot_ = skin_picture(u"Highlighted", background_);
  background_disabled_ = skin_picture(u"Disabled", background_);
  painter_.set_gestures(gestures());
}

std::int64_t ControlGrid::column_x(std::int32_t column) const {
  // A column outside the offsets gets the scrolled painter x with no column offset added.
  std::int64_t x = std::int64_t{painter_.position().x} - horizontal_offset();
  if (column >= 0 && static_cast<std::size_t>(column) < column_offsets_.size())
    x += column_offsets_[static_cast<std::size_t>(column)];
  return x;
}

std::int64_t ControlGrid::row_y(std::int32_t row) const {
  // Rows above the first visible one get a y above the rows area.
  return std::int64_t{painter_.position().y} + header_height() +
         std::int64_t{item_height()} * (std::int64_t{row} - first_visible_row());
}

}  // namespace skinner
