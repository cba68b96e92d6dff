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
#include "skinner/controls/control_edit.h"
#include "skinner/forms/form.h"
#include "skinner/forms/screen_overlay.h"
#include "skinner/menus/control_menu_main.h"
#include "skinner/menus/menu_main_button.h"
#include "tests/support/compiled_skin.h"

// Last: Xlib's macros (Status, None, Bool) would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace display_sdl_xvfb_test {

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

// An edit field in the SDL window, fed with genuine SDL events: typed text from SDL's text
// input, Control chords whose modifier SDL keeps, and the X server's clipboard both ways.
TEST(DisplaySdlXvfb, AnEditFieldTakesTextInputControlKeysAndTheClipboard) {
  if (platform::sys::env("TUNEWELL_XVFB_TEST") != "1") GTEST_SKIP() << "runs under Xvfb only (ctest starts it)";
  test::ScopedEnv driver("SDL_VIDEODRIVER", "x11");
  test::CompiledSkin skin(test::fixture("skins/ui/skin.xml"));
  auto properties = skin.load({width, height}, skinner::DeviceKind::pocket_pc);
  std::string error;
  auto loop = platform::make_event_loop_monotonic();
  auto opened = platform::DisplaySdl::open(width, height, false, "Tunewell edit test", &error);
  ASSERT_NE(opened, nullptr) << error;
  platform::DisplaySdl& sdl = *opened;
  skinner::DeviceScreen screen(*loop, std::move(opened), skinner::DeviceKind::pocket_pc);
  skinner::Form form(nullptr, *properties, u"FormTest", nullptr);
  skinner::ControlEdit edit(form, u"edtXvfb", skinner::SkinBinding::detached);
  edit.set_design_rect({8, 114}, {184, 24});
  form.layout(form.origin(), form.current_size());
  form.set_active(true);
  edit.take_focus();
  auto settle = [&] {
    platform::Message m;
    while (loop->peek(m)) loop->dispatch(m);
  };
  // The modifier goes down and the key is taken before either comes up.
  auto chord = [&](const char* key) {
    ASSERT_TRUE(sdl.push_key("Left Ctrl", true));
    ASSERT_TRUE(sdl.push_key(key, true));
    settle();
    ASSERT_TRUE(sdl.push_key(key, false));
    ASSERT_TRUE(sdl.push_key("Left Ctrl", false));
    settle();
  };
  settle();

  sdl.push_text("h\xC3\xA9llo w\xC3\xB6rld");
  settle();
  EXPECT_EQ(edit.text(), u"h\u00e9llo w\u00f6rld");
  chord("A");
  chord("C");
  EXPECT_EQ(sdl.clipboard_text(1000), "h\xC3\xA9llo w\xC3\xB6rld");

  ASSERT_TRUE(sdl.push_key("End", true));
  settle();
  chord("V");
  EXPECT_EQ(edit.text(), u"h\u00e9llo w\u00f6rldh\u00e9llo w\u00f6rld");

  ASSERT_TRUE(sdl.set_clipboard_text("from the system\n"));
  chord("A");
  chord("V");
  EXPECT_EQ(edit.text(), u"from the system ");
  sdl.push_key("Left", true);  // without Control: one character, not a word
  settle();
  sdl.push_text("!");
  settle();
  EXPECT_EQ(edit.text(), u"from the system! ");
}

// Steps run on the event loop after given delays, one after the other: input and reading
// the screen from inside an open menu's own loop.
class Steps final : platform::MessageHandler {
 public:
  explicit Steps(platform::EventLoop& loop) : loop_(loop), target_(loop.add_target(this)) {}
  ~Steps() override { loop_.remove_target(target_); }
  void then(std::uint32_t ms, std::function<void()> step) { steps_.push_back({ms, std::move(step)}); }
  void start() { arm(); }

 private:
  void arm() {
    if (next_ < steps_.size()) loop_.set_timer(target_, 1, steps_[next_].first);
  }
  void handle_message(const platform::Message&) override {
    loop_.kill_timer(target_, 1);
    if (next_ >= steps_.size()) return;
    steps_[next_++].second();
    arm();
  }
  platform::EventLoop& loop_;
  platform::TargetId target_;
  std::vector<std::pair<std::uint32_t, std::function<void()>>> steps_;
  std::size_t next_ = 0;
};

// The form's "Menu" submenu: four entries, the third grayed; records the action chosen.
class MainMenuOwner : public skinner::Listener {
 public:
  bool on_menu_popup(skinner::MenuEntry& entry) override {
    if (entry.id != u"Menu") return false;
    for (const char16_t* id : {u"&Random", u"Re&peat", u"&Refresh", u"E&xit"}) {
      skinner::MenuEntry e;
      e.id = e.text = id;
      e.enabled = e.id != u"&Refresh";
      e.checked = e.id == u"Re&peat";
      entry.children.push_back(e);
    }
    return true;
  }
  bool on_action(std::u16string_view command) override {
    actions.emplace_back(command);
    return true;
  }
  std::vector<std::u16string> actions;

 protected:
  Listener* next_listener() override { return nullptr; }
};

// The right soft key's menu in the SDL window, on both device kinds, driven by genuine SDL
// key events: F2 opens it, Down moves over a grayed entry, the window shows what the
// headless screen shows with the menu open, and Return chooses.
void soft_key_menu_with_real_keys(skinner::DeviceKind device) {
  test::ScopedEnv driver("SDL_VIDEODRIVER", "x11");
  test::CompiledSkin skin(test::fixture("skins/ui/skin.xml"));
  auto properties = skin.load({width, height}, device);
  // The first entry is selected as the menu opens (Cancel on a Pocket PC, the Play button
  // on a Smartphone); then Random, Repeat, Refresh (grayed) and Exit.
  const std::vector<std::u16string> chosen = {u"E&xit"};

  std::vector<std::uint32_t> expected;
  {
    platform::EventLoopHeadless loop;
    auto display = std::make_unique<platform::DisplayHeadless>(width, height, &loop);
    platform::DisplayHeadless& shown = *display;
    skinner::DeviceScreen screen(loop, std::move(display), device);
    MainMenuOwner owner;
    skinner::Form form(nullptr, *properties, u"FormTest", &owner);
    skinner::ControlMenuMain main(form, u"MenuMain");
    skinner::MenuMainSubMenu menu(form, u"Menu", u"Menu", 0, u"#smartphone_menu#");
    loop.run_until_idle();
    Steps steps(loop);
    steps.then(50, [&] {
      for (int i = 0; i < 3; ++i) shown.key_down(platform::key::down);
    });
    steps.then(50, [&] {
      ASSERT_NE(screen.overlay(), nullptr);
      expected = shown.screenshot();
      shown.key_down(platform::key::enter);
    });
    steps.start();
    shown.key_down(platform::key::soft_right);
    loop.run_until_idle();
    EXPECT_EQ(owner.actions, chosen);
  }

  std::string error;
  auto loop = platform::make_event_loop_monotonic();
  auto opened = platform::DisplaySdl::open(width, height, false, "Tunewell menu test", &error);
  ASSERT_NE(opened, nullptr) << error;
  platform::DisplaySdl& sdl = *opened;
  skinner::DeviceScreen screen(*loop, std::move(opened), device);
  MainMenuOwner owner;
  skinner::Form form(nullptr, *properties, u"FormTest", &owner);
  skinner::ControlMenuMain main(form, u"MenuMain");
  skinner::MenuMainSubMenu menu(form, u"Menu", u"Menu", 0, u"#smartphone_menu#");
  auto settle = [&] {
    platform::Message m;
    while (loop->peek(m)) loop->dispatch(m);
  };
  settle();
  std::vector<std::uint32_t> read;
  Steps steps(*loop);
  steps.then(100, [&] {
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(sdl.push_key("Down", true));
  });
  steps.then(300, [&] {
    ASSERT_NE(screen.overlay(), nullptr);
    read = read_window(sdl.x11_window());
    ASSERT_TRUE(sdl.push_key("Return", true));
  });
  steps.start();
  ASSERT_TRUE(sdl.push_key("F2", true));
  settle();
  EXPECT_EQ(owner.actions, chosen);
  ASSERT_EQ(read.size(), expected.size());
  std::size_t differ = 0;
  for (std::size_t i = 0; i < read.size(); ++i) differ += (read[i] & 0xFFFFFFu) != (expected[i] & 0xFFFFFFu);
  EXPECT_EQ(differ, 0u);
}

TEST(DisplaySdlXvfb, ASoftKeyMenuOpensMovesAndChoosesWithRealKeys) {
  if (platform::sys::env("TUNEWELL_XVFB_TEST") != "1") GTEST_SKIP() << "runs under Xvfb only (ctest starts it)";
  for (const auto device : {skinner::DeviceKind::pocket_pc, skinner::DeviceKind::smartphone}) {
    SCOPED_TRACE(device == skinner::DeviceKind::smartphone ? "smartphone" : "pocketpc");
    soft_key_menu_with_real_keys(device);
  }
}

}  // namespace
