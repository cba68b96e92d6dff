#pragma once
// Pieces for the tests of panels, scroll bars, auto-scroll panels and the grid: the form
// "FormPanels" of the test skin (tests/fixtures/skins/ui) as a form's container on a fake
// FormServices with the headless application (for the grid's hold timer), a listener that
// records what climbs to the top, and a concrete grid with the single-row strategy.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/display.h"
#include "platform/display/png_writer.h"
#include "skinner/graphics/bitmap.h"
#include "skinner/graphics/canvas_impl.h"
#include "skinner/controls/container.h"
#include "skinner/controls/control_grid.h"
#include "skinner/controls/grid_selection_strategy_single_row.h"
#include "skinner/skin/properties.h"
#include "skinner/graphics/work_area.h"
#include "tests/support/compiled_skin.h"
#include "tests/support/fake_form_services.h"
#include "tests/support/headless_application.h"

namespace paneltest {

using skinner::CellEvent;
using skinner::Channel;
using skinner::Container;
using skinner::Control;
using skinner::Key;
using skinner::Point;
using skinner::SkinBinding;

inline const test::CompiledSkin& panel_skin() {
  static const test::CompiledSkin skin(test::fixture("skins/ui/skin.xml"));
  return skin;
}

inline std::string narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

inline std::int32_t packed(Point point) { return static_cast<std::int32_t>(platform::pack_point(point.x, point.y)); }

// The top of the listener chain: records every notification that climbs to it.
class CellListener : public skinner::Listener {
 public:
  struct Cell {
    std::string what;  // "clicked", "context", "header_clicked", "header_context"
    CellEvent event;
  };

  bool on_click(Control& sender, const skinner::ClickInfo&) override {
    clicks.push_back(narrow(sender.id()));
    return true;
  }
  bool on_cell_clicked(Control&, const CellEvent& event) override { return record("clicked", event); }
  bool on_cell_context(Control&, const CellEvent& event) override { return record("context", event); }
  bool on_header_clicked(Control&, const CellEvent& event) override { return record("header_clicked", event); }
  bool on_header_context(Control&, const CellEvent& event) override { return record("header_context", event); }
  bool on_scroll(Control& sender) override {
    scrolls.push_back(&sender);
    return true;
  }
  bool on_selection_changed(Control&) override {
    ++selection_changes;
    return true;
  }
  bool on_highlight_changed(Control&) override {
    ++highlight_changes;
    return true;
  }
  bool on_focus_request() override {
    ++focus_requests;
    return true;
  }

  std::vector<std::string> clicks;
  std::vector<Cell> cells;
  std::vector<Control*> scrolls;
  int selection_changes = 0;
  int highlight_changes = 0;
  int focus_requests = 0;

 protected:
  Listener* next_listener() override { return nullptr; }

 private:
  bool record(const char* what, const CellEvent& event) {
    cells.push_back({what, event});
    return true;
  }
};

// A grid of `rows` rows and one column per entry of `widths`, painting each cell in its
// state look with "row,column" as text, and recording what it paints.
class TestGrid : public skinner::ControlGrid, public skinner::GridSelectionStrategySingleRow {
 public:
  TestGrid(Container& parent, std::u16string_view name, SkinBinding binding = SkinBinding::named)
      : ControlGrid(parent, name, binding) {}

  std::int32_t row_count() const override { return rows; }
  std::int32_t column_count() const override { return static_cast<std::int32_t>(widths.size()); }
  std::int32_t column_width(std::int32_t column) const override { return widths.at(column); }
  std::int32_t header_height() const override { return header; }
  std::int32_t margin_width(std::int32_t) const override { return margin; }
  void on_margin_tapped(const CellEvent& event) override { margin_taps.push_back(event); }

  void paint_cell(std::int32_t column, std::int32_t row, skinner::CanvasImpl& canvas, Point position, Point size,
                  bool selected, bool highlighted) override {
    painted.push_back(std::to_string(row) + "," + std::to_string(column) + (selected ? "s" : "") +
                      (highlighted ? "h" : ""));
    const skinner::Look& look = cell_look(selected, highlighted);
    canvas.draw_picture(look.picture, position, size);
    const std::string text = std::to_string(row) + "," + std::to_string(column);
    canvas.draw_text(look.font, std::u16string(text.begin(), text.end()), look.colour, position + Point{2, 0},
                     size - Point{4, 0}, 0, 1);
  }
  void paint_header_cell(std::int32_t column, skinner::CanvasImpl& canvas, Point position, Point size) override {
    painted.push_back("header " + std::to_string(column));
    canvas.draw_picture(header_look().picture, position, size);
  }

  // A new layout on the current rectangle, as a concrete grid does after its rows change.
  void relayout() { set_rect(position(), size()); }

  std::int32_t rows = 0;
  std::vector<std::int32_t> widths{-1};
  std::int32_t header = 0;
  std::int32_t margin = 0;
  std::vector<CellEvent> margin_taps;
  std::vector<std::string> painted;
};

// "FormPanels" of the test skin as a form's container, with its auto controls, laid out
// on the work area of the screen the way StartPosition 3 sizes the form.
class PanelForm : public ::testing::Test {
 protected:
  explicit PanelForm(Point screen = {240, 320}, skinner::DeviceKind device = skinner::DeviceKind::pocket_pc)
      : properties(panel_skin().load(screen, device)),
        form(services, *properties, u"FormPanels", SkinBinding::named, &top),
        work(skinner::work_area(device, screen)) {
    form.create_skin_controls();
    layout();
  }

  void layout() { form.layout({0, 0}, work.size); }

  template <class T>
  T& control(Container& container, std::u16string_view id) {
    Control* c = container.find_control(id);
    EXPECT_NE(c, nullptr) << narrow(std::u16string(id));
    T* typed = dynamic_cast<T*>(c);
    EXPECT_NE(typed, nullptr) << narrow(std::u16string(id));
    return *typed;
  }

  void tap(Point point) {
    form.pointer_down(Channel::tap, point, false);
    form.pointer_up(Channel::tap, point, false);
  }

  // Paints the whole form over grey; with TUNEWELL_TEST_DUMP set, also writes it as a PNG
  // into that folder for a person to look at.
  skinner::Bitmap paint(const std::string& name) {
    skinner::Bitmap bitmap(work.size.x, work.size.y, 0xFF808080u);
    skinner::CanvasImpl canvas(bitmap, {0, 0}, work.size);
    form.paint(canvas, {0, 0}, work.size);
    if (const char* dir = std::getenv("TUNEWELL_TEST_DUMP"))
      platform::write_png_file(std::string(dir) + "/" + name + ".png", bitmap.pixels().data(), bitmap.width(),
                               bitmap.height(), bitmap.width());
    return bitmap;
  }

  test::HeadlessApplication app;
  test::FakeFormServices services;
  CellListener top;
  std::unique_ptr<skinner::Properties> properties;
  Container form;
  skinner::WorkArea work;
};

}  // namespace paneltest
