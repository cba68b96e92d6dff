// The shipped languages in the real main form (headless, on the shipped default skin): the
// "Language" submenu lists every language file of the program folder under its own name,
// in its own script, and choosing one re-reads every text at once: the soft keys, the
// skin's captions, the folder caption, the status line and the next menu, with no text of
// the language left before; "Help" then opens that language's page; the lines code
// composes fit the narrowest screens in every language.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "foundation/paths.h"
#include "foundation/text.h"
#include "platform/display/headless/display_headless.h"
#include "player/form_main.h"
#include "skinner/controls/control_button_base.h"
#include "skinner/controls/control_check_box.h"
#include "skinner/controls/control_frame.h"
#include "skinner/controls/control_panel.h"
#include "skinner/forms/device_screen.h"
#include "skinner/menus/menu_text.h"
#include "skinner/skin/properties.h"
#include "skinner/skin/string_translator.h"
#include "tests/player/player_test_support.h"
#include "tests/support/headless_application.h"
#include "tests/support/headless_program.h"

namespace language_switch_test {

using Table = std::map<std::u16string, std::u16string>;

std::u16string wide(const std::string& text) { return liba::utf8_to_utf16(text); }
std::string narrow(std::u16string_view text) { return liba::utf16_to_utf8(text); }

// The languages shipped, by file name without ".lng".
const std::vector<std::string> shipped = {"English", "Deutsch", "Français", "Español", "Русский", "中文", "עברית"};

// The texts a control shows, when it shows any; its panel's controls too.
void collect_texts(const skinner::Container& container, std::vector<std::u16string>& texts) {
  for (const skinner::Control* c : container.controls()) {
    if (!c->is_shown()) continue;
    if (auto* panel = dynamic_cast<const skinner::ControlPanel*>(c)) collect_texts(panel->inner(), texts);
    if (auto* frame = dynamic_cast<const skinner::ControlFrame*>(c)) texts.push_back(frame->text());
    if (auto* box = dynamic_cast<const skinner::ControlCheckBox*>(c)) {
      texts.push_back(box->checked_text());
      texts.push_back(box->unchecked_text());
    }
    if (auto* button = dynamic_cast<const skinner::ControlButtonBase*>(c)) texts.push_back(button->text());
  }
}

class LanguageSwitch : public ::testing::Test {
 protected:
  LanguageSwitch() {
    // A program folder holding copies of the shipped language files.
    for (const std::string& name : shipped) {
      headless.copy_shipped(name + ".lng");
      tables[name] = load(program.file(name + ".lng"));
    }
  }

  static Table load(const std::string& path) {
    liba::StringTranslator language;
    EXPECT_TRUE(language.load(wide(path))) << path;
    return {language.table().begin(), language.table().end()};
  }

  void start(skinner::Point size = {240, 320}, skinner::DeviceKind device = skinner::DeviceKind::pocket_pc) {
    ASSERT_TRUE(headless.open_screen(size, device));
    player::FormMainEnvironment environment = test::HeadlessProgram::with_opens_waited();
    environment.output = std::make_unique<platform::WaveOutFake>();
    auto recording = std::make_unique<playertest::FakeLauncher>();
    launcher = recording.get();
    environment.launcher = std::move(recording);
    headless.build(std::move(environment));
  }

  skinner::MenuEntry main_menu() {
    skinner::MenuEntry menu;
    menu.id = u"Menu";
    EXPECT_TRUE(form->on_menu_popup(menu));
    return menu;
  }
  // Chooses a language in the main menu's "Language" submenu by its caption, as a tap on it
  // does; false when the submenu has no such entry.
  bool choose_language(const std::string& name) {
    for (const skinner::MenuEntry& entry : main_menu().children) {
      for (const skinner::MenuEntry& language : entry.children) {
        if (language.id.starts_with(u"Language_") && language.text == wide(name)) {
          form->on_action(language.id);
          app.loop().run_until_idle();
          return true;
        }
      }
    }
    return false;
  }

  std::u16string text(const std::string& language, std::u16string_view key) {
    const Table& table = tables.at(language);
    auto it = table.find(std::u16string(key));
    return it == table.end() ? std::u16string(key) : it->second;
  }
  std::u16string shown(const std::string& language, std::u16string_view key) {
    return skinner::text_without_markers(text(language, key));
  }

  // Every shown text of the form and its soft keys is a text of `language`, or no
  // language's text at all (a file name, a time): none is left from another language.
  void expect_only(const std::string& language) {
    std::set<std::u16string> own, others;
    for (const auto& [name, table] : tables)
      for (const auto& [key, value] : table) (name == language ? own : others).insert(skinner::text_without_markers(value));
    std::vector<std::u16string> texts;
    collect_texts(*form, texts);
    for (const skinner::MenuBarButton& button : form->impl().window().menu_bar().buttons) texts.push_back(button.text);
    for (const std::u16string& t : texts)
      EXPECT_TRUE(own.count(t) || !others.count(t)) << "\"" << narrow(t) << "\" is another language's text";
  }

  test::HeadlessApplication app;
  playertest::MusicFolder music;
  test::ScopedEnv music_dir{"XDG_MUSIC_DIR", music.dir().path()};
  test::HeadlessProgram headless{app.loop()};
  test::TempDir& program = headless.program;
  test::TempDir& config = headless.config;
  std::map<std::string, Table> tables;
  platform::DisplayHeadless*& display = headless.display;
  std::unique_ptr<skinner::DeviceScreen>& screen = headless.screen;
  std::unique_ptr<skinner::Properties>& properties = headless.properties;
  playertest::FakeLauncher* launcher = nullptr;
  std::unique_ptr<player::FormMain>& form = headless.form;
};

TEST_F(LanguageSwitch, TheMenuListsEveryLanguageUnderItsOwnName) {
  start();
  std::set<std::u16string> listed;
  for (const skinner::MenuEntry& entry : main_menu().children)
    for (const skinner::MenuEntry& language : entry.children)
      if (language.id.starts_with(u"Language_")) listed.insert(language.text);
  std::set<std::u16string> expected;
  for (const std::string& name : shipped) expected.insert(wide(name));
  EXPECT_EQ(listed, expected);
}

// Idle at the top of the file system: the soft keys, the skin's caption button and the
// folder caption follow each language at once, and the menu built next speaks it.
TEST_F(LanguageSwitch, EveryTextFollowsTheChosenLanguageAtOnce) {
  start();
  while (!form->files().is_root()) form->on_action(u"PickUp");
  for (const std::string& name : shipped) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(choose_language(name));
    EXPECT_EQ(properties->language_path(), os::strip_trailing_separator(program.wide()) + u"/" + wide(name) + u".lng");
    EXPECT_EQ(form->settings().language_path, properties->language_path());
    const auto& bar = form->impl().window().menu_bar().buttons;
    ASSERT_EQ(bar.size(), 2u);
    EXPECT_EQ(bar[0].text, shown(name, u"Play"));
    EXPECT_EQ(bar[1].text, shown(name, u"Menu"));
    EXPECT_EQ(form->folder_caption().text(), text(name, u"My_device"));
    auto* caption = dynamic_cast<skinner::ControlButtonBase*>(form->find_control(u"btnCaption"));
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text(), text(name, u"Caption_Main"));
    expect_only(name);
    // With TUNEWELL_PREVIEW_DIR set, the form is saved there as a PNG to look at.
    if (const char* dir = std::getenv("TUNEWELL_PREVIEW_DIR"); dir && *dir) {
      screen->update();
      EXPECT_TRUE(display->save_png(std::string(dir) + "/main-" + name + ".png"));
    }

    const skinner::MenuEntry menu = main_menu();
    ASSERT_FALSE(menu.children.empty());
    EXPECT_EQ(menu.children.front().text, text(name, u"Menu_RefreshList"));
    EXPECT_EQ(menu.children.back().text, text(name, u"Menu_Exit"));
    for (const skinner::MenuEntry& entry : menu.children)
      for (const skinner::MenuEntry& language : entry.children) {
        if (language.id.starts_with(u"Language_")) {
          EXPECT_EQ(language.checked, language.text == wide(name));
        }
      }

    // "Help" opens the language's own page, its name in its own script too.
    form->on_action(u"Help");
    ASSERT_FALSE(launcher->opened.empty());
    EXPECT_EQ(launcher->opened.back(), program.file("help/" + name + ".html"));
  }
  EXPECT_NE(test::read_file(config.file("Settings.xml")).find("עברית.lng"), std::string::npos)
      << "the choice is saved";
}

// While a folder plays, the status line and the pause key change with the language.
TEST_F(LanguageSwitch, ThePlayingStatusFollowsTheChosenLanguage) {
  music.song("a.wav");
  music.song("b.wav");
  start();
  form->files().open_folder(music.folder());
  form->files().select_path(music.folder() + u"/a.wav");
  form->on_action(u"PlayFolder");
  app.loop().run_for(200);
  ASSERT_TRUE(form->controller().is_playing());
  for (const std::string& name : shipped) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(choose_language(name));
    // Random order and repeat are on at the first start: "Playing random of 2".
    EXPECT_EQ(form->status_line().text(),
              text(name, u"Status_Play") + u" " + text(name, u"Status_Random") + u" " + text(name, u"Status_From") + u" 2");
    EXPECT_EQ(form->impl().window().menu_bar().buttons.at(0).text, shown(name, u"Pause"));
    expect_only(name);
    EXPECT_EQ(main_menu().children.front().text, text(name, u"Menu_Stop"));
  }
}

// The room inside a frame's text borders.
skinner::Point text_room(const skinner::ControlFrame& frame) {
  const skinner::Point min = frame.skin_point(u"BorderMin", {});
  const skinner::Point max = frame.skin_point(u"BorderMax", min);
  return frame.size() - min - max;
}

// The lines code composes show whole on the narrowest screens: the status line at its
// longest and the caption at the top of the file system.
TEST_F(LanguageSwitch, TheLongestStatusLineAndTheDeviceCaptionFitEveryScreen) {
  struct Screen {
    skinner::Point size;
    skinner::DeviceKind device;
  };
  for (const Screen& s : {Screen{{240, 320}, skinner::DeviceKind::pocket_pc}, Screen{{320, 240}, skinner::DeviceKind::pocket_pc},
                          Screen{{176, 220}, skinner::DeviceKind::smartphone}}) {
    start(s.size, s.device);
    for (const std::string& name : shipped) {
      SCOPED_TRACE(name + " on " + std::to_string(s.size.x) + "x" + std::to_string(s.size.y));
      ASSERT_TRUE(choose_language(name));
      for (const std::u16string& line :
           {text(name, u"Status_Play") + u" " + text(name, u"Status_Repeat") + u" 12 " + text(name, u"Status_From") + u" 120",
            text(name, u"Status_Play") + u" " + text(name, u"Status_Random") + u" " + text(name, u"Status_From") + u" 120"}) {
        const skinner::ControlFrame& status = form->status_line();
        EXPECT_LE(status.text_font().measure_text(line).x, text_room(status).x) << narrow(line);
      }
      const skinner::ControlFrame& caption = form->folder_caption();
      EXPECT_LE(caption.text_font().measure_text(text(name, u"My_device")).x, text_room(caption).x);
      if (const char* dir = std::getenv("TUNEWELL_PREVIEW_DIR"); dir && *dir) {
        screen->update();
        EXPECT_TRUE(display->save_png(std::string(dir) + "/main-" + name + "-" + std::to_string(s.size.x) + "x" +
                                      std::to_string(s.size.y) + ".png"));
      }
    }
  }
}

}  // namespace language_switch_test
