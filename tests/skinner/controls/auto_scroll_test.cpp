// Auto-scroll panels: fitting a content control inside the borders and showing exactly
// the scroll bars it needs, placing the bars beside the content, and the skin values
// with their defaults (the grid "lstItems" of the test skin lends its values).
#include <gtest/gtest.h>

#include "skinner/controls/control_panel_auto_scroll.h"
#include "tests/skinner/controls/control_test_support.h"
#include "tests/skinner/controls/panel_test_support.h"

namespace auto_scroll_test {

using paneltest::PanelForm;
using skinner::Container;
using skinner::ControlPanelAutoScroll;
using skinner::Point;
using skinner::SkinBinding;

// An auto-scroll panel whose layout fits one probe for a required size.
class Fitted : public ControlPanelAutoScroll {
 public:
  explicit Fitted(Container& parent) : ControlPanelAutoScroll(parent, u"lstItems", SkinBinding::named) {}

  void set_rect(Point position, Point size) override {
    ControlPanelAutoScroll::set_rect(position, size);
    fit_content(content, required);
    place_bars();
  }

  Point required{0, 0};
  controltest::Probe content{inner(), u"content", {0, 0}, {0, 0}};
};

class AutoScrollTest : public PanelForm {
 protected:
  AutoScrollTest() { layout(); }

  void fit(Point required) {
    panel.required = required;
    panel.set_rect(panel.position(), panel.size());
  }

  Fitted panel{form};
};

TEST_F(AutoScrollTest, ReadsItsValuesWithTheirDefaultsAndMakesBarsOfTheKinds) {
  EXPECT_EQ(panel.scroll_width(), 16);
  EXPECT_EQ(panel.scroll_height(), 16);  // not in the skin: the width
  EXPECT_EQ(panel.border_min(), (Point{2, 2}));
  EXPECT_EQ(panel.border_max(), (Point{2, 2}));  // not in the skin: the min
  EXPECT_EQ(panel.scroll_border_min(), (Point{1, 0}));
  EXPECT_EQ(panel.scroll_border_max(), (Point{0, 0}));
  EXPECT_TRUE(panel.vertical_bar().is_vertical());  // from the kind "VScroll"
  EXPECT_FALSE(panel.horizontal_bar().is_vertical());
  EXPECT_EQ(panel.vertical_bar().template_name(), u"VScroll");
  EXPECT_FALSE(panel.vertical_bar().want_focus());
  EXPECT_FALSE(panel.horizontal_bar().want_focus());
}

TEST_F(AutoScrollTest, ShowsOnlyTheBarsTheContentNeeds) {
  // The panel is at (8, 80) sized 200 x 180: inside the 2-pixel borders the content has
  // 196 x 176 at (10, 82); a bar takes 16 pixels and its scroll border 1 more across.
  ASSERT_EQ(panel.position(), (Point{8, 80}));
  ASSERT_EQ(panel.size(), (Point{200, 180}));
  struct Case {
    Point required;
    Point content;
    bool vertical, horizontal;
  };
  const Case cases[] = {
      {{196, 176}, {196, 176}, false, false},  // fits exactly
      {{0, 177}, {179, 176}, true, false},     // too tall
      {{179, 177}, {179, 176}, true, false},   // too tall, and still fits the narrower width
      {{180, 177}, {179, 160}, true, true},    // too tall, then too wide for the narrower width
      {{197, 100}, {196, 160}, false, true},   // too wide only
      {{197, 160}, {196, 160}, false, true},   // too wide, and still fits the lower height
      {{197, 170}, {179, 160}, true, true},    // too wide, then too tall for the lower height
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.required.x << " x " << c.required.y);
    fit(c.required);
    EXPECT_EQ(panel.content.position(), (Point{10, 82}));
    EXPECT_EQ(panel.content.size(), c.content);
    EXPECT_EQ(panel.content_size(), c.content);
    EXPECT_EQ(panel.vertical_bar().is_visible(), c.vertical);
    EXPECT_EQ(panel.horizontal_bar().is_visible(), c.horizontal);
  }
}

TEST_F(AutoScrollTest, PlacesTheBarsBesideAndBelowTheContent) {
  fit({500, 500});
  EXPECT_EQ(panel.vertical_bar().position(), (Point{190, 82}));  // 10 + 179 + 1
  EXPECT_EQ(panel.vertical_bar().size(), (Point{16, 160}));
  EXPECT_EQ(panel.horizontal_bar().position(), (Point{11, 242}));  // 82 + 160
  EXPECT_EQ(panel.horizontal_bar().size(), (Point{178, 16}));
  // The bars' buttons follow them.
  EXPECT_EQ(panel.vertical_bar().max_button().position(), (Point{190, 226}));
  EXPECT_EQ(panel.horizontal_bar().max_button().position(), (Point{173, 242}));
  // Taps on a hidden bar fall to nothing inside the panel.
  fit({0, 0});
  EXPECT_EQ(panel.inner().control_at({207, 100}), nullptr);
}

}  // namespace
