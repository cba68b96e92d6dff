// Panels: focus and tab order through nested containers, the focus request climbing out
// of them, routing of the pointer channels, the further pointer entry, timers, visibility
// and enabling to the controls inside, taps falling through empty areas, and the auto
// panel of the test skin built from its form template.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "skinner/controls/control_button.h"
#include "skinner/controls/control_panel.h"
#include "tests/skinner/controls/control_test_support.h"
#include "tests/skinner/controls/panel_test_support.h"

namespace panel_test {

using controltest::ControlTest;
using controltest::Probe;
using paneltest::packed;
using paneltest::PanelForm;
using skinner::Channel;
using skinner::Container;
using skinner::Control;
using skinner::ControlButton;
using skinner::ControlPanel;
using skinner::Key;
using skinner::Point;
using skinner::SkinBinding;

// A panel placed by code, without a skin section: its inner container's design size is
// its own size.
class DetachedPanel : public ControlPanel {
 public:
  DetachedPanel(Container& parent, std::u16string_view name, Point position, Point size)
      : ControlPanel(parent, name, SkinBinding::detached) {
    inner().set_design_size(size);
    set_design_rect(position, size);
    parent.layout(parent.origin(), parent.current_size());
  }
};

// Which control has the focus, following focused panels down: "panel/a".
std::string focus_path(const Container& container) {
  const skinner::Control* focused = container.focused();
  if (focused == nullptr) return "-";
  std::string path(focused->id().begin(), focused->id().end());
  if (auto* panel = dynamic_cast<const ControlPanel*>(focused)) path += "/" + focus_path(panel->inner());
  return path;
}

class PanelTest : public ControlTest {};

TEST_F(PanelTest, TabWalksThePanelsControlsAndLeavesItWhenTheFocusWraps) {
  Probe before(root, u"before", {0, 0}, {10, 10});
  DetachedPanel panel(root, u"panel", {20, 20}, {100, 50});
  Probe a(panel.inner(), u"a", {0, 0}, {10, 10});
  Probe b(panel.inner(), u"b", {20, 0}, {10, 10});
  Probe after(root, u"after", {200, 0}, {10, 10});
  before.set_tab_order(1);
  panel.set_tab_order(2);
  after.set_tab_order(3);
  root.set_active(true);
  ASSERT_EQ(focus_path(root), "before");

  struct Step {
    Key key;
    bool shift;
    bool handled;
    const char* focus;
  };
  const Step steps[] = {
      {Key::tab, false, true, "panel/a"},  // entering the panel focuses its first control
      {Key::tab, false, true, "panel/b"},
      {Key::tab, false, true, "after"},    // wrapped inside the panel: the form moves on
      {Key::tab, false, false, "before"},  // wrapped in the form: not handled
      {Key::tab, true, false, "after"},
      {Key::tab, true, true, "panel/a"},  // the panel keeps the control it focused last
      {Key::up, false, true, "before"},   // Up wraps backwards inside the panel, then leaves it
      {Key::down, false, true, "panel/b"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.focus);
    if (step.shift) services.hold(Key::shift);
    EXPECT_EQ(root.on_key_down(step.key), step.handled);
    services.release(Key::shift);
    EXPECT_EQ(focus_path(root), step.focus);
  }
  // Only the control of the focused panel counts as focused.
  EXPECT_TRUE(b.is_focused());
  EXPECT_FALSE(a.is_focused());
  root.set_focus(&after);
  EXPECT_FALSE(b.is_focused());
}

TEST_F(PanelTest, AFocusRequestFromDeepInsideFocusesEveryPanelOnTheWay) {
  Probe first(root, u"first", {0, 0}, {10, 10}, &log);
  DetachedPanel outer(root, u"outer", {20, 20}, {200, 100});
  Probe sibling(outer.inner(), u"sibling", {0, 0}, {10, 10}, &log);
  DetachedPanel middle(outer.inner(), u"middle", {20, 20}, {100, 50});
  Probe deep(middle.inner(), u"deep", {40, 0}, {10, 10}, &log);
  Probe other(middle.inner(), u"other", {0, 0}, {10, 10}, &log);
  root.set_active(true);
  ASSERT_EQ(focus_path(root), "first");
  log.clear();

  deep.take_focus();

  EXPECT_EQ(focus_path(root), "outer/middle/deep");
  EXPECT_TRUE(deep.is_focused());
  EXPECT_EQ(top.focus_requests, 1);  // the request climbed out of the form's container
  // The controls hear it once each: the first loses the focus, the deep one gains it.
  EXPECT_EQ(log, (std::vector<std::string>{"first:focus_lost", "deep:focus_gained"}));
}

TEST_F(PanelTest, PointerChannelsAndTheFurtherEntryReachTheControlsInside) {
  DetachedPanel panel(root, u"panel", {20, 20}, {100, 50});
  Probe a(panel.inner(), u"a", {0, 0}, {30, 30}, &log);
  Probe b(panel.inner(), u"b", {50, 0}, {30, 30}, &log);
  const Point in_a{25, 25}, in_b{75, 25}, outside{200, 200};

  root.pointer_move(in_a);
  root.pointer_move(outside);  // leaving the panel releases the hot control inside
  root.pointer_down(Channel::tap, in_a, true);
  root.pointer_down(Channel::hold, in_b, false);  // a second channel stays with the captured control
  root.pointer_other(packed(in_b), 2);             // so does the further entry
  root.pointer_up(Channel::hold, in_b, false);
  root.pointer_up(Channel::tap, in_a, true);
  root.pointer_other(packed(in_b), -1);  // nothing captured: to the control under the point
  root.pointer_down(Channel::secondary, in_b, false);
  root.pointer_up(Channel::secondary, in_b, false);

  EXPECT_EQ(log, (std::vector<std::string>{
                     "a:hot_enter", "a:move@25,25", "a:hot_leave", "a:hot_enter", "a:tap_down2@25,25",
                     "a:hold_down@75,25", "a:other2@75,25", "a:hold_up@75,25", "a:tap_up2@25,25",
                     "b:other-1@75,25", "a:hot_leave", "b:hot_enter", "b:secondary_down@75,25",
                     "b:secondary_up@75,25"}));
  EXPECT_EQ(root.captured(), nullptr);
  EXPECT_EQ(panel.inner().captured(), nullptr);
}

TEST_F(PanelTest, EmptyAreasFallThroughToWhatLiesBeneathUnlessTheBackgroundCoversThem) {
  Probe beneath(root, u"beneath", {0, 0}, {200, 200});
  beneath.set_z_order(-1);
  DetachedPanel panel(root, u"panel", {20, 20}, {100, 50});
  Probe a(panel.inner(), u"a", {0, 0}, {30, 30});
  const Point on_a{25, 25}, empty{100, 60};

  EXPECT_EQ(root.control_at(on_a), &panel);
  EXPECT_EQ(root.control_at(empty), &beneath);
  root.pointer_down(Channel::tap, empty, false);
  EXPECT_EQ(root.captured(), &beneath);
  root.pointer_up(Channel::tap, empty, false);

  // An opaque background makes the whole rectangle the panel's.
  panel.set_background(controltest::solid_picture(config_, "green", 0xFF00FF00u));
  EXPECT_EQ(root.control_at(empty), &panel);
  EXPECT_EQ(root.control_at({130, 60}), &beneath);  // outside the panel
}

TEST_F(PanelTest, TimersVisibilityAndEnablingReachTheControlsInside) {
  DetachedPanel outer(root, u"outer", {0, 0}, {200, 100});
  Probe held(outer.inner(), u"held", {0, 0}, {30, 30}, &log);
  DetachedPanel middle(outer.inner(), u"middle", {50, 0}, {100, 50});
  Probe deep(middle.inner(), u"deep", {0, 0}, {30, 30}, &log);

  deep.start_timer(0.1);
  services.fire(root, deep.timer_id());
  EXPECT_EQ(log, std::vector<std::string>{"deep:timer"});

  log.clear();
  outer.set_visible(false);
  EXPECT_FALSE(deep.is_shown());
  EXPECT_EQ(root.control_at({60, 10}), nullptr);
  outer.set_visible(true);
  EXPECT_TRUE(deep.is_shown());
  EXPECT_EQ(log, (std::vector<std::string>{"held:hidden", "deep:hidden", "held:shown", "deep:shown"}));

  // Disabling the panel mid-press ends the press inside it on every channel.
  root.pointer_down(Channel::tap, {10, 10}, false);
  log.clear();
  outer.set_enabled(false);
  EXPECT_FALSE(deep.is_enabled());
  EXPECT_EQ(log, (std::vector<std::string>{"held:hot_leave", "held:tap_up@10,10", "held:secondary_up@10,10",
                                           "held:hold_up@10,10", "held:disabled", "deep:disabled"}));
  EXPECT_EQ(outer.inner().captured(), nullptr);
}

TEST_F(PanelTest, APanelBuiltInAHiddenOrDisabledContainerStartsWithItsControlsSo) {
  root.set_shown(false);
  root.set_enabled(false);
  DetachedPanel panel(root, u"panel", {0, 0}, {100, 50});
  Probe inside(panel.inner(), u"inside", {0, 0}, {10, 10});
  EXPECT_FALSE(inside.is_shown());
  EXPECT_FALSE(inside.is_enabled());
  root.set_shown(true);
  root.set_enabled(true);
  EXPECT_TRUE(inside.is_shown());
  EXPECT_TRUE(inside.is_enabled());
}

// ---------------------------------------------------------------------------------------
// The auto panel "panelTools" of the test skin.

class SkinPanel : public PanelForm {
 protected:
  ControlPanel& panel() { return control<ControlPanel>(form, u"panelTools"); }
};

TEST_F(SkinPanel, IsBuiltFromItsFormTemplateAndLaysTheTemplateOutInsideItself) {
  ControlPanel& tools = panel();
  EXPECT_EQ(tools.position(), (Point{8, 8}));
  EXPECT_EQ(tools.size(), (Point{224, 40}));  // BOTH_SIDE in a form 40 wider than designed
  EXPECT_EQ(tools.inner().name(), u"PanelTools");
  EXPECT_EQ(tools.inner().design_size(), (Point{184, 40}));
  EXPECT_EQ(tools.as_container(), &tools.inner());
  struct Expected {
    const char16_t* id;
    Point position;
  };
  const Expected expected[] = {
      {u"btnA", {14, 14}},   // MIN_SIDE: the panel's origin + (6, 6)
      {u"btnB", {96, 14}},   // CENTER: 8 + 224 * (68 + 24) / 184 - 24
      {u"btnC", {178, 14}},  // MAX_SIDE: 8 + 224 + 130 - 184
  };
  for (const Expected& e : expected) {
    ControlButton& button = control<ControlButton>(tools.inner(), e.id);
    EXPECT_EQ(button.position(), e.position) << paneltest::narrow(e.id);
    EXPECT_EQ(button.size(), (Point{48, 28}));
  }
  EXPECT_EQ(form.find_control(u"btnA"), nullptr);  // inside the panel only
}

TEST_F(SkinPanel, TheTemplatesBackgroundDecidesWhereTapsFallThrough) {
  ControlPanel& tools = panel();
  Control* behind = form.find_control(u"btnBehind");
  // The template's ring replaces the panel's own opaque background: its inside lets taps
  // through to the button beneath.
  EXPECT_EQ(form.control_at({9, 30}), &tools);   // on the ring
  EXPECT_EQ(form.control_at({80, 28}), behind);  // inside the ring, between two buttons
  EXPECT_EQ(form.control_at({100, 20}), &tools);
  EXPECT_EQ(tools.inner().control_at({100, 20}), tools.inner().find_control(u"btnB"));

  const skinner::Bitmap screen = paint("panel_tools");
  EXPECT_EQ(screen.pixel(9, 30), 0xFFE68C28u);   // the ring (230, 140, 40)
  EXPECT_EQ(screen.pixel(80, 28), 0xFF282837u);  // the button beneath shows through (40, 40, 55)
  tap({80, 28});
  EXPECT_EQ(top.clicks, std::vector<std::string>{"btnBehind"});
  EXPECT_EQ(screen.pixel(20, 30), 0xFF4664A0u);  // btnA's normal look (70, 100, 160)
}

TEST_F(SkinPanel, ATapOnAButtonInsideFocusesBothAndTheClickClimbsToTheForm) {
  ControlPanel& tools = panel();
  Control* b = tools.inner().find_control(u"btnB");
  form.set_active(true);
  tap({100, 20});
  EXPECT_EQ(top.clicks, std::vector<std::string>{"btnB"});
  EXPECT_TRUE(tools.is_focused());
  EXPECT_TRUE(b->is_focused());

  // The panel's focus ring is drawn over its controls, the button's over the button.
  const skinner::Bitmap screen = paint("panel_focused");
  EXPECT_EQ(screen.pixel(8, 28), 0xFFFFDC00u);
  EXPECT_EQ(screen.pixel(b->position().x, b->position().y + 14), 0xFFFFDC00u);
}

TEST_F(SkinPanel, ARefreshRebuildsTheTemplatesControlsOnce) {
  ControlPanel& tools = panel();
  tools.refresh_skin();
  layout();
  EXPECT_EQ(tools.inner().name(), u"PanelTools");
  EXPECT_EQ(tools.inner().controls().size(), 3u);
  EXPECT_EQ(control<ControlButton>(tools.inner(), u"btnC").position(), (Point{178, 14}));
  EXPECT_EQ(form.control_at({80, 28}), form.find_control(u"btnBehind"));  // still the ring
}

}  // namespace
