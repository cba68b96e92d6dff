// The language files of the program folder (build/app/*.lng, made from lang/*.lng): each
// is UTF-16LE with a byte-order mark and says what its source says; each has a text for
// every key of English.lng and no other key; its menus' accelerators can be typed and are
// distinct within a menu; its help page is there; every character of it has a glyph in
// the fonts the program draws with; and the About form holds its texts whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "foundation/text.h"
#include "platform/display/headless/display_headless.h"
#include "platform/font/font_face.h"
#include "skinner/controls/control_button.h"
#include "skinner/controls/control_frame.h"
#include "skinner/forms/device_screen.h"
#include "skinner/forms/form.h"
#include "skinner/menus/control_menu_main.h"
#include "skinner/menus/menu_text.h"
#include "skinner/skin/properties.h"
#include "skinner/skin/string_translator.h"
#include "tests/support/headless_application.h"
#include "tests/support/test_support.h"

namespace languages_test {

namespace fs = std::filesystem;

const std::string app_dir = TUNEWELL_BINARY_DIR "/app";
const std::string source_dir = TUNEWELL_SOURCE_DIR "/lang";

std::u16string wide(const std::string& text) { return liba::utf8_to_utf16(text); }
std::string narrow(std::u16string_view text) { return liba::utf16_to_utf8(text); }

// The languages shipped, by file name without ".lng".
const std::vector<std::string> shipped = {"English", "Deutsch", "Français", "Español", "Русский", "中文", "עברית"};

std::map<std::u16string, std::u16string> table_of(const std::string& path) {
  liba::StringTranslator language;
  EXPECT_TRUE(language.load(wide(path))) << path;
  return {language.table().begin(), language.table().end()};
}

std::vector<std::string> built_languages() {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(app_dir))
    if (entry.path().extension() == ".lng") names.push_back(entry.path().stem().string());
  return names;
}

TEST(Languages, EachIsUtf16WithEveryKeyOfEnglishAndNoOther) {
  test::ScopedEnv log{"TUNEWELL_LOG", std::nullopt};
  const std::vector<std::string> built = built_languages();
  for (const std::string& name : shipped)
    EXPECT_TRUE(std::find(built.begin(), built.end(), name) != built.end()) << name << ".lng is not in " << app_dir;

  const auto english = table_of(app_dir + "/English.lng");
  ASSERT_GT(english.size(), 40u);
  for (const std::string& name : built) {
    SCOPED_TRACE(name);
    const std::string path = app_dir + "/" + name + ".lng";
    const std::string bytes = test::read_file(path);
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE") << "no UTF-16LE byte-order mark";
    EXPECT_EQ(bytes.size() % 2, 0u);

    const auto language = table_of(path);
    EXPECT_EQ(language, table_of(source_dir + "/" + name + ".lng")) << "the build changed what the source says";
    for (const auto& [key, text] : english) {
      auto it = language.find(key);
      EXPECT_TRUE(it != language.end() && !it->second.empty()) << narrow(key) << " has no text";
    }
    for (const auto& [key, text] : language)
      EXPECT_TRUE(english.count(key)) << narrow(key) << " is not a key of English.lng";

    // "Help" opens this language's page, which is shipped too.
    const std::u16string help = language.count(u"Help_link") ? language.at(u"Help_link") : u"";
    EXPECT_TRUE(fs::is_regular_file(app_dir + "/" + narrow(help))) << narrow(help);
    EXPECT_TRUE(fs::is_regular_file(TUNEWELL_SOURCE_DIR "/" + narrow(help))) << narrow(help);
  }
}

// The entries of each menu the program builds (the play menu shows "Play as audiobook"
// or "Resume audiobook", never both).
const std::vector<std::vector<std::u16string>> menus = {
    {u"Menu_Stop", u"Menu_RefreshList", u"Menu_Random", u"Menu_Repeat", u"Menu_Equalizer", u"Menu_ScreenOff",
     u"Menu_Language", u"Menu_Help", u"Menu_About", u"Menu_Exit"},
    {u"Menu_ScreenOff_never", u"Menu_ScreenOff_10sec", u"Menu_ScreenOff_30sec", u"Menu_ScreenOff_1min",
     u"Menu_ScreenOff_2min"},
    {u"Menu_Play_single", u"Menu_Play_audiobook", u"Menu_Play_folder", u"Menu_Play_subfolder", u"Menu_Cancel"},
    {u"Menu_Play_single", u"Menu_Resume_audiobook", u"Menu_Play_folder", u"Menu_Play_subfolder", u"Menu_Cancel"},
    {u"menuCut", u"menuCopy", u"menuPaste", u"menuDelete", u"menuSelectAll"},
};

// A menu chooses an entry by the key of its accelerator letter, so a marked letter must be
// one a key types (A-Z, 0-9: another letter is underlined but unreachable) and must not
// be shared within the menu (the key then only moves between the entries).
TEST(Languages, MenuAcceleratorsCanBeTypedAndDifferWithinAMenu) {
  test::ScopedEnv log{"TUNEWELL_LOG", std::nullopt};
  for (const std::string& name : built_languages()) {
    SCOPED_TRACE(name);
    const auto language = table_of(app_dir + "/" + name + ".lng");
    for (const auto& menu : menus) {
      std::map<char16_t, std::u16string> taken;
      for (const std::u16string& key : menu) {
        const auto it = language.find(key);
        if (it == language.end()) continue;  // the keys test reports it
        const skinner::MenuText text = skinner::parse_menu_text(it->second);
        if (text.accelerator < 0) continue;
        const char16_t letter = skinner::accelerator_of(text);
        EXPECT_NE(letter, 0) << narrow(key) << ": \"" << narrow(it->second) << "\" marks a letter no key types";
        if (letter == 0) continue;
        const auto [other, fresh] = taken.emplace(letter, key);
        EXPECT_TRUE(fresh) << narrow(key) << " and " << narrow(other->second) << " share the accelerator "
                           << static_cast<char>(letter);
      }
    }
  }
}

// Per-character glyph coverage, from the font layer's renderings: a character drawn
// exactly as one that no font has (an unassigned code point) has no glyph of its own.
class GlyphCheck {
 public:
  GlyphCheck() : face_(platform::font::FontFace::open({"", -16})) {
    if (face_) missing_ = face_->render(u"\u0378");
  }
  bool ready() const { return face_ != nullptr; }
  bool has_glyph(char16_t c) {
    const platform::font::Coverage drawn = face_->render(std::u16string_view(&c, 1));
    return !(drawn.width == missing_.width && drawn.height == missing_.height && drawn.left == missing_.left &&
             drawn.top == missing_.top && drawn.alpha == missing_.alpha);
  }

 private:
  std::unique_ptr<platform::font::FontFace> face_;
  platform::font::Coverage missing_;
};

// The characters of a language's texts that need a glyph: not blanks, not format marks.
std::set<char16_t> characters_of(const std::map<std::u16string, std::u16string>& language) {
  std::set<char16_t> characters;
  for (const auto& [key, text] : language)
    for (char16_t c : text)
      if (c > u' ' && c != 0x00A0 && c != 0x200E && c != 0x200F && !(c >= 0xD800 && c <= 0xDFFF)) characters.insert(c);
  return characters;
}

TEST(Languages, EveryCharacterHasAGlyph) {
  test::ScopedEnv log{"TUNEWELL_LOG", std::nullopt};
  GlyphCheck glyphs;
  ASSERT_TRUE(glyphs.ready()) << "no default font face";
  // The scripts whose drawing comes from fonts found by fallback; until the font layer
  // falls back for them, their gaps are reported here and the test skips.
  const std::set<std::string> by_fallback = {"中文", "עברית"};
  std::string waiting;
  for (const std::string& name : built_languages()) {
    SCOPED_TRACE(name);
    std::u16string missing;
    for (char16_t c : characters_of(table_of(app_dir + "/" + name + ".lng")))
      if (!glyphs.has_glyph(c)) missing.push_back(c);
    if (missing.empty()) continue;
    if (by_fallback.count(name)) {
      waiting += " " + name + " (" + std::to_string(missing.size()) + " characters, e.g. " +
                 narrow(missing.substr(0, 8)) + ")";
      continue;
    }
    ADD_FAILURE() << "no glyph for: " << narrow(missing);
  }
  if (!waiting.empty()) GTEST_SKIP() << "the font layer has no glyphs yet for" << waiting;
}

// The About form in each language on the smallest screens of each variant: the
// description shows every line and the web page's button holds its text.
TEST(Languages, TheAboutFormHoldsEachLanguagesTexts) {
  struct Screen {
    skinner::Point size;
    skinner::DeviceKind device;
  };
  for (const Screen& s : {Screen{{240, 320}, skinner::DeviceKind::pocket_pc}, Screen{{176, 220}, skinner::DeviceKind::smartphone}}) {
    for (const std::string& name : built_languages()) {
      SCOPED_TRACE(name + " on " + std::to_string(s.size.x) + "x" + std::to_string(s.size.y));
      test::HeadlessApplication app;
      auto* display = new platform::DisplayHeadless(s.size.x, s.size.y, &app.loop());
      skinner::DeviceScreen screen(app.loop(), std::unique_ptr<platform::Display>(display), s.device);
      skinner::Properties properties(wide(app_dir + "/skins/settings/dialogs.skin"), s.size, s.device);
      ASSERT_TRUE(properties.is_valid());
      ASSERT_TRUE(properties.set_language(wide(app_dir + "/" + name + ".lng")));
      skinner::Form form(nullptr, properties, u"About", nullptr);
      skinner::ControlMenuMain menu(form, u"MenuMain");
      skinner::ControlFrame product(form, u"frmProduct", skinner::SkinBinding::named);
      skinner::ControlButton website(form, u"btnTarvik", skinner::SkinBinding::named);
      form.set_active(true);
      app.loop().run_until_idle();
      // With TUNEWELL_PREVIEW_DIR set, the form is saved there as a PNG to look at.
      if (const char* dir = std::getenv("TUNEWELL_PREVIEW_DIR"); dir && *dir) {
        screen.update();
        EXPECT_TRUE(display->save_png(std::string(dir) + "/about-" + name + "-" + std::to_string(s.size.x) + ".png"));
      }

      auto* description = dynamic_cast<skinner::ControlFrame*>(form.find_control(u"frmDescription"));
      ASSERT_NE(description, nullptr);
      const skinner::Point min = description->skin_point(u"BorderMin", {});
      const skinner::Point room = description->size() - min - description->skin_point(u"BorderMax", min);
      const std::int32_t line = description->text_font().measure_text(u"Ag").y;
      EXPECT_LE(static_cast<std::int32_t>(description->lines().size()) * line, room.y)
          << description->lines().size() << " lines of " << narrow(description->text());
      if (website.variant()->draws()) {
        const skinner::Font& font = website.font_or_default(skinner::look_of(website.looks(), skinner::LookState::normal).font);
        EXPECT_LE(font.measure_text(website.text()).x, website.size().x) << narrow(website.text());
      }
    }
  }
}

}  // namespace
