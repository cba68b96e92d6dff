// The power manager's timing on the virtual clock: the display goes off at the first
// check after the interval has passed, never with interval 0 or while the program is not
// in the foreground, and comes back at the next key or tap, which also does its work.
#include <gtest/gtest.h>

#include "skinner/forms/power_manager.h"
#include "tests/skinner/forms/form_test_support.h"

namespace power_manager_test {

using namespace formtest;

class PowerManager : public ScreenTest {
 protected:
  void make(DeviceKind device = DeviceKind::pocket_pc) {
    start({{u"FormMain", {{240, 268}, 3}}}, {240, 320}, device);
    form_ = std::make_unique<Form>(nullptr, *properties_, u"FormMain", nullptr);
    button_ = std::make_unique<Recorder>(*form_, u"btn", Point{10, 10}, Point{40, 40}, &log_);
    form_->set_active(true);
    power_ = skinner::make_power_manager(*form_);
    loop_.run_until_idle();
  }
  void TearDown() override {
    power_.reset();
    button_.reset();
    form_.reset();
  }
  bool on() const { return !display_->is_blanked(); }

  std::vector<std::string> log_;
  std::unique_ptr<Form> form_;
  std::unique_ptr<Recorder> button_;
  std::unique_ptr<skinner::PowerManagerImpl> power_;
};

TEST_F(PowerManager, GoesOffAtTheFirstCheckAfterTheInterval) {
  make();
  power_->set_interval(10);
  loop_.run_for(10000);  // checks at 1 .. 10 s: 10 s is not more than 10 s
  EXPECT_TRUE(on());
  loop_.run_for(999);
  EXPECT_TRUE(on());
  loop_.run_for(1);
  EXPECT_FALSE(on());
  EXPECT_FALSE(power_->is_screen_on());
  // The screen stays dark; what is painted meanwhile waits for it.
  EXPECT_EQ(display_->pixel(20, 40), 0xFF000000u);
  loop_.run_for(60000);
  EXPECT_FALSE(on());
}

TEST_F(PowerManager, ATapWakesTheDisplayAndStillReachesTheButton) {
  make();
  power_->set_interval(2);
  loop_.run_for(3000);
  ASSERT_FALSE(on());
  display_->tap(20, 40);
  loop_.run_until_idle();
  EXPECT_TRUE(on());
  EXPECT_EQ(log_, (std::vector<std::string>{"down@20,14", "up@20,14"}));
  EXPECT_EQ(display_->pixel(20, 40), 0xFFFFFFFFu);  // the held picture is back
  // The full interval runs again from the tap.
  loop_.run_for(2000);
  EXPECT_TRUE(on());
  loop_.run_for(1000);
  EXPECT_FALSE(on());
  // A key wakes it too; so does switching it on by code.
  display_->key_down(platform::key::down);
  loop_.run_until_idle();
  EXPECT_TRUE(on());
  power_->set_screen(false);
  EXPECT_FALSE(on());
  power_->set_screen(true);
  EXPECT_TRUE(on());
}

// A player that plays on with the screen dark changes its controls several times a
// second: none of it is drawn until the screen comes back, by a key or by code, and then
// the latest state shows.
TEST_F(PowerManager, ADarkScreenIsNotDrawnUntilItComesBack) {
  make();
  power_->set_interval(2);
  loop_.run_for(3000);
  ASSERT_FALSE(on());
  const int painted = button_->paints;
  for (std::uint8_t step = 1; step <= 5; ++step) {
    button_->colour = skinner::Color{step, 0, 0, 0};
    button_->invalidate();
    loop_.run_for(200);
  }
  EXPECT_EQ(button_->paints, painted) << "painted while dark";
  display_->key_down(platform::key::shift);
  loop_.run_until_idle();
  ASSERT_TRUE(on());
  EXPECT_EQ(button_->paints, painted + 1);
  EXPECT_EQ(display_->pixel(20, 40), 0xFF050000u);

  power_->set_screen(false);
  button_->colour = skinner::Color{0, 9, 0, 0};
  button_->invalidate();
  loop_.run_for(500);
  EXPECT_EQ(button_->paints, painted + 1);
  power_->set_screen(true);
  loop_.run_until_idle();
  EXPECT_EQ(display_->pixel(20, 40), 0xFF000900u);
}

TEST_F(PowerManager, IntervalZeroTouchAndTheForegroundKeepItOn) {
  make();
  power_->set_interval(0);
  loop_.run_for(120000);
  EXPECT_TRUE(on());

  power_->set_interval(5);
  power_->touch();
  loop_.run_for(3000);
  power_->touch();  // the player wants the full interval again
  loop_.run_for(5000);
  EXPECT_TRUE(on());
  loop_.run_for(1000);
  EXPECT_FALSE(on());

  // Another program's window in front: never switched off.
  power_->set_screen(true);
  display_->set_focus(false);
  loop_.run_for(30000);
  EXPECT_TRUE(on());
  display_->set_focus(true);
  loop_.run_for(1000);
  EXPECT_FALSE(on());
}

TEST_F(PowerManager, ChecksOnlyWhileThereIsAnInterval) {
  make();
  // An idle program sleeps: no check wakes it while the display is never switched off.
  EXPECT_EQ(loop_.run_for(60000), 0);
  power_->set_interval(30);
  power_->touch();
  EXPECT_EQ(loop_.run_for(10000), 10);
  power_->set_interval(0);
  EXPECT_EQ(loop_.run_for(60000), 0);
  EXPECT_TRUE(on());
}

TEST_F(PowerManager, OnASmartphoneItLeavesTheDisplayAlone) {
  make(DeviceKind::smartphone);
  power_->set_interval(1);
  loop_.run_for(10000);
  EXPECT_TRUE(on());
  EXPECT_TRUE(power_->is_screen_on());
  power_->set_screen(false);
  EXPECT_TRUE(on());
}

}  // namespace
