// The grid "lstItems" of the test skin with the single-row strategy: column offsets and
// scroll bars from the layout, hit testing into cells, painting in the state looks,
// stylus taps, holds and moves as cell events, keys, the action key held for half a
// second (on the virtual clock), the Apps key, and the wheel through the further
// pointer entry.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "tests/skinner/controls/panel_test_support.h"

namespace grid_test {

using paneltest::packed;
using paneltest::PanelForm;
using paneltest::TestGrid;
using skinner::CellEvent;
using skinner::Channel;
using skinner::ControlGrid;
using skinner::GridCell;
using skinner::Key;
using skinner::Point;
using Region = ControlGrid::Painter::Region;

std::string describe(const CellEvent& e) {
  return std::to_string(e.column) + "," + std::to_string(e.row) + " in " + std::to_string(e.point_in_cell.x) + "," +
         std::to_string(e.point_in_cell.y) + " at " + std::to_string(e.received_point.x) + "," +
         std::to_string(e.received_point.y) + (e.flag ? " double" : "");
}

// lstItems lies at (8, 80) sized 200 x 180; inside its 2-pixel borders the painter starts
// at (10, 82). With 20 rows of 20 pixels under an 18-pixel header the vertical bar is
// needed, leaving the painter 179 x 176: 7 whole rows, columns at 0, 24, 139, 179.
class GridTest : public PanelForm {
 protected:
  GridTest() {
    grid.rows = 20;
    grid.widths = {24, -1, 40};
    grid.header = 18;
    layout();
  }

  // The centre of a visible cell.
  Point at(std::int32_t column, std::int32_t row) {
    Point p, s;
    grid.cell_rect(column, row, p, s);
    return p + Point{s.x / 2, s.y / 2};
  }
  std::vector<std::string> cells() {
    std::vector<std::string> out;
    for (const auto& c : top.cells) out.push_back(c.what + " " + describe(c.event));
    return out;
  }

  TestGrid grid{form, u"lstItems"};
};

TEST_F(GridTest, LayoutFitsThePainterAndSetsTheBarsForRowsAndColumns) {
  EXPECT_EQ(grid.painter().position(), (Point{10, 82}));
  EXPECT_EQ(grid.painter().size(), (Point{179, 176}));
  EXPECT_EQ(grid.column_offsets(), (std::vector<std::int32_t>{0, 24, 139, 179}));
  EXPECT_TRUE(grid.vertical_bar().is_visible());
  EXPECT_FALSE(grid.horizontal_bar().is_visible());
  EXPECT_EQ(grid.vertical_bar().range_max(), 20);
  EXPECT_EQ(grid.vertical_bar().page(), 7);  // (176 - 18) / 20
  EXPECT_EQ(grid.vertical_bar().position(), (Point{190, 82}));
  EXPECT_EQ(grid.horizontal_bar().range_max(), 179);
  EXPECT_EQ(grid.horizontal_bar().page(), 179);

  // Fewer rows than fit: no bar, and the page is the whole range.
  grid.rows = 5;
  grid.relayout();
  EXPECT_FALSE(grid.vertical_bar().is_visible());
  EXPECT_EQ(grid.painter().size(), (Point{196, 176}));
  EXPECT_EQ(grid.vertical_bar().page(), 5);

  // Columns wider than the grid: both bars, the horizontal one over the columns' width.
  grid.rows = 20;
  grid.widths = {150, 100};
  grid.relayout();
  EXPECT_TRUE(grid.horizontal_bar().is_visible());
  EXPECT_EQ(grid.painter().size(), (Point{179, 160}));
  EXPECT_EQ(grid.horizontal_bar().range_max(), 250);
  EXPECT_EQ(grid.horizontal_bar().page(), 179);
  EXPECT_EQ(grid.vertical_bar().page(), 7);  // (160 - 18) / 20

  // A skin refresh keeps the painter and the bars; the form lays the grid out again.
  grid.refresh_skin();
  layout();
  EXPECT_EQ(grid.inner().controls().size(), 3u);
  EXPECT_EQ(grid.painter().size(), (Point{179, 160}));
  EXPECT_EQ(grid.item_height(), 20);
  EXPECT_TRUE(grid.vertical_bar().is_vertical());
}

TEST_F(GridTest, FlexibleColumnsShareTheFreeWidthByWeightAndFillItExactly) {
  grid.rows = 3;  // no bar: the painter is 196 wide
  struct Case {
    std::vector<std::int32_t> widths;
    std::vector<std::int32_t> offsets;
  };
  const Case cases[] = {
      {{24, -1, 40}, {0, 24, 156, 196}},
      {{96, -1, -3}, {0, 96, 121, 196}},          // 100 free pixels: 25 and 75
      {{96, -1, -1, -1}, {0, 96, 129, 162, 196}},  // 33, 33 and the rest, 34
      {{-2, 0, -2}, {0, 98, 98, 196}},
      {{300, -1}, {0, 300, 300}},  // no free width left for the flexible column
      {{}, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.widths.size());
    grid.widths = c.widths;
    grid.relayout();
    EXPECT_EQ(grid.column_offsets(), c.offsets);
  }
}

TEST_F(GridTest, HitTestingTurnsPointsIntoCells) {
  // Columns wider than the grid: both bars, the painter is 179 x 160 (7 whole rows and two
  // lines of an eighth), the columns lie at 0, 24, 124, 264.
  grid.widths = {24, 100, 140};
  grid.relayout();
  ASSERT_EQ(grid.painter().size(), (Point{179, 160}));
  struct Case {
    Point relative;  // to the painter's top-left corner
    std::int32_t first_row, offset;
    Region region;
    GridCell cell;
    Point in_cell;
  };
  const Case cases[] = {
      {{0, 0}, 0, 0, Region::header, {0, 0}, {0, 0}},
      {{30, 17}, 5, 0, Region::header, {1, 5}, {6, 17}},  // the header stands for the first row
      {{30, 18}, 0, 0, Region::rows, {1, 0}, {6, 0}},
      {{178, 159}, 0, 0, Region::rows, {2, 7}, {54, 1}},  // the partly visible eighth row
      {{-1, 50}, 0, 0, Region::rows, {-1, 1}, {0, 12}},   // left of the painter: no column
      {{5, 160}, 0, 0, Region::none, {0, -1}, {5, 160}},
      {{5, -1}, 0, 0, Region::none, {0, -1}, {5, -1}},
      {{5, 159}, 13, 0, Region::rows, {0, 20}, {5, 1}},   // scrolled to the end: one past the last row
      {{30, 18}, 0, 80, Region::rows, {1, 0}, {86, 0}},   // scrolled sideways by 80 pixels
      {{50, 18}, 0, 80, Region::rows, {2, 0}, {6, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.relative.x << "," << c.relative.y << " first " << c.first_row);
    grid.vertical_bar().set_position(c.first_row);
    grid.horizontal_bar().set_position(c.offset);
    ASSERT_EQ(grid.horizontal_offset(), c.offset);
    const auto hit = grid.painter().hit_test(grid.painter().position() + c.relative);
    EXPECT_EQ(hit.region, c.region);
    EXPECT_EQ(hit.cell, c.cell);
    if (c.cell.column >= 0) {
      EXPECT_EQ(hit.in_cell.x, c.in_cell.x);
    }
    EXPECT_EQ(hit.in_cell.y, c.in_cell.y);
  }
}

TEST_F(GridTest, PaintsTheHeaderAndTheVisibleRowsInTheirStateLooks) {
  grid.select_row(2);
  grid.set_highlighted_cell({0, 3});
  grid.vertical_bar().set_position(1);
  grid.painted.clear();
  const skinner::Bitmap screen = paint("grid");

  std::vector<std::string> expected = {"header 0", "header 1", "header 2"};
  for (int row = 1; row <= 8; ++row)  // the eighth is cut by the painter's bottom
    for (int column = 0; column < 3; ++column)
      expected.push_back(std::to_string(row) + "," + std::to_string(column) + (row == 2 ? "s" : "") +
                         (row == 3 ? "h" : ""));
  EXPECT_EQ(grid.painted, expected);

  // Probed right of the cell texts: y = 100 + 20 x (row - 1).
  EXPECT_EQ(screen.pixel(140, 90), 0xFF9696A0u);   // header (150, 150, 160)
  EXPECT_EQ(screen.pixel(140, 110), 0xFFFAFAFAu);  // row 1: normal (250, 250, 250)
  EXPECT_EQ(screen.pixel(140, 130), 0xFF285AC8u);  // row 2: selected (40, 90, 200)
  EXPECT_EQ(screen.pixel(140, 150), 0xFFC8DCFAu);  // row 3: highlighted (200, 220, 250)
  EXPECT_EQ(screen.pixel(140, 257), 0xFFFAFAFAu);  // row 8, last line inside the painter
  EXPECT_EQ(screen.pixel(140, 258), 0xFF5A5F69u);  // below it the grid's background (90, 95, 105)
  grid.set_highlighted_cell({1, 2});
  EXPECT_EQ(paint("grid_selected_highlighted").pixel(140, 130), 0xFF14328Cu);  // (20, 50, 140)

  // Without rows only the header is painted.
  grid.rows = 0;
  grid.relayout();
  grid.painted.clear();
  paint("grid_empty");
  EXPECT_EQ(grid.painted, (std::vector<std::string>{"header 0", "header 1", "header 2"}));
}

TEST_F(GridTest, PaintingAfterTheColumnsChangedWithoutALayoutIsFatal) {
  grid.widths.push_back(10);
  EXPECT_DEATH(paint("never"), "Number of items in grid lstItems had changed, but no refresh was called");
}

TEST_F(GridTest, TapsSelectTheirRowAndReportTheCellUnderTheUp) {
  tap(at(1, 3));
  EXPECT_EQ(grid.selected_row(), 3);
  EXPECT_EQ(top.selection_changes, 1);

  // Pressed on one row and lifted on another: the click is for the row under the up.
  form.pointer_down(Channel::tap, at(1, 1), false);
  form.pointer_up(Channel::tap, at(2, 4), true);
  EXPECT_EQ(grid.selected_row(), 1);
  // Dragged: the selection follows the stylus.
  form.pointer_down(Channel::tap, at(0, 1), false);
  form.pointer_move(at(0, 5));
  EXPECT_EQ(grid.selected_row(), 5);
  form.pointer_up(Channel::tap, {50, 300}, false);  // lifted below the grid: no click

  // The header clicks when the tap stays in it; header to rows is nothing.
  tap({50, 90});
  form.pointer_down(Channel::tap, {50, 90}, false);
  form.pointer_up(Channel::tap, at(1, 2), false);

  EXPECT_EQ(cells(), (std::vector<std::string>{
                         "clicked 1,3 in 57,10 at 91,170",
                         "clicked 2,4 in 20,10 at 169,190 double",
                         "header_clicked 1,0 in 16,8 at 50,90",
                     }));
  EXPECT_EQ(grid.selected_row(), 5);
  EXPECT_EQ(form.focused(), &grid);
}

TEST_F(GridTest, TapsPastTheLastRowClickWithoutSelecting) {
  grid.rows = 3;
  grid.relayout();
  tap({50, 170});  // the rows region, below row 2
  EXPECT_EQ(grid.selected_row(), -1);
  EXPECT_EQ(cells(), std::vector<std::string>{"clicked 1,3 in 16,10 at 50,170"});
}

TEST_F(GridTest, HoldingTheStylusSelectsTheRowAndRaisesItsContextOnRelease) {
  form.pointer_down(Channel::hold, at(1, 4), false);
  EXPECT_EQ(grid.selected_row(), 4);
  EXPECT_TRUE(top.cells.empty());
  form.pointer_up(Channel::hold, at(1, 4), false);
  // A hold on the header is ignored.
  form.pointer_down(Channel::hold, {50, 90}, false);
  form.pointer_up(Channel::hold, {50, 90}, false);
  EXPECT_EQ(cells(), std::vector<std::string>{"context 1,4 in 57,10 at 91,190"});
  EXPECT_TRUE(grid.wants_gestures(at(1, 4)));  // "Gestures" 1 reaches the painter
}

TEST_F(GridTest, TheFirstColumnsMarginTakesTapsForItself) {
  grid.margin = 8;
  tap(grid.painter().position() + Point{7, 30});
  EXPECT_EQ(grid.margin_taps.size(), 1u);
  EXPECT_EQ(grid.selected_row(), -1);
  form.pointer_down(Channel::hold, grid.painter().position() + Point{7, 30}, false);
  form.pointer_up(Channel::hold, grid.painter().position() + Point{7, 30}, false);
  EXPECT_TRUE(top.cells.empty());
  tap(grid.painter().position() + Point{8, 30});  // just beside the margin
  EXPECT_EQ(grid.selected_row(), 0);
}

TEST_F(GridTest, TheStylusHighlightsTheRowUnderItUntilItLeaves) {
  form.pointer_move(at(0, 2));
  EXPECT_EQ(grid.highlighted_cell(), (GridCell{0, 2}));
  form.pointer_move(at(2, 2));  // the same row: nothing to repaint or report
  EXPECT_EQ(top.highlight_changes, 1);
  form.pointer_move({50, 90});  // the header highlights nothing
  EXPECT_EQ(grid.highlighted_cell(), (GridCell{}));
  form.pointer_move(at(1, 4));
  form.pointer_move({230, 10});  // off the grid
  EXPECT_EQ(grid.highlighted_cell(), (GridCell{}));
  EXPECT_EQ(top.highlight_changes, 4);
  EXPECT_EQ(top.selection_changes, 0);
}

TEST_F(GridTest, NavigationKeysMoveTheSelectionAndKeepItVisible) {
  form.set_active(true);
  grid.take_focus();
  form.pointer_move(at(0, 2));  // a highlight that keys clear
  struct Step {
    Key key;
    bool handled;
    std::int32_t selected, first_row;
  };
  const Step steps[] = {
      {Key::up, true, 0, 0},  // from no selection to row 0
      {Key::up, false, 0, 0},  {Key::down, true, 1, 0}, {Key::page_down, true, 2, 0}, {Key::end, true, 19, 13},
      {Key::down, false, 19, 13}, {Key::page_up, true, 18, 13}, {Key::home, true, 0, 0}, {Key::home, true, 0, 0},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(step.key) << " to " << step.selected);
    EXPECT_EQ(grid.on_key_down(step.key), step.handled);
    EXPECT_EQ(grid.selected_row(), step.selected);
    EXPECT_EQ(grid.first_visible_row(), step.first_row);
  }
  EXPECT_EQ(grid.highlighted_cell(), (GridCell{}));
  // Page keys move one row at a time; from row 6 the next is the eighth visible one.
  grid.select_row(6);
  EXPECT_TRUE(grid.on_key_down(Key::page_down));
  EXPECT_EQ(grid.first_visible_row(), 1);

  // Up on the first row is left to the form, which moves the focus on.
  grid.select_row(0);
  EXPECT_TRUE(form.on_key_down(Key::up));
  EXPECT_NE(form.focused(), &grid);

  grid.rows = 0;
  grid.relayout();
  for (Key key : {Key::up, Key::down, Key::page_up, Key::page_down, Key::home, Key::end, Key::left, Key::tab})
    EXPECT_FALSE(grid.on_key_down(key)) << static_cast<int>(key);
}

TEST_F(GridTest, ReturnHeldForHalfASecondRaisesTheContextOfTheSelectedRow) {
  form.set_active(true);
  grid.take_focus();
  grid.select_row(2);
  auto& loop = app.loop();

  EXPECT_FALSE(form.on_key_down(Key::enter));  // not handled: a short press is the subclass's
  loop.run_for(300);
  EXPECT_FALSE(form.on_key_down(Key::enter));  // the key's auto-repeat does not restart it
  loop.run_for(199);
  EXPECT_TRUE(top.cells.empty());
  loop.run_for(1);
  // Column -1 stands for a fifth of the painter's width: 10 + 179 / 5.
  EXPECT_EQ(cells(), std::vector<std::string>{"context -1,2 in 35,10 at 45,150"});
  form.on_key_up(Key::enter);

  // A short press raises nothing.
  top.cells.clear();
  form.on_key_down(Key::enter);
  loop.run_for(499);
  form.on_key_up(Key::enter);
  loop.run_for(1000);
  EXPECT_TRUE(top.cells.empty());

  // Nor does a press during which the focus moved elsewhere.
  form.on_key_down(Key::enter);
  form.set_focus(form.find_control(u"panelTools"));
  loop.run_for(1000);
  EXPECT_TRUE(top.cells.empty());
}

TEST_F(GridTest, TheAppsKeyRaisesTheContextAtOnce) {
  EXPECT_TRUE(grid.on_key_down(Key::apps));  // no selection: a fifth into the painter both ways
  grid.select_row(9);                        // scrolls: rows 3 to 9 are visible
  EXPECT_EQ(grid.first_visible_row(), 3);
  EXPECT_TRUE(grid.on_key_down(Key::apps));
  EXPECT_EQ(cells(), (std::vector<std::string>{"context -1,-1 in 35,35 at 45,117",
                                               "context -1,9 in 35,10 at 45,230"}));
}

TEST_F(GridTest, TheWheelScrollsThreeRowsAStepAndHighlightsWhatComesUnderThePointer) {
  const Point pointer{50, 125};  // the second visible row
  form.pointer_other(packed(pointer), -1);  // towards the user: down the list
  EXPECT_EQ(grid.first_visible_row(), 3);
  EXPECT_EQ(grid.highlighted_cell(), (GridCell{1, 4}));
  EXPECT_EQ(top.scrolls, std::vector<skinner::Control*>{&grid.vertical_bar()});
  form.pointer_other(packed(pointer), 2);
  EXPECT_EQ(grid.first_visible_row(), 0);
  EXPECT_EQ(grid.highlighted_cell(), (GridCell{1, 1}));
  form.pointer_other(packed(pointer), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(grid.first_visible_row(), 13);
  form.pointer_other(packed({230, 125}), 1);  // not over the grid
  EXPECT_EQ(grid.first_visible_row(), 13);
}

TEST_F(GridTest, ItsScrollBarsRepaintTheGridAndTheirNotificationsClimbOn) {
  services.invalidations.clear();
  tap(grid.vertical_bar().max_button().position() + Point{8, 8});
  EXPECT_EQ(grid.first_visible_row(), 1);
  EXPECT_EQ(top.scrolls, std::vector<skinner::Control*>{&grid.vertical_bar()});
  EXPECT_TRUE(services.was_invalidated(grid.position(), grid.size()));
  EXPECT_TRUE(top.clicks.empty());
}

TEST_F(GridTest, InsertedAndRemovedRowsKeepTheSelectionOnItsRow) {
  grid.select_row(5);
  top.selection_changes = 0;
  grid.rows_inserted(2, 3);
  EXPECT_EQ(grid.selected_row(), 8);
  grid.rows_inserted(9, 1);
  grid.rows_removed(0, 2);
  EXPECT_EQ(grid.selected_row(), 6);
  EXPECT_EQ(top.selection_changes, 0);
  grid.rows_removed(5, 2);  // its own row goes
  EXPECT_EQ(grid.selected_row(), -1);
  EXPECT_EQ(top.selection_changes, 1);
}

}  // namespace
