// Menus on the device screen: the soft keys in the bottom bar opening popups drawn over
// the forms, chosen by keys and by the stylus; context menus at a point; the older Pocket
// PC's toolbar; the top bar's caption and OK; the Smartphone's Back; and menus that meet
// a form hidden or a program quitting while they are open.
#include <gtest/gtest.h>

#include "skinner/forms/screen_overlay.h"
#include "skinner/menus/control_menu_main.h"
#include "skinner/menus/menu_main_button.h"
#include "tests/skinner/forms/form_test_support.h"

namespace menu_test {

using namespace formtest;
using skinner::MenuEntry;
using skinner::PixelRect;
using Texts = std::vector<std::u16string>;

constexpr std::uint32_t white = 0xFFFFFFFFu;  // the plain menu's paper
constexpr std::uint32_t pressed_key = 0xFF0A246Au;

// The top of the listener chain: records actions and clicks, and fills the "Menu"
// submenu with three entries, the second grayed.
class Actions : public skinner::Listener {
 public:
  bool on_action(std::u16string_view command) override {
    actions.emplace_back(command);
    return true;
  }
  bool on_click(Control& sender, const skinner::ClickInfo&) override {
    clicks.push_back(sender.id());
    return true;
  }
  bool on_menu_popup(MenuEntry& entry) override {
    if (entry.id != u"Menu") return false;
    ++fills;
    for (const char16_t* id : {u"Random", u"Refresh", u"Exit"}) {
      MenuEntry e;
      e.id = id;
      e.text = id;
      e.enabled = e.id != u"Refresh";
      entry.children.push_back(e);
    }
    return true;
  }
  Texts actions, clicks;
  int fills = 0;

 protected:
  Listener* next_listener() override { return nullptr; }
};

PixelRect screen_rect(const skinner::DeviceScreen& screen) { return {0, 0, screen.size().x, screen.size().y}; }
bool inside(const PixelRect& inner, const PixelRect& outer) {
  return !inner.empty() && inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

// A form with the program's kind of main menu: "Play" on the left key, the "Menu"
// submenu on the right one.
class Menus : public ScreenTest {
 protected:
  void open(DeviceKind device = DeviceKind::pocket_pc) {
    start({{u"FormMain", {{240, 268}, 3}}, {u"FormChild", {{200, 100}, 1}}}, {240, 320}, device);
    form = std::make_unique<Form>(nullptr, *properties_, u"FormMain", &listener);
    main = std::make_unique<skinner::ControlMenuMain>(*form, u"MenuMain", skinner::SkinBinding::detached);
    play = std::make_unique<skinner::MenuMainButton>(*form, u"Play", u"Play", 0, u"#smartphone_ok#");
    menu = std::make_unique<skinner::MenuMainSubMenu>(*form, u"Menu", u"Menu", 0, u"#smartphone_menu#");
    loop_.run_until_idle();
  }
  void TearDown() override {
    menu.reset();
    play.reset();
    main.reset();
    form.reset();
  }
  const skinner::MenuBar& bar() const { return form->impl().window().menu_bar(); }

  Actions listener;
  std::vector<std::string> heard;
  std::unique_ptr<Form> form;
  std::unique_ptr<skinner::ControlMenuMain> main;
  std::unique_ptr<skinner::MenuMainButton> play;
  std::unique_ptr<skinner::MenuMainSubMenu> menu;
};

TEST_F(Menus, TheSoftKeysOpenAMenuDrawnOverTheScreenAndChosenByKeys) {
  open();
  ASSERT_EQ(bar().buttons.size(), 2u);
  EXPECT_EQ(bar().buttons[0].text, u"Play");
  EXPECT_EQ(bar().buttons[1].text, u"Menu");
  EXPECT_TRUE(bar().buttons[1].opens_menu);

  display_->key_down(platform::key::soft_left);  // one entry: it runs
  loop_.run_until_idle();
  EXPECT_EQ(listener.actions, Texts{u"Play"});

  Script script(loop_);
  PixelRect shown;
  script.at(10, [&] {
    ASSERT_NE(screen_->overlay(), nullptr);
    shown = screen_->overlay()->bounds();
    // Above the bar, at the screen's right edge, painted into the screen.
    EXPECT_EQ(shown.right, 240);
    EXPECT_EQ(shown.bottom, screen_->shell().bottom_bar().top);
    EXPECT_EQ(screen_pixel(shown.right - 4, shown.bottom - 4), white);
    EXPECT_EQ(screen_pixel(236, 300), pressed_key);  // the right key looks pressed
    display_->key_down(platform::key::down);  // Random is selected: Refresh is grayed, so Exit
    display_->key_down(platform::key::enter);
  });
  display_->key_down(platform::key::soft_right);
  loop_.run_until_idle();
  EXPECT_EQ(listener.actions, (Texts{u"Play", u"Exit"}));
  EXPECT_EQ(screen_->overlay(), nullptr);
  // The forms show again where the menu was, the key no longer pressed.
  EXPECT_NE(screen_pixel(shown.right - 4, shown.bottom - 4), white);
  EXPECT_NE(screen_pixel(236, 300), pressed_key);
  EXPECT_EQ(listener.fills, 2);  // at the rebuild, and as the menu opened
}

TEST_F(Menus, TheStylusChoosesAnEntryAndATapOutsideOnlyCloses) {
  open();
  Recorder under(*form, u"under", {0, 0}, {240, 268}, &heard);
  loop_.run_until_idle();
  Script script(loop_);
  script.at(10, [&] {
    const PixelRect r = screen_->overlay()->bounds();
    display_->tap((r.left + r.right) / 2, r.top + 5);  // the first entry
  });
  display_->tap(200, 310);  // the right soft key
  loop_.run_until_idle();
  EXPECT_EQ(listener.actions, Texts{u"Random"});

  script.at(10, [&] { display_->tap(5, 60); });  // outside the menu, over the recorder
  display_->tap(200, 310);
  loop_.run_until_idle();
  EXPECT_EQ(listener.actions, Texts{u"Random"});
  EXPECT_EQ(screen_->overlay(), nullptr);
  EXPECT_TRUE(heard.empty()) << heard.front();  // the closing tap reached no control

  script.at(10, [&] { display_->key_down(platform::key::soft_right); });  // the key again closes it
  display_->key_down(platform::key::soft_right);
  loop_.run_until_idle();
  EXPECT_EQ(screen_->overlay(), nullptr);
  EXPECT_EQ(listener.actions, Texts{u"Random"});
}

TEST_F(Menus, HiddenAndGrayedEntriesShowInTheBarAsTheyAre) {
  open();
  play->set_visible(false);
  loop_.run_until_idle();
  EXPECT_EQ(bar().buttons[0].text, u"");
  play->set_visible(true);
  play->set_enabled(false);
  loop_.run_until_idle();
  EXPECT_EQ(bar().buttons[0].text, u"Play");
  EXPECT_FALSE(bar().buttons[0].enabled);
  display_->key_down(platform::key::soft_left);
  loop_.run_until_idle();
  EXPECT_TRUE(listener.actions.empty());
}

// A control that opens a context menu on a tap-and-hold at the point, and on the Menu
// (Apps) key at its centre, and records what was chosen.
class Contextual : public Recorder {
 public:
  using Recorder::Recorder;
  void on_hold_down(Point p, bool) override { ask(p); }
  bool on_key_down(Key key) override {
    if (key != Key::apps) return false;
    ask(position() + Point{size().x / 2, size().y / 2});
    return true;
  }
  void ask(Point p) {
    MenuEntry copy, paste;
    copy.id = copy.text = u"Copy";
    paste.id = paste.text = u"Paste";
    chosen.push_back(parent().services().context_menu({copy, paste}, p).id);
  }
  Texts chosen;
};

TEST_F(Menus, AContextMenuAtAPointReturnsTheChoiceAndStaysOnTheScreen) {
  open();
  Contextual control(*form, u"ctx", {0, 0}, {240, 268});
  control.gestures = true;
  form->set_focus(&control);
  form->set_active(true);
  loop_.run_until_idle();
  Script script(loop_);
  PixelRect shown;
  script.at(600, [&] {
    shown = screen_->overlay()->bounds();
    display_->release(236, 290);  // the end of the hold chooses nothing
    display_->key_down(platform::key::down);  // a context menu opens with nothing selected
    display_->key_down(platform::key::down);
    display_->key_down(platform::key::enter);
  });
  display_->press(236, 290);  // near the bottom right corner: the menu is pushed in
  loop_.run_for(1000);
  EXPECT_EQ(control.chosen, Texts{u"Paste"});
  EXPECT_TRUE(inside(shown, screen_rect(*screen_)));
  EXPECT_EQ(screen_->capture(), nullptr);

  script.at(10, [&] { display_->key_down(platform::key::escape); });
  display_->key_down(platform::key::apps);
  loop_.run_until_idle();
  EXPECT_EQ(control.chosen, (Texts{u"Paste", u""}));  // dismissed: an empty id
  EXPECT_TRUE(listener.actions.empty());              // a context menu raises nothing itself
}

TEST_F(Menus, AMenuClosesWhenItsFormGoesAndWhenTheProgramQuits) {
  open();
  Script script(loop_);
  script.at(10, [&] { form->impl().window().show(false); });
  display_->key_down(platform::key::soft_right);
  loop_.run_for(100);
  EXPECT_EQ(screen_->overlay(), nullptr);
  form->impl().window().show(true);
  loop_.run_until_idle();

  script.at(10, [&] { loop_.post_quit(0); });
  display_->key_down(platform::key::soft_right);
  loop_.run_for(100);
  EXPECT_EQ(screen_->overlay(), nullptr);
  EXPECT_TRUE(listener.actions.empty());
}

TEST_F(Menus, TheSmartphonesBackGoesBackFromAChildFormUnlessTheFormTakesIt) {
  open(DeviceKind::smartphone);
  Form child(form.get(), *properties_, u"FormChild", nullptr);
  skinner::ControlMenuMain child_menu(child, u"MenuMain", skinner::SkinBinding::detached);
  Recorder escape(child, u"escape", {0, 0}, {10, 10}, &heard);
  child.set_escape_button(&escape);
  loop_.run_until_idle();
  display_->key_down(platform::key::escape);
  display_->key_up(platform::key::escape);
  loop_.run_until_idle();
  EXPECT_EQ(heard, (std::vector<std::string>{"key_down:9", "key_up:9"}));  // the Escape button pressed
  EXPECT_TRUE(child.impl().window().is_visible());

  child.set_escape_button(nullptr);
  display_->key_down(platform::key::backspace);
  loop_.run_until_idle();
  EXPECT_TRUE(child.impl().window().is_visible());  // not before the release
  display_->key_up(platform::key::backspace);
  loop_.run_until_idle();
  EXPECT_FALSE(child.impl().window().is_visible());
}

// The skin's own buttons in the bars: a caption, an OK button and a close button.
skinner::SkinModel buttons_model() {
  skinner::SkinModel m = model_of({{u"FormMain", {{240, 268}, 3}}});
  skinner::SkinForm& form = m.forms[u"FormMain"];
  auto button = [&](const char16_t* name, const char16_t* action, const char16_t* text) {
    form.auto_controls.push_back({name, u"Auto.Button", {}});
    skinner::SkinNode& node = form.controls[name];
    node.properties.strings[u"Action"].value = action;
    node.properties.strings[u"Text"].value = text;
    node.properties.points[u"Size"].value = {40, 20};
  };
  button(u"btnTitle", u"CAPTION", u"My title");
  button(u"btnOK", u"BUTTON_OK", u"Done");
  return m;
}

TEST_F(ScreenTest, TheSkinsCaptionAndOkButtonsLiveInTheBars) {
  struct Case {
    const char* version;
    bool ok_in_top_bar;
  };
  for (const Case& c : {Case{"4", true}, Case{"5", false}}) {
    SCOPED_TRACE(c.version);
    test::ScopedEnv version("TUNEWELL_OS_VERSION", c.version);
    screen_.reset();  // one screen at a time, as in the program
    start(buttons_model());
    Actions listener;
    Form form(nullptr, *properties_, u"FormMain", &listener);
    skinner::ControlMenuMain main(form, u"MenuMain", skinner::SkinBinding::detached);
    loop_.run_until_idle();
    EXPECT_EQ(form.impl().window().title(), u"My title");
    EXPECT_EQ(display_->title(), "My title");
    EXPECT_EQ(form.impl().window().ok_button(), c.ok_in_top_bar);
    if (c.ok_in_top_bar) {
      const PixelRect ok = screen_->shell().button();
      display_->tap(ok.left + 2, ok.top + 2);
    } else {
      EXPECT_EQ(form.impl().window().menu_bar().buttons[0].text, u"Done");  // the left soft key
      display_->key_down(platform::key::soft_left);
    }
    loop_.run_until_idle();
    EXPECT_EQ(listener.clicks, Texts{u"btnOK"});
  }
}

TEST_F(ScreenTest, TheOlderPocketPcShowsItsMenuAsAToolbar) {
  test::ScopedEnv version("TUNEWELL_OS_VERSION", "4");
  start({{u"FormMain", {{240, 268}, 3}}});
  Actions listener;
  Form form(nullptr, *properties_, u"FormMain", &listener);
  skinner::ControlMenuMain main(form, u"MenuMain", skinner::SkinBinding::detached);
  skinner::MenuMainButton play(form, u"Play", u"&Play", 0);
  skinner::MenuMainSubMenu menu(form, u"Menu", u"Menu", 1);
  skinner::MenuMainButton stop(form, u"Stop", u"Stop", 2);
  loop_.run_until_idle();
  const skinner::MenuBar& bar = form.impl().window().menu_bar();
  ASSERT_TRUE(bar.toolbar);
  ASSERT_EQ(bar.buttons.size(), 3u);
  EXPECT_EQ(bar.buttons[0].text, u"Play");
  const PixelRect first = screen_->bar_button(0), second = screen_->bar_button(1);
  EXPECT_LT(first.right, second.left + 1);
  display_->tap((first.left + first.right) / 2, first.top + 4);
  display_->key_down(platform::key::soft_right);  // F2: the last button
  loop_.run_until_idle();
  EXPECT_EQ(listener.actions, (Texts{u"Play", u"Stop"}));

  Script script(loop_);
  PixelRect shown;
  script.at(10, [&] {
    shown = screen_->overlay()->bounds();
    display_->key_down(platform::key::enter);  // its first entry
  });
  display_->tap((second.left + second.right) / 2, second.top + 4);
  loop_.run_until_idle();
  EXPECT_EQ(listener.actions, (Texts{u"Play", u"Stop", u"Random"}));
  EXPECT_EQ(shown.left, second.left);  // the drop-down starts at its button
  EXPECT_EQ(shown.bottom, second.top);
}

TEST_F(ScreenTest, AMenuLookWithAbsurdValuesStillGivesAReadableMenuOnTheScreen) {
  skinner::SkinModel m = model_of({{u"FormMain", {{240, 268}, 3}}});
  m.fonts = {u"900 0 0 0 Tahoma"};  // too large to be made: the form's font serves
  skinner::SkinPropertySet& look = m.kinds[u"Menu"].properties;
  look.integers[u"ItemHeight"].value = -40;
  look.integers[u"SeparatorHeight"].value = 2000000000;
  look.integers[u"MinWidth"].value = 99999;
  look.points[u"BorderMin"].value = {32767, -32768};
  look.points[u"BorderMax"].value = {-5, 32767};
  look.fonts[u"Normal"].value = 0;
  start(m);
  Form form(nullptr, *properties_, u"FormMain", nullptr);
  loop_.run_until_idle();
  const skinner::Bitmap before = screen_->pixels();
  std::vector<MenuEntry> entries(3);
  for (MenuEntry& e : entries) e.id = e.text = u"Entry";
  entries[0].separator_after = true;
  entries[1].children = {entries[2]};
  Script script(loop_);
  PixelRect shown;
  std::size_t changed_outside = 0, changed_inside = 0, text = 0;
  script.at(10, [&] {
    shown = screen_->overlay()->bounds();
    const skinner::Bitmap& now = screen_->pixels();
    for (int y = 0; y < 320; ++y)
      for (int x = 0; x < 240; ++x) {
        const bool in = x >= shown.left && x < shown.right && y >= shown.top && y < shown.bottom;
        (in ? changed_inside : changed_outside) += now.pixel(x, y) != before.pixel(x, y);
        text += in && x < (shown.left + shown.right) / 2 && now.pixel(x, y) == 0xFF000000u;  // not the arrow
      }
    display_->key_down(platform::key::escape);
  });
  form.impl().context_menu(entries, {200, 200}, skinner::HAlignment::left, skinner::VAlignment::top);
  EXPECT_TRUE(inside(shown, screen_rect(*screen_)));
  EXPECT_GT(changed_inside, 0u);
  EXPECT_EQ(changed_outside, 0u);
  // Readable: three entries of a sane height, with their text (black, as the default).
  EXPECT_LT(shown.height(), 160);
  EXPECT_GT(text, 100u);
}

}  // namespace
