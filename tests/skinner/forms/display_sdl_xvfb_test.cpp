// The sdl backend in a real X server: the same form and the same input, once on the
// headless display and once in an SDL window fed with genuine SDL events, must show the
// same pixels, read back from the X server.
//
// It runs under its own Xvfb (ctest's DisplaySdlXvfb.UnderXvfb runs this suite with
// xvfb-run and TUNEWELL_XVFB_TEST=1); elsewhere it is skipped.
#include <gtest/gtest.h>

#include <functional>

#include "platform/display/headless/display_headless.h"
#include "platform/display/sdl/display_sdl.h"
#include "platform/event_loop/headless/event_loop_headless.h"
#include "platform/system/system.h"
#include "skinner/forms/device_screen.h"
#include "skinner/forms/form.h"
#include "tests/support/compiled_skin.h"

// Last: Xlib's macros (Status, None, Bool) would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

constexpr int width = 240, height = 320;

// What the X server shows in the window, as 0xFFRRGGBB.
std::vector<std::uint32_t> read_window(std::uint64_t window) {
  Display* x = XOpenDisplay(nullptr);
  if (!x) return {};
  std::vector<std::uint32_t> pixels;
  XSync(x, False);
  if (XImage* image = XGetImage(x, static_cast<Window>(window), 0, 0, width, height, AllPlanes, ZPixmap)) {
    for (int y = 0; y < height; ++y)
      for (int px = 0; px < width; ++px) {
        const unsigned long p = XGetPixel(image, px, y);
        const std::uint32_t r = (p & image->red_mask) >> __builtin_ctzl(image->red_mask);
        const std::uint32_t g = (p & image->green_mask) >> __builtin_ctzl(image->green_mask);
        const std::uint32_t b = (p & image->blue_mask) >> __builtin_ctzl(image->blue_mask);
        pixels.push_back(0xFF000000u | (r << 16) | (g << 8) | b);
      }
    XDestroyImage(image);
  }
  XCloseDisplay(x);
  return pixels;
}

// The input of the test, for either display: btnPlay (8, 28 in the form, which sits at
// (20, 26) on the screen) pressed and held; the focus moved on by a key.
struct Input {
  std::function<void(int, int)> press;
  std::function<void(int, int)> move;
  std::function<void(const char* key, int code)> key;
};
void send_input(const Input& in) {
  in.move(50, 62);
  in.press(50, 62);
  in.key("Down", platform::key::down);
}

TEST(DisplaySdlXvfb, TheWindowShowsWhatTheHeadlessScreenShows) {
  if (platform::sys::env("TUNEWELL_XVFB_TEST") != "1") GTEST_SKIP() << "runs under Xvfb only (ctest starts it)";
  test::ScopedEnv driver("SDL_VIDEODRIVER", "x11");
  test::CompiledSkin skin(test::fixture("skins/ui/skin.xml"));
  auto properties = skin.load({width, height}, skinner::DeviceKind::pocket_pc);

  std::vector<std::uint32_t> expected;
  {
    platform::EventLoopHeadless loop;
    auto display = std::make_unique<platform::DisplayHeadless>(width, height, &loop);
    platform::DisplayHeadless& shown = *display;
    skinner::DeviceScreen screen(loop, std::move(display), skinner::DeviceKind::pocket_pc);
    skinner::Form form(nullptr, *properties, u"FormTest", nullptr);
    form.set_active(true);
    loop.run_until_idle();
    const std::vector<std::uint32_t> before = shown.screenshot();
    send_input({[&](int x, int y) { shown.press(x, y); }, [&](int x, int y) { shown.move(x, y); },
                [&](const char*, int code) { shown.key_down(code); }});
    loop.run_until_idle();
    expected = shown.screenshot();
    ASSERT_NE(expected, before) << "the input must show, or the comparison proves nothing";
  }

  std::string error;
  auto loop = platform::make_event_loop_monotonic();
  auto opened = platform::DisplaySdl::open(width, height, false, "Tunewell test", &error);
  ASSERT_NE(opened, nullptr) << error;
  platform::DisplaySdl& sdl = *opened;
  skinner::DeviceScreen screen(*loop, std::move(opened), skinner::DeviceKind::pocket_pc);
  skinner::Form form(nullptr, *properties, u"FormTest", nullptr);
  form.set_active(true);
  auto settle = [&] {
    platform::Message m;
    while (loop->peek(m)) loop->dispatch(m);
  };
  settle();
  send_input({[&](int x, int y) { sdl.push_mouse_button(x, y, 1, true); }, [&](int x, int y) { sdl.push_mouse_motion(x, y); },
              [&](const char* key, int) { ASSERT_TRUE(sdl.push_key(key, true)); }});
  settle();
  ASSERT_NE(sdl.x11_window(), 0u);
  const std::vector<std::uint32_t> shown = read_window(sdl.x11_window());
  ASSERT_EQ(shown.size(), expected.size());
  std::size_t differ = 0;
  for (std::size_t i = 0; i < shown.size(); ++i) differ += (shown[i] & 0xFFFFFFu) != (expected[i] & 0xFFFFFFu);
  EXPECT_EQ(differ, 0u);
  EXPECT_EQ(screen.capture(), &form.impl().window());  // the stylus is still down
}

}  // namespace
