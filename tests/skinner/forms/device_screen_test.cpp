// The screen's stack of windows: raising a window lifts the windows it owns with it, and
// the screen is composed again only where the raised windows are.
#include <gtest/gtest.h>

#include "skinner/forms/form_window.h"
#include "tests/skinner/forms/form_test_support.h"

namespace device_screen_test {

using namespace formtest;
using skinner::Bitmap;
using skinner::FormWindow;

constexpr std::uint32_t red = 0xFFFF0000u;
constexpr std::uint32_t green = 0xFF00FF00u;
constexpr std::uint32_t blue = 0xFF0000FFu;
constexpr std::uint32_t yellow = 0xFFFFFF00u;

// A window without a form that shows one colour.
struct Pane {
  Pane(skinner::DeviceScreen& screen, FormWindow* owner, Point at, Point size, std::uint32_t argb)
      : surface(size.x, size.y, argb), window(screen, owner, u"pane") {
    window.set_surface(&surface);
    window.move(at, size);
  }
  // New pixels the screen is not told of: it shows them only where it composes again.
  void repaint_silently(std::uint32_t argb) { surface.fill(surface.bounds(), argb); }

  Bitmap surface;
  FormWindow window;
};

class WindowStack : public ScreenTest {
 protected:
  void SetUp() override { start({{u"FormMain", {{100, 100}, 4}}}); }
};

TEST_F(WindowStack, RaisingComposesOnlyWhereTheRaisedWindowIs) {
  Pane back(*screen_, nullptr, {0, 26}, {240, 268}, red);
  Pane left(*screen_, nullptr, {20, 60}, {100, 100}, green);
  Pane right(*screen_, nullptr, {60, 100}, {100, 100}, blue);
  loop_.run_until_idle();
  ASSERT_EQ(screen_pixel(70, 110), blue);

  back.repaint_silently(yellow);
  screen_->bring_to_front(left.window);
  EXPECT_EQ(screen_->active_window(), &left.window);
  EXPECT_EQ(screen_pixel(70, 110), green);  // over the window it was under
  EXPECT_EQ(screen_pixel(30, 70), green);
  EXPECT_EQ(screen_pixel(200, 250), red);   // elsewhere nothing was composed again
  EXPECT_EQ(display_->screenshot(), screen_->pixels().pixels());

  // On top already: nothing moves, nothing is composed.
  left.repaint_silently(yellow);
  screen_->bring_to_front(left.window);
  EXPECT_EQ(screen_pixel(30, 70), green);
}

TEST_F(WindowStack, ShowingAWindowLiftsTheWindowsItOwnsAboveTheOthers) {
  // The owned window reaches out of its owner's rectangle, under a third window.
  Pane owner(*screen_, nullptr, {0, 26}, {120, 120}, red);
  Pane other(*screen_, nullptr, {140, 150}, {100, 100}, blue);
  Pane owned(*screen_, &owner.window, {100, 100}, {100, 100}, green);
  screen_->bring_to_front(other.window);
  loop_.run_until_idle();
  ASSERT_EQ(screen_pixel(170, 170), blue);

  owner.window.show(false);
  owner.window.show(true);
  loop_.run_until_idle();
  EXPECT_EQ(screen_->windows().back(), &owned.window);
  EXPECT_EQ(screen_pixel(170, 170), green);
  EXPECT_EQ(screen_pixel(110, 110), green);
  EXPECT_EQ(screen_pixel(220, 230), blue);
  EXPECT_EQ(display_->screenshot(), screen_->pixels().pixels());
}

}  // namespace
