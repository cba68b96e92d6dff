// Containers: registration, z order, painting and hit testing, anchored layout, the hot
// and captured controls across the pointer channels, keys, focus and tab order (also
// inside a nested container), visibility and enabled rules, timers and the listener chain.
#include "skinner/controls/container.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "skinner/controls/control_button.h"
#include "tests/skinner/controls/control_test_support.h"

namespace container_test {

using namespace controltest;
using skinner::Bitmap;
using skinner::CanvasImpl;
using skinner::Color;

using Strings = std::vector<std::string>;

// The ids of the controls in the container's vector order.
std::string order_of(const Container& c) {
  std::string out;
  for (const Control* control : c.controls()) out += std::string(control->id().begin(), control->id().end()) + " ";
  return out;
}

class ContainerTest : public ControlTest {};

TEST_F(ContainerTest, DuplicateIdIsFatal) {
  Probe a(root, u"a", {0, 0}, {10, 10});
  EXPECT_EQ(root.find_control(u"a"), &a);
  EXPECT_EQ(root.find_control(u""), nullptr);
  EXPECT_DEATH(Probe(root, u"a", {0, 0}, {10, 10}),
               "control with id \\{a\\} already exists in container");
}

TEST_F(ContainerTest, EqualZOrdersKeepRegistrationOrderForPaintingAndHitting) {
  Probe a(root, u"a", {0, 0}, {20, 20}, &log);
  Probe b(root, u"b", {10, 10}, {20, 20}, &log);
  Probe c(root, u"c", {5, 5}, {20, 20}, &log);
  c.set_z_order(-1);
  EXPECT_EQ(order_of(root), "c a b ");
  // The later of two equal z orders is hit first; c is below both.
  EXPECT_EQ(root.control_at({15, 15}), &b);
  EXPECT_EQ(root.control_at({6, 6}), &a);
  b.set_z_order(-1);  // stable: b goes after c, which was there first
  EXPECT_EQ(order_of(root), "c b a ");
  EXPECT_EQ(root.control_at({15, 15}), &a);
}

TEST_F(ContainerTest, PaintsInZOrderOnlyWhatOverlapsTheDirtyRectangle) {
  Probe low(root, u"low", {0, 0}, {20, 20}, &log);
  Probe high(root, u"high", {10, 0}, {20, 20}, &log);
  Probe far(root, u"far", {100, 100}, {10, 10}, &log);
  Probe flat(root, u"flat", {5, 5}, {0, 10}, &log);
  Probe hidden(root, u"hidden", {0, 0}, {30, 30}, &log);
  hidden.set_visible(false);
  flat.set_z_order(5);
  low.colour = {255, 0, 0, 0};
  high.colour = {0, 0, 255, 0};
  high.set_z_order(1);
  low.set_z_order(2);  // now after high: painted over it
  log.clear();

  Bitmap bitmap(240, 320, 0xFF000000);
  CanvasImpl canvas(bitmap, {0, 0}, {240, 320});
  root.paint(canvas, {0, 0}, {50, 50});
  EXPECT_EQ(log, (Strings{"high:paint", "low:paint"}));
  EXPECT_EQ(bitmap.pixel(15, 5), 0xFFFF0000u);  // low painted last, over high
  EXPECT_EQ(bitmap.pixel(25, 5), 0xFF0000FFu);

  // The overlap test is strict: a dirty rectangle touching an edge does not repaint.
  log.clear();
  root.paint(canvas, {30, 0}, {10, 10});
  root.paint(canvas, {0, 20}, {10, 10});
  EXPECT_TRUE(log.empty());
  root.paint(canvas, {109, 109}, {1, 1});
  EXPECT_EQ(log, (Strings{"far:paint"}));
  // A control of no width is neither painted nor hit, even on top.
  EXPECT_EQ(root.controls().back(), &flat);
  EXPECT_EQ(root.control_at({5, 6}), &low);
}

struct AnchorCase {
  Anchor anchor;
  int origin, new_size, design_size, position, extent;
  int want_position, want_extent;
};

TEST_F(ContainerTest, AnchorTable) {
  const AnchorCase cases[] = {
      // anchor             o   N    D    p   e    position extent
      {Anchor::min_side, 5, 300, 200, 10, 40, 15, 40},
      {Anchor::both_side, 5, 300, 200, 10, 40, 15, 140},
      {Anchor::both_side, 0, 100, 200, 10, 40, 10, -60},  // shrinks past zero
      {Anchor::max_side, 5, 300, 200, 150, 40, 255, 40},
      {Anchor::ratio, 5, 300, 200, 10, 40, 20, 60},  // 300*10/200 = 15; 300*50/200 - 15 = 60
      {Anchor::ratio, 0, 301, 200, 7, 9, 10, 14},     // 2107/200 = 10; 4816/200 = 24 - 10
      {Anchor::ratio, 0, 300, 200, -7, 20, -10, 29},  // -2100/200 = -10 (toward zero); 3900/200 = 19 + 10
      {Anchor::ratio, 5, 300, 0, 10, 40, 15, 40},     // no design size: as MIN_SIDE
      {Anchor::center, 5, 300, 200, 80, 40, 135, 40},  // 5 + 300*100/200 - 20
      {Anchor::center, 0, 250, 200, 81, 41, 106, 41},  // 250*101/200 = 126 - 20
      {Anchor::center, 5, 300, 0, 80, 40, 85, 40},
  };
  for (const AnchorCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "anchor " << static_cast<int>(c.anchor) << " N " << c.new_size << " D "
                                    << c.design_size << " p " << c.position << " e " << c.extent);
    Container box(services, properties, u"", SkinBinding::detached, &top);
    box.set_design_size({c.design_size, c.design_size});
    Control control(box, u"c", SkinBinding::detached);
    control.set_anchors(c.anchor, Anchor::min_side);
    control.set_design_rect({c.position, 3}, {c.extent, 4});
    box.layout({c.origin, 7}, {c.new_size, 50});
    EXPECT_EQ(control.position(), (Point{c.want_position, 10}));
    EXPECT_EQ(control.size(), (Point{c.want_extent, 4}));
  }
}

TEST_F(ContainerTest, RegistrationLaysOutAtOnceAndSetRectRepaintsOldAndNew) {
  root.layout({0, 0}, {300, 320});  // design 240 wide
  Control control(root, u"c", SkinBinding::detached);
  EXPECT_EQ(control.size(), (Point{0, 0}));
  control.set_anchors(Anchor::max_side, Anchor::min_side);
  control.set_design_rect({200, 10}, {30, 20});
  services.invalidations.clear();
  root.layout({0, 0}, {300, 320});
  EXPECT_EQ(control.position(), (Point{260, 10}));
  EXPECT_TRUE(services.was_invalidated({0, 0}, {0, 0}));
  EXPECT_TRUE(services.was_invalidated({260, 10}, {30, 20}));
  services.invalidations.clear();
  root.layout({0, 0}, {300, 320});  // unchanged: nothing to repaint
  EXPECT_TRUE(services.invalidations.empty());
}

TEST_F(ContainerTest, MinimumSizeGrowsWithBothSideControls) {
  Control wide(root, u"w", SkinBinding::detached);
  wide.set_anchors(Anchor::both_side, Anchor::min_side);
  wide.set_design_rect({10, 10}, {50, 10});
  EXPECT_EQ(root.min_size(), (Point{240, 320}));
  struct Stubborn : Control {
    using Control::Control;
    Point min_size() const override { return {300, 400}; }
  } stubborn(root, u"s", SkinBinding::detached);
  stubborn.set_anchors(Anchor::both_side, Anchor::max_side);
  stubborn.set_design_rect({0, 0}, {100, 100});
  // Width: 240 + 300 - 100; the height does not follow a MAX_SIDE anchor.
  EXPECT_EQ(root.min_size(), (Point{440, 320}));
}

TEST_F(ContainerTest, HotControlFollowsTheStylusAndSetsTheCursor) {
  Probe a(root, u"a", {0, 0}, {10, 10}, &log);
  Probe b(root, u"b", {20, 0}, {10, 10}, &log);
  Probe off(root, u"off", {40, 0}, {10, 10}, &log);
  off.set_enabled(false);
  log.clear();
  root.pointer_move({5, 5});
  root.pointer_move({6, 5});
  root.pointer_move({25, 5});
  root.pointer_move({45, 5});
  EXPECT_EQ(log, (Strings{"a:hot_enter", "a:move@5,5", "a:move@6,5", "a:hot_leave", "b:hot_enter", "b:move@25,5",
                          "b:hot_leave"}));
  EXPECT_EQ(root.hot(), nullptr);
  EXPECT_EQ(services.cursor, skinner::Cursor::none);
  EXPECT_EQ(services.cursor_changes, 3);
}

TEST_F(ContainerTest, CaptureHoldsAcrossChannelsUntilEveryChannelIsUp) {
  Probe a(root, u"a", {0, 0}, {10, 10}, &log);
  Probe b(root, u"b", {20, 0}, {10, 10}, &log);
  log.clear();
  root.pointer_down(Channel::tap, {5, 5}, false);
  EXPECT_EQ(root.captured(), &a);
  EXPECT_EQ(root.focused(), &a);
  root.pointer_move({25, 5});                        // over b, but a holds the stylus
  root.pointer_down(Channel::hold, {25, 5}, false);  // a second channel: still a
  root.pointer_up(Channel::tap, {25, 5}, false);
  EXPECT_EQ(root.captured(), &a);
  root.pointer_up(Channel::hold, {25, 6}, false);
  EXPECT_EQ(root.captured(), nullptr);
  root.pointer_up(Channel::tap, {25, 6}, false);  // no capture: dropped
  root.pointer_down(Channel::secondary, {25, 5}, true);
  root.pointer_up(Channel::secondary, {25, 5}, true);
  EXPECT_EQ(log, (Strings{"a:hot_enter", "a:tap_down@5,5", "a:move@25,5", "a:hold_down@25,5", "a:tap_up@25,5",
                          "a:hold_up@25,6", "a:hot_leave", "b:hot_enter", "b:secondary_down@25,5",
                          "b:secondary_up@25,5"}));
  EXPECT_EQ(root.last_pointer_position(), (Point{25, 5}));
}

TEST_F(ContainerTest, DisabledControlsTakeNoPressAndLoseTheHotState) {
  Probe a(root, u"a", {0, 0}, {10, 10}, &log);
  root.pointer_move({5, 5});
  a.set_enabled(false);
  log.clear();
  root.pointer_down(Channel::tap, {5, 5}, false);
  root.pointer_up(Channel::tap, {5, 5}, false);
  EXPECT_EQ(root.captured(), nullptr);
  EXPECT_EQ(root.hot(), nullptr);
  EXPECT_EQ(log, (Strings{"a:hot_leave"}));
}

TEST_F(ContainerTest, DisablingTheContainerMidPressSendsThreeUpsAndNoClick) {
  Nest nest(root, u"nest", {0, 0}, {100, 100});
  Probe probe(nest.inner, u"p", {0, 0}, {10, 10}, &log);
  skinner::ControlButton button(nest.inner, u"btn", SkinBinding::detached);
  button.set_design_rect({20, 0}, {20, 20});
  nest.inner.layout(nest.position(), nest.size());

  root.pointer_down(Channel::tap, {5, 5}, false);
  root.pointer_down(Channel::hold, {6, 6}, false);
  log.clear();
  nest.inner.set_enabled(false);
  EXPECT_EQ(log, (Strings{"p:hot_leave", "p:tap_up@6,6", "p:secondary_up@6,6", "p:hold_up@6,6", "p:disabled"}));
  EXPECT_EQ(nest.inner.captured(), nullptr);
  EXPECT_FALSE(nest.inner.channel_down(Channel::tap));
  EXPECT_FALSE(nest.inner.channel_down(Channel::hold));
  root.pointer_up(Channel::tap, {5, 5}, false);
  root.pointer_up(Channel::hold, {5, 5}, false);
  nest.inner.set_enabled(true);

  // The same with a button pressed by the stylus: it is released without a click.
  root.pointer_down(Channel::tap, {25, 5}, false);
  EXPECT_TRUE(button.pressed_by_stylus());
  nest.inner.set_enabled(false);
  EXPECT_FALSE(button.is_pressed());
  root.pointer_up(Channel::tap, {25, 5}, false);
  EXPECT_TRUE(top.clicks.empty());
}

TEST_F(ContainerTest, PointerOtherGoesToTheCapturedControlOrTheOneUnderThePoint) {
  Probe a(root, u"a", {0, 0}, {10, 10}, &log);
  Probe b(root, u"b", {20, 0}, {10, 10}, &log);
  const auto at = [](int x, int y) { return static_cast<std::int32_t>(platform::pack_point(x, y)); };
  root.pointer_other(at(25, 5), -2);
  root.pointer_down(Channel::tap, {5, 5}, false);
  root.pointer_other(at(25, 5), 3);
  root.pointer_up(Channel::tap, {5, 5}, false);
  root.pointer_other(at(50, 50), 1);  // nothing there
  const Strings others = [&] {
    Strings out;
    for (const std::string& line : log)
      if (line.find(":other") != std::string::npos) out.push_back(line);
    return out;
  }();
  EXPECT_EQ(others, (Strings{"b:other-2@25,5", "a:other3@25,5"}));
}

class FocusTest : public ControlTest {
 protected:
  // Four focusable probes with tab orders 2, 1, 1, 0: the tab order is c, b, d, a... as
  // sorted stably: a(2) b(1) d(1) c(0) -> c, b, d, a.
  FocusTest() {
    a.set_tab_order(2);
    b.set_tab_order(1);
    c.set_tab_order(0);
    d.set_tab_order(1);
  }
  std::string focused_id() const {
    return root.focused() ? std::string(root.focused()->id().begin(), root.focused()->id().end()) : "-";
  }

  Probe a{root, u"a", {0, 0}, {10, 10}, &log};
  Probe b{root, u"b", {0, 20}, {10, 10}, &log};
  Probe c{root, u"c", {0, 40}, {10, 10}, &log};
  Probe d{root, u"d", {0, 60}, {10, 10}, &log};
};

TEST_F(FocusTest, TabWalksByTabOrderAndReportsTheWrap) {
  root.set_active(true);
  EXPECT_EQ(focused_id(), "c");  // activation focuses the first in tab order
  std::string walk;
  std::string answers;
  for (int i = 0; i < 5; ++i) {
    answers += root.on_key_down(Key::tab) ? "t" : "f";
    walk += focused_id();
  }
  EXPECT_EQ(walk, "bdacb");
  EXPECT_EQ(answers, "tttft");
  services.hold(Key::shift);
  walk.clear(), answers.clear();
  for (int i = 0; i < 3; ++i) {
    answers += root.on_key_down(Key::tab) ? "t" : "f";
    walk += focused_id();
  }
  EXPECT_EQ(walk, "cad");
  EXPECT_EQ(answers, "tft");
  services.release(Key::shift);
  // Up and Down walk like Shift+Tab and Tab.
  EXPECT_TRUE(root.on_key_down(Key::up));
  EXPECT_EQ(focused_id(), "b");
  EXPECT_TRUE(root.on_key_down(Key::down));
  EXPECT_EQ(focused_id(), "d");
  // Control+Tab and Alt+Tab are not ours; other keys neither.
  services.hold(Key::control);
  EXPECT_FALSE(root.on_key_down(Key::tab));
  services.release(Key::control);
  services.hold(Key::alt);
  EXPECT_FALSE(root.on_key_down(Key::tab));
  services.release(Key::alt);
  EXPECT_FALSE(root.on_key_down(Key::left));
  EXPECT_EQ(focused_id(), "d");
}

TEST_F(FocusTest, TheFocusedControlGetsKeysFirst) {
  root.set_active(true);
  c.handles_keys = true;
  log.clear();
  EXPECT_TRUE(root.on_key_down(Key::tab));
  EXPECT_EQ(focused_id(), "c");
  EXPECT_EQ(log, (Strings{"c:key_down"}));
}

TEST_F(FocusTest, SkipsControlsThatCannotTakeTheFocus) {
  root.set_active(true);
  b.set_want_focus(false);
  d.set_visible(false);
  a.set_enabled(false);
  EXPECT_EQ(focused_id(), "c");
  EXPECT_FALSE(root.on_key_down(Key::tab));  // c is the only one left: wraps to itself
  EXPECT_EQ(focused_id(), "c");
  c.set_want_focus(false);
  EXPECT_FALSE(root.move_focus(true));
  EXPECT_EQ(focused_id(), "-");
}

TEST_F(FocusTest, LosingVisibilityOrEnabledMovesTheFocusOn) {
  root.set_active(true);
  EXPECT_EQ(focused_id(), "c");
  c.set_visible(false);
  EXPECT_EQ(focused_id(), "b");
  b.set_enabled(false);
  EXPECT_EQ(focused_id(), "d");
  // Enabling never gives the focus; showing does only when none is focused.
  b.set_enabled(true);
  c.set_visible(true);
  EXPECT_EQ(focused_id(), "d");
  root.set_focus(nullptr);
  c.set_visible(false);
  c.set_visible(true);
  EXPECT_EQ(focused_id(), "c");
}

TEST_F(FocusTest, FocusNotificationsOnlyWhileActive) {
  log.clear();
  root.set_focus(&b);  // inactive: silent
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(b.is_focused());
  root.set_active(true);
  root.set_focus(&a);
  root.set_active(false);
  EXPECT_EQ(log, (Strings{"b:focus_gained", "b:focus_lost", "a:focus_gained", "a:focus_lost"}));
  EXPECT_EQ(root.focused(), &a);
  EXPECT_FALSE(a.is_focused());
}

TEST_F(ControlTest, TabWrapsInsideANestedContainerAndTheOuterOneMovesOn) {
  Probe first(root, u"first", {0, 0}, {10, 10});
  Nest nest(root, u"nest", {0, 20}, {100, 100});
  Probe last(root, u"last", {0, 200}, {10, 10});
  Probe in1(nest.inner, u"in1", {0, 20}, {10, 10});
  Probe in2(nest.inner, u"in2", {20, 20}, {10, 10});
  root.set_active(true);
  ASSERT_EQ(root.focused(), &first);

  std::string walk;
  for (int i = 0; i < 6; ++i) {
    root.on_key_down(Key::tab);
    const Control* f = root.focused();
    std::u16string id = f->id();
    if (f == &nest) id += u"/" + nest.inner.focused()->id();
    walk += std::string(id.begin(), id.end()) + " ";
  }
  // Inside the nest the focus walks in1, in2; the wrap inside is not handled there, so the
  // outer container moves on to "last" and the nest keeps in1 for next time.
  EXPECT_EQ(walk, "nest/in1 nest/in2 last first nest/in1 nest/in2 ");
  EXPECT_TRUE(in2.is_focused());
  EXPECT_FALSE(in1.is_focused());
  root.on_key_down(Key::tab);
  EXPECT_FALSE(in1.is_focused());
  EXPECT_FALSE(in2.is_focused());  // the nest's container is inactive once it lost the focus
}

TEST_F(ControlTest, TakeFocusClimbsThroughNestedContainers) {
  Probe other(root, u"other", {0, 0}, {10, 10});
  Nest nest(root, u"nest", {0, 20}, {100, 100});
  Probe inside(nest.inner, u"inside", {0, 20}, {10, 10});
  Probe inside2(nest.inner, u"inside2", {20, 20}, {10, 10});
  root.set_active(true);
  ASSERT_EQ(root.focused(), &other);
  inside2.take_focus();
  EXPECT_EQ(root.focused(), &nest);
  EXPECT_TRUE(inside2.is_focused());
  EXPECT_EQ(top.focus_requests, 1);
}

TEST_F(ControlTest, PointerDownFocusesOnlyControlsThatWantIt) {
  Probe a(root, u"a", {0, 0}, {10, 10});
  Probe b(root, u"b", {20, 0}, {10, 10});
  b.set_want_focus(false);
  root.pointer_down(Channel::tap, {25, 5}, false);
  root.pointer_up(Channel::tap, {25, 5}, false);
  EXPECT_EQ(root.focused(), nullptr);
  root.pointer_down(Channel::tap, {5, 5}, false);
  root.pointer_up(Channel::tap, {5, 5}, false);
  EXPECT_EQ(root.focused(), &a);
}

TEST_F(ControlTest, UnregisteringClearsFocusHotCaptureAndTimer) {
  auto doomed = std::make_unique<Probe>(root, u"doomed", Point{0, 0}, Point{10, 10});
  root.set_active(true);
  root.pointer_down(Channel::tap, {5, 5}, false);
  doomed->start_timer(0.5);
  const std::int32_t id = doomed->timer_id();
  ASSERT_TRUE(services.timer_running(id));
  doomed.reset();
  EXPECT_EQ(root.focused(), nullptr);
  EXPECT_EQ(root.hot(), nullptr);
  EXPECT_EQ(root.captured(), nullptr);
  EXPECT_FALSE(root.channel_down(Channel::tap));
  EXPECT_FALSE(services.timer_running(id));
  EXPECT_TRUE(root.controls().empty());
  root.pointer_up(Channel::tap, {5, 5}, false);  // dropped, no crash
}

TEST_F(ControlTest, TimersReachTheirControlAtAnyDepth) {
  Nest nest(root, u"nest", {0, 0}, {100, 100});
  Probe deep(nest.inner, u"deep", {0, 0}, {10, 10}, &log);
  Probe other(root, u"other", {0, 200}, {10, 10}, &log);
  deep.start_timer(0.25);
  const std::int32_t first = deep.timer_id();
  EXPECT_EQ(services.timers[first], 0.25);
  deep.start_timer(1.0);  // restarting stops the old timer and takes a new id
  const std::int32_t second = deep.timer_id();
  EXPECT_GT(second, first);
  EXPECT_FALSE(services.timer_running(first));
  root.on_timer_message(first);  // a stale tick reaches no one
  services.fire(root, second);
  other.start_timer(1.0);
  services.fire(root, other.timer_id());
  EXPECT_EQ(log, (Strings{"deep:timer", "other:timer"}));
  deep.stop_timer();
  EXPECT_EQ(deep.timer_id(), 0);
  EXPECT_FALSE(services.timer_running(second));
}

TEST_F(ControlTest, NotificationsClimbToTheTopListener) {
  Nest nest(root, u"nest", {0, 0}, {100, 100});
  skinner::ControlButton button(nest.inner, u"deep", SkinBinding::detached);
  button.set_design_rect({0, 0}, {20, 20});
  nest.inner.layout(nest.position(), nest.size());
  EXPECT_TRUE(button.on_action(u"deep"));
  ASSERT_EQ(top.clicks.size(), 1u);
  EXPECT_EQ(top.clicks[0].sender, &button);
  EXPECT_EQ(top.clicks[0].info.point, (Point{10, 10}));
  // A command that is not a button's id climbs from a control to the top.
  EXPECT_TRUE(nest.on_action(u"Play"));
  EXPECT_EQ(top.actions, (std::vector<std::u16string>{u"Play"}));
  top.answer = false;
  EXPECT_FALSE(nest.on_action(u"Stop"));
}

TEST_F(ControlTest, ShownAndEnabledFollowTheContainer) {
  Nest nest(root, u"nest", {0, 0}, {100, 100});
  Probe inner(nest.inner, u"inner", {0, 0}, {10, 10}, &log);
  Probe invisible(nest.inner, u"invisible", {20, 0}, {10, 10}, &log);
  invisible.set_visible(false);
  log.clear();
  nest.set_visible(false);
  EXPECT_FALSE(inner.is_shown());
  EXPECT_EQ(root.control_at({5, 5}), nullptr);
  nest.set_enabled(false);
  EXPECT_FALSE(inner.is_enabled());
  EXPECT_TRUE(inner.is_enabled_flag());
  nest.set_visible(true);
  nest.set_enabled(true);
  // Only the visible control hears about its container's visibility; every enabled one
  // about its enabled state.
  const Strings want{"inner:hidden", "inner:disabled", "invisible:disabled", "inner:shown", "inner:enabled",
                     "invisible:enabled"};
  EXPECT_EQ(log, want);
  // Hiding repaints the control's area; invalidate() alone does nothing while hidden.
  services.invalidations.clear();
  inner.set_visible(false);
  EXPECT_TRUE(services.was_invalidated(inner.position(), inner.size()));
  services.invalidations.clear();
  inner.invalidate();
  EXPECT_TRUE(services.invalidations.empty());
}

}  // namespace
