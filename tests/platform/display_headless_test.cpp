// The headless display: injected input comes out as the messages the sdl backend makes,
// in order, with the state a real display keeps (modifiers, focus, the end of a blank);
// waits move the virtual clock instead of sleeping; the screen is what was presented.
#include "platform/display/headless/display_headless.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/display/png_writer.h"
#include "tests/support/test_support.h"

namespace display_headless_test {

using namespace platform;

// Polls until the display has nothing left and keeps the messages in injection order.
std::vector<Message> drain(DisplayHeadless& display) {
  std::vector<Message> out;
  Message m;
  while (display.poll_input(m)) out.push_back(m);
  return out;
}

// Each of the eight injections yields one message, all addressed to target 7. Shift's own down and
// up are m[0] and m[2].
TEST(DisplayHeadless, InjectedInputBecomesMessagesForTheTarget) {
  DisplayHeadless display(100, 50);
  display.set_input_target(7);
  display.key_down(key::shift);
  display.key_down(key::a, U'A');
  display.key_up(key::shift);
  display.type(U'\u00e9');
  display.press(-3, 40);
  display.double_tap(99, 49);
  display.hold(1, 2);
  display.wheel(5, 6, -3);
  const std::vector<Message> m = drain(display);
  ASSERT_EQ(m.size(), 8u);
  for (const Message& each : m) EXPECT_EQ(each.target, 7u);
  EXPECT_EQ(m[1].id, msg::key_down);
  EXPECT_EQ(m[1].wparam, static_cast<std::uintptr_t>(key::a));
  EXPECT_EQ(m[1].lparam, 'A');
  EXPECT_EQ(m[3].id, msg::character);
  EXPECT_EQ(m[3].wparam, 0xE9u);
  EXPECT_EQ(m[4].id, msg::pointer_down);
  EXPECT_EQ(point_x(m[4].lparam), -3);  // points keep their sign
  EXPECT_EQ(point_y(m[4].lparam), 40);
  EXPECT_EQ(m[5].id, msg::double_tap);
  EXPECT_EQ(m[6].id, msg::hold);
  EXPECT_EQ(m[7].id, msg::wheel);
  EXPECT_EQ(static_cast<std::intptr_t>(m[7].wparam), -3);
  // The shift release was taken during drain, so the modifier reads as up again.
  EXPECT_FALSE(display.modifier_down(key::shift));
}

// A modifier counts as down only once its key_down message has been polled, not when it is
// injected.
TEST(DisplayHeadless, ModifiersFollowTheKeysAsTheyAreTaken) {
  DisplayHeadless display(1, 1);
  display.key_down(key::control);
  EXPECT_FALSE(display.modifier_down(key::control));  // not taken yet
  Message m;
  ASSERT_TRUE(display.poll_input(m));
  EXPECT_TRUE(display.modifier_down(key::control));
  EXPECT_FALSE(display.modifier_down(key::alt));
  EXPECT_FALSE(display.modifier_down(key::a));
  // Losing focus is also queued, and has_focus changes only once that message is taken.
  display.set_focus(false);
  ASSERT_TRUE(display.poll_input(m));
  EXPECT_FALSE(display.has_focus());
}

// While blanked, pixel reads black. The move and the key release pass through, and the press both
// ends the blank and adds an expose after its pointer_down, four messages in all.
TEST(DisplayHeadless, APressEndsABlankAndAsksForTheWholePicture) {
  DisplayHeadless display(2, 1);
  const std::uint32_t picture[2] = {0xFF112233u, 0xFF445566u};
  display.present(picture, 2, ScreenRect{0, 0, 2, 1});
  display.set_blanked(true);
  EXPECT_EQ(display.pixel(0, 0), 0xFF000000u);
  display.move(0, 0);
  display.key_up(key::a);
  display.press(1, 0);
  const std::vector<Message> m = drain(display);
  ASSERT_EQ(m.size(), 4u);
  EXPECT_EQ(m[0].id, msg::pointer_move);  // moves and releases do not wake it
  EXPECT_EQ(m[2].id, msg::pointer_down);
  EXPECT_EQ(m[3].id, msg::expose);
  EXPECT_FALSE(display.is_blanked());
  // The screenshot shows the picture presented before the blank again.
  EXPECT_EQ(display.screenshot(), (std::vector<std::uint32_t>{0xFF112233u, 0xFF445566u}));
}

TEST(DisplayHeadless, PresentCopiesOnlyTheChangedRectangle) {
  DisplayHeadless display(3, 2);
  std::vector<std::uint32_t> screen(6, 0xFFFFFFFFu);
  // The rectangle is clipped to the 3x2 screen, so only row 1, columns 1 and 2 take the white
  // pixels. The rest keeps the initial black.
  display.present(screen.data(), 3, ScreenRect{1, 1, 5, 5});  // clipped to the screen
  EXPECT_EQ(display.screenshot(),
            (std::vector<std::uint32_t>{0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFFFFFFFFu, 0xFFFFFFFFu}));
  EXPECT_EQ(display.presents(), 1);
}

TEST(DisplayHeadless, AWaitMovesTheVirtualClockOrEndsOnInjection) {
  EventLoopHeadless loop;
  DisplayHeadless display(1, 1, &loop);
  const std::uint32_t t0 = loop.now_ms();
  Message m;
  // With a headless loop, a timed wait with no input returns false and advances the virtual clock
  // by exactly 250 ms.
  EXPECT_FALSE(display.wait_input(250, m));
  EXPECT_EQ(loop.now_ms(), t0 + 250);
  // Without a timer the wait is real: another thread's injection ends it.
  std::thread other([&] { display.tap(0, 0); });
  EXPECT_TRUE(display.wait_input(-1, m));
  other.join();
  EXPECT_EQ(m.id, msg::pointer_down);
  // wake with nothing queued ends the untimed wait with false, once the tap's release has been
  // drained.
  std::thread waker([&] { display.wake(); });
  Message up;
  display.poll_input(up);  // the release
  EXPECT_FALSE(display.wait_input(-1, m));
  waker.join();
}

// The loop waits through the display, so the tap's down and up are dispatched before the 100 ms
// timer.
TEST(DisplayHeadless, TheLoopSleepsInTheDisplayAndDispatchesItsInput) {
  EventLoopHeadless loop;
  DisplayHeadless display(1, 1, &loop);
  struct Handler : MessageHandler {
    std::vector<std::uint32_t> ids;
    void handle_message(const Message& m) override { ids.push_back(m.id); }
  } handler;
  const TargetId target = loop.add_target(&handler);
  display.set_input_target(target);
  loop.set_input_source(&display);
  loop.set_timer(target, 1, 100);
  display.tap(0, 0);
  Message m;
  for (int i = 0; i < 3 && loop.get(m); ++i) loop.dispatch(m);
  EXPECT_EQ(handler.ids, (std::vector<std::uint32_t>{msg::pointer_down, msg::pointer_up, msg::timer}));
  // The loop outlives the display declared after it, so its input source is cleared before the
  // display is destroyed.
  loop.set_input_source(nullptr);
}

TEST(DisplayHeadless, AScreenshotIsAPng) {
  test::TempDir dir;
  DisplayHeadless display(3, 2);
  const std::vector<std::uint32_t> screen = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0, 0xFFFFFFFFu, 0x80123456u};
  display.present(screen.data(), 3, ScreenRect{0, 0, 3, 2});
  // The saved file must equal encode_png of the same pixels, with no ".part" file left. Saving
  // into a missing folder fails.
  ASSERT_TRUE(display.save_png(dir.file("s.png")));
  const std::vector<std::uint8_t> expected = encode_png(screen.data(), 3, 2, 3);
  const std::string written = test::read_file(dir.file("s.png"));
  EXPECT_EQ(std::vector<std::uint8_t>(written.begin(), written.end()), expected);
  EXPECT_FALSE(test::file_exists(dir.file("s.png.part")));
  EXPECT_FALSE(display.save_png(dir.file("missing/s.png")));
}

}  // namespace
