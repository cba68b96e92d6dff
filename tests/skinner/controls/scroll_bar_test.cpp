// Scroll bars of the test skin: positions held in [min, max - page], the five buttons'
// geometry in both orientations, step buttons repeating from the sixth tick of their
// timer, page areas, dragging the track, and the button sizes at scale 2.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "skinner/controls/control_scroll_bar.h"
#include "tests/skinner/controls/panel_test_support.h"

namespace scroll_bar_test {

using paneltest::PanelForm;
using skinner::Channel;
using skinner::ControlScrollBar;
using skinner::Point;
using skinner::SkinBinding;

// The horizontal bar "sbVolume" (0 ... 10, page 4, 16-pixel step buttons, a 24-pixel
// track) at (8, 56) sized 224 x 16, and the vertical "sbSide" (0 ... 100, page 10) at
// (216, 80) sized 16 x 180.
class ScrollBarTest : public PanelForm {
 protected:
  ScrollBarTest() { layout(); }

  struct Rect {
    Point position, size;
    friend bool operator==(const Rect&, const Rect&) = default;
  };
  static Rect rect(const skinner::Control& c) { return {c.position(), c.size()}; }
  static Point centre(const skinner::Control& c) { return c.position() + Point{c.size().x / 2, c.size().y / 2}; }

  ControlScrollBar bar{form, u"sbVolume", SkinBinding::named};
  ControlScrollBar side{form, u"sbSide", SkinBinding::named};
};

TEST_F(ScrollBarTest, PositionsStayBetweenMinAndMaxLessThePageAndOnlyChangesAreRaised) {
  ASSERT_EQ(bar.range_min(), 0);
  ASSERT_EQ(bar.range_max(), 10);
  ASSERT_EQ(bar.page(), 4);
  ASSERT_FALSE(bar.is_vertical());
  ASSERT_TRUE(side.is_vertical());
  top.scrolls.clear();

  struct Case {
    std::int32_t value;
    std::int32_t expected;
    bool raised;
  };
  const Case cases[] = {
      {9, 6, true},  {6, 6, false}, {3, 3, true},  {-5, 0, true}, {std::numeric_limits<std::int32_t>::max(), 6, true},
      {std::numeric_limits<std::int32_t>::min(), 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    top.scrolls.clear();
    bar.set_position(c.value);
    EXPECT_EQ(bar.scroll_position(), c.expected);
    EXPECT_EQ(top.scrolls, c.raised ? std::vector<skinner::Control*>{&bar} : std::vector<skinner::Control*>{});
  }

  // The range and the page bring the position back inside.
  bar.set_position(6);
  bar.set_page(20);  // larger than the range: the whole range
  EXPECT_EQ(bar.page(), 10);
  EXPECT_EQ(bar.scroll_position(), 0);
  bar.set_range(5, 2);  // max below min becomes min
  EXPECT_EQ(bar.range_max(), 5);
  EXPECT_EQ(bar.page(), 0);
  EXPECT_EQ(bar.scroll_position(), 5);
  bar.set_range(0, 100);
  bar.set_page(-3);
  EXPECT_EQ(bar.page(), 0);
  bar.set_position(100);
  EXPECT_EQ(bar.scroll_position(), 100);
}

TEST_F(ScrollBarTest, TheButtonsShareTheBarByPositionAndPage) {
  ASSERT_EQ(rect(bar), (Rect{{8, 56}, {224, 16}}));
  EXPECT_EQ(bar.free_length(), 168);  // 224 - 16 - 24 - 16
  EXPECT_EQ(rect(bar.min_button()), (Rect{{8, 56}, {16, 16}}));
  EXPECT_EQ(rect(bar.max_button()), (Rect{{216, 56}, {16, 16}}));

  struct Case {
    std::int32_t position;
    Rect before, track, after;
  };
  const Case cases[] = {
      // The track is about its own 24 pixels + 168 x page / range long.
      {0, {{24, 56}, {0, 16}}, {{24, 56}, {92, 16}}, {{116, 56}, {100, 16}}},
      {3, {{24, 56}, {50, 16}}, {{74, 56}, {92, 16}}, {{166, 56}, {50, 16}}},
      {6, {{24, 56}, {100, 16}}, {{124, 56}, {92, 16}}, {{216, 56}, {0, 16}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    bar.set_position(c.position);
    EXPECT_EQ(rect(bar.page_before()), c.before);
    EXPECT_EQ(rect(bar.track()), c.track);
    EXPECT_EQ(rect(bar.page_after()), c.after);
  }

  // An empty range: the track fills the whole free length, the page areas are empty.
  bar.set_range(0, 0);
  EXPECT_EQ(rect(bar.page_before()), (Rect{{24, 56}, {0, 16}}));
  EXPECT_EQ(rect(bar.track()), (Rect{{24, 56}, {192, 16}}));
  EXPECT_EQ(rect(bar.page_after()), (Rect{{216, 56}, {0, 16}}));

  // The vertical bar: the same along its height.
  ASSERT_EQ(rect(side), (Rect{{216, 80}, {16, 180}}));
  EXPECT_EQ(rect(side.min_button()), (Rect{{216, 80}, {16, 16}}));
  EXPECT_EQ(rect(side.max_button()), (Rect{{216, 244}, {16, 16}}));
  EXPECT_EQ(rect(side.track()), (Rect{{216, 96}, {16, 37}}));
  EXPECT_EQ(rect(side.page_after()), (Rect{{216, 133}, {16, 111}}));
  side.set_position(90);
  EXPECT_EQ(rect(side.page_before()), (Rect{{216, 96}, {16, 111}}));
  EXPECT_EQ(rect(side.track()), (Rect{{216, 207}, {16, 37}}));
  EXPECT_EQ(rect(side.page_after()), (Rect{{216, 244}, {16, 0}}));
}

TEST_F(ScrollBarTest, AHeldStepButtonStepsAtOnceThenOnEveryTickFromTheSixth) {
  ControlScrollBar::Button& right = bar.max_button();
  top.scrolls.clear();
  form.pointer_down(Channel::tap, centre(right), false);
  EXPECT_EQ(bar.scroll_position(), 1);
  const std::int32_t timer = right.timer_id();
  ASSERT_NE(timer, 0);
  EXPECT_DOUBLE_EQ(services.timers[timer], 0.1);

  std::vector<std::int32_t> after_tick;
  for (int tick = 1; tick <= 12; ++tick) {
    services.fire(form, timer);
    after_tick.push_back(bar.scroll_position());
  }
  // Five ticks of delay, then a step a tick until the position reaches max - page;
  // further steps change nothing and raise nothing.
  EXPECT_EQ(after_tick, (std::vector<std::int32_t>{1, 1, 1, 1, 1, 2, 3, 4, 5, 6, 6, 6}));
  EXPECT_EQ(top.scrolls.size(), 6u);

  form.pointer_up(Channel::tap, {0, 0}, false);  // released anywhere: the timer stops
  EXPECT_FALSE(services.timer_running(timer));
  EXPECT_EQ(right.timer_id(), 0);
  EXPECT_TRUE(top.clicks.empty());  // scroll buttons raise no clicks
  EXPECT_EQ(bar.inner().focused(), nullptr);

  // The other end steps back the same way.
  form.pointer_down(Channel::tap, centre(bar.min_button()), false);
  form.pointer_up(Channel::tap, centre(bar.min_button()), false);
  EXPECT_EQ(bar.scroll_position(), 5);
}

TEST_F(ScrollBarTest, PageAreasMoveByAPageAndAHeldOneRepeats) {
  tap(centre(bar.page_after()));
  EXPECT_EQ(bar.scroll_position(), 4);
  tap(centre(bar.page_after()));  // 8 is beyond max - page
  EXPECT_EQ(bar.scroll_position(), 6);
  tap(centre(bar.page_before()));
  EXPECT_EQ(bar.scroll_position(), 2);

  side.set_position(0);
  form.pointer_down(Channel::tap, {224, 240}, false);  // low in the page area below the track
  EXPECT_EQ(side.scroll_position(), 10);
  const std::int32_t timer = side.page_after().timer_id();
  for (int tick = 0; tick < 7; ++tick) services.fire(form, timer);
  EXPECT_EQ(side.scroll_position(), 30);
  // Disabling the bar ends the press, and with it the repeating.
  side.set_enabled(false);
  EXPECT_FALSE(services.timer_running(timer));
  EXPECT_EQ(side.scroll_position(), 30);
}

TEST_F(ScrollBarTest, DraggingTheTrackFollowsThePointerAndPinsAtTheEnds) {
  top.scrolls.clear();
  // The track of the vertical bar starts at y 96; the free length is 124 pixels.
  form.pointer_down(Channel::tap, {224, 100}, false);
  EXPECT_EQ(side.scroll_position(), 0);  // pressing the track moves nothing

  struct Step {
    Point to;
    std::int32_t position;
  };
  const Step steps[] = {
      {{224, 162}, 50},  // the track's top at 158: (158 - 80 - 16) / 124 = 0.5
      {{300, 131}, 25},  // beside the bar still drags: (127 - 96) / 124
      {{224, 0}, 0},     // above the start
      {{224, 400}, 90},  // beyond the end: max - page
  };
  for (const Step& step : steps) {
    form.pointer_move(step.to);
    EXPECT_EQ(side.scroll_position(), step.position) << step.to.y;
  }
  EXPECT_EQ(top.scrolls.size(), 4u);
  form.pointer_up(Channel::tap, {224, 400}, false);
  form.pointer_move({224, 162});  // released: moves no longer drag
  EXPECT_EQ(side.scroll_position(), 90);
  EXPECT_EQ(side.track().position().y, 207);
}

class ScrollBarAtScale2 : public PanelForm {
 protected:
  ScrollBarAtScale2() : PanelForm({480, 640}) { layout(); }
  ControlScrollBar bar{form, u"sbVolume", SkinBinding::named};
};

TEST_F(ScrollBarAtScale2, ButtonSizesAndTheTrackScaleWithTheSkin) {
  EXPECT_EQ(bar.min_button().size(), (Point{32, 32}));
  EXPECT_EQ(bar.max_button().size(), (Point{32, 32}));
  EXPECT_EQ(bar.free_length(), bar.size().x - 32 - 48 - 32);
}

}  // namespace
