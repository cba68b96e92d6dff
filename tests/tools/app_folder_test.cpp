// The program folder the build lays out (build/app): every shipped skin (and the light
// example beside the build) loads on the screens it is made for, finds a form on every
// screen it accepts, and holds every control, panel and kind the program builds or looks
// up by name; the main form and the About form, built with the controls the program adds
// by code, fit their screens with tap targets of a finger's size and texts, in every
// language file, that fit and can be read; English.lng
// holds exactly the keys of lang/keys.txt; Equalizer.xml and the help page are there.
//
// With TUNEWELL_PREVIEW_DIR set, the screens built here are also written there as PNGs,
// for looking at a skin as the program shows it (tunewell-skin render shows only the
// controls a skin creates by itself).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "foundation/text.h"
#include "foundation/xml.h"
#include "platform/display/headless/display_headless.h"
#include "skinner/controls/control_button.h"
#include "skinner/controls/control_check_box.h"
#include "skinner/controls/control_frame.h"
#include "skinner/controls/control_grid.h"
#include "skinner/controls/control_panel.h"
#include "skinner/controls/control_progress.h"
#include "skinner/controls/grid_selection_strategy_single_row.h"
#include "skinner/forms/device_screen.h"
#include "skinner/forms/form.h"
#include "skinner/graphics/canvas_impl.h"
#include "skinner/menus/control_menu_main.h"
#include "skinner/menus/menu_main_button.h"
#include "skinner/skin/properties.h"
#include "skinner/skin/properties_impl.h"
#include "skinner/skin/skin_blob_reader.h"
#include "skinner/skin/string_translator.h"
#include "tests/support/headless_application.h"
#include "tests/support/test_support.h"
#include "tools/skin/skin_file_check.h"

namespace app_folder_test {

using skinner::Container;
using skinner::Control;
using skinner::ControlFrame;
using skinner::DeviceKind;
using skinner::Point;
using skinner::SkinBinding;

const std::string app_dir = TUNEWELL_BINARY_DIR "/app";
const std::string default_skin = app_dir + "/skins/default/default.skin";
const std::string dialogs_skin = app_dir + "/skins/settings/dialogs.skin";
const std::string english = app_dir + "/English.lng";
// The example of a skin of one's own: built to be checked, not put in the program folder.
const std::string light_skin = TUNEWELL_BINARY_DIR "/skins/examples/light/light.skin";

std::u16string wide(const std::string& text) { return liba::utf8_to_utf16(text); }
std::string narrow(std::u16string_view text) { return liba::utf16_to_utf8(text); }

// The screens the shipped skins are made for, and the design size of the variant each
// one gets: portrait, landscape and square forms on a Pocket PC, a Smartphone form for
// 240 x 320, and the compact one everywhere else. The rows are how many whole rows of the
// file list show while idle and while a file plays.
struct ScreenCase {
  const char* name;
  Point size;
  DeviceKind device;
  Point main_design;   // FormMain's variant
  Point about_design;  // About's variant
  int idle_rows;
  int playing_rows;
};
const ScreenCase screens[] = {
    {"240x320-pocketpc", {240, 320}, DeviceKind::pocket_pc, {240, 268}, {240, 268}, 6, 2},
    {"480x640-pocketpc", {480, 640}, DeviceKind::pocket_pc, {240, 268}, {240, 268}, 6, 2},
    {"320x240-pocketpc", {320, 240}, DeviceKind::pocket_pc, {320, 188}, {320, 188}, 4, 4},
    {"640x480-pocketpc", {640, 480}, DeviceKind::pocket_pc, {320, 188}, {320, 188}, 4, 4},
    {"240x240-pocketpc", {240, 240}, DeviceKind::pocket_pc, {240, 188}, {240, 188}, 4, 1},
    {"480x480-pocketpc", {480, 480}, DeviceKind::pocket_pc, {240, 188}, {240, 188}, 4, 1},
    {"720x720-pocketpc", {720, 720}, DeviceKind::pocket_pc, {240, 188}, {240, 188}, 4, 1},
    {"176x220-smartphone", {176, 220}, DeviceKind::smartphone, {176, 168}, {176, 168}, 7, 2},
    {"240x320-smartphone", {240, 320}, DeviceKind::smartphone, {240, 266}, {240, 266}, 9, 4},
    {"720x1440-pocketpc", {720, 1440}, DeviceKind::pocket_pc, {240, 268}, {240, 268}, 10, 2},
};

std::string trace(const ScreenCase& screen) { return screen.name; }

// What the program builds by name in a form or in a panel's template. A skin must hold
// each of them, and must not create any of them by itself ("auto"): two controls of one
// name in a container end the program.
const std::map<std::u16string, std::vector<std::u16string>> program_controls = {
    {u"FormMain", {u"MenuMain", u"frmFolder", u"frmStatus", u"lstFiles_playsize", u"lstFiles_bigsize", u"lstFiles",
                   u"panelPlay"}},
    {u"panelPlay", {u"panelDisplay", u"panelLevels", u"panelPosition"}},
    {u"panelDisplay", {u"frmTitle", u"frmInfo", u"btnClock"}},
    {u"panelLevels", {u"pbLeft", u"pbRight", u"pbVolume", u"chkVolume", u"chkVAS"}},
    {u"panelPosition", {u"btnLeft", u"btnRight", u"pbPosition"}},
    {u"About", {u"MenuMain", u"frmProduct", u"btnTarvik"}},
};

// Checks that the form or template `section` holds the controls the program builds there
// (and follows panels into their templates and the file list into its scroll bars).
void expect_program_controls(skinner::PropertiesImpl& skin, const std::u16string& section,
                             const std::u16string& owner) {
  SCOPED_TRACE(narrow(owner) + " in " + narrow(section));
  ASSERT_NE(skin.choose_form(section), 0u) << "no form " << narrow(section) << " suits the screen";
  std::set<std::u16string> automatic;
  for (std::uint32_t i = 0; i < skin.auto_control_count(section); ++i)
    automatic.insert(skin.auto_control(section, i).first);
  for (const std::u16string& name : program_controls.at(owner)) {
    const std::uint32_t node = skin.find_control(section, name);
    EXPECT_NE(node, 0u) << narrow(name) << " is missing";
    EXPECT_EQ(automatic.count(name), 0u) << narrow(name) << " is made by the program, not by the skin";
    if (node == 0) continue;
    if (program_controls.count(name)) {
      const std::u16string inner = skin.find_string(node, u"FormTemplate").value_or(u"");
      EXPECT_FALSE(inner.empty()) << narrow(name) << " has no FormTemplate";
      if (!inner.empty()) expect_program_controls(skin, inner, name);
    }
    if (name == u"lstFiles") {
      for (const char16_t* icon : {u"IconUp", u"IconFolder", u"IconAudioFile"})
        EXPECT_TRUE(skin.find_picture(node, icon).has_value()) << narrow(icon);
      for (const char16_t* bar : {u"KindScroll", u"KindHScroll"}) {
        const std::uint32_t kind = skin.find_kind(skin.find_string(node, bar).value_or(u""));
        EXPECT_NE(kind, 0u) << narrow(bar);
        if (kind == 0) continue;
        for (const char16_t* part : {u"KindMin", u"KindMax", u"KindSpace", u"KindTrack"})
          EXPECT_NE(skin.find_kind(skin.find_string(kind, part).value_or(u"")), 0u) << narrow(bar) << " " << narrow(part);
      }
    }
  }
}

TEST(AppFolder, EverySkinSuitsEveryScreenAndHoldsWhatTheProgramBuilds) {
  test::ScopedEnv log{"TUNEWELL_LOG", std::nullopt};
  for (const ScreenCase& screen : screens) {
    SCOPED_TRACE(trace(screen));
    for (const auto& [path, kind] : {std::pair{default_skin, u"FormMain"}, std::pair{light_skin, u"FormMain"},
                                     std::pair{dialogs_skin, u"About"}}) {
      SCOPED_TRACE(path);
      skinner::PropertiesImpl skin(wide(path), screen.size, screen.device);
      ASSERT_TRUE(skin.is_valid()) << "the skin does not load (built? cmake --build . --target tunewell_app_data)";
      EXPECT_TRUE(skin.check_version(u"Tunewell_1.00", screen.size));
      const std::uint32_t form = skin.choose_form(kind);
      ASSERT_NE(form, 0u) << "no variant of " << narrow(kind) << " suits the screen";
      const Point design = std::u16string_view(kind) == u"FormMain" ? screen.main_design : screen.about_design;
      EXPECT_EQ(skin.find_point(form, u"Size"), design * skin.scale());
      expect_program_controls(skin, kind, kind);
      EXPECT_NE(skin.find_kind(u"Menu"), 0u) << "the menus' look";
    }
    // The About form's OK soft key is the skin's own button.
    skinner::PropertiesImpl dialogs(wide(dialogs_skin), screen.size, screen.device);
    const std::uint32_t ok = dialogs.find_control(u"About", u"btnOk");
    ASSERT_NE(ok, 0u);
    EXPECT_EQ(dialogs.find_string(ok, u"Action"), u"BUTTON_OK");
  }
}

// A skin accepts every multiple (1 to 4) of the sizes it declares, on each device it
// names; each of those screens must find a variant of the skin's form, or the program
// would end at start-up.
TEST(AppFolder, EveryScreenASkinAcceptsFindsItsForm) {
  test::ScopedEnv log{"TUNEWELL_LOG", std::nullopt};
  for (const auto& [path, kind] : {std::pair{default_skin, u"FormMain"}, std::pair{light_skin, u"FormMain"},
                                   std::pair{dialogs_skin, u"About"}}) {
    SCOPED_TRACE(path);
    skintool::CheckedBlob checked;
    std::ostringstream err;
    ASSERT_TRUE(checked.read(path, err)) << err.str();
    const skinner::SkinModel model = skinner::read_skin_model(checked.blob());
    ASSERT_FALSE(model.sizes.empty());
    int screens_checked = 0;
    for (const skinner::SkinSizeEntry& size : model.sizes) {
      for (int factor = 1; factor <= 4; ++factor) {
        for (const DeviceKind device : {DeviceKind::pocket_pc, DeviceKind::smartphone}) {
          const Point screen{size.width * factor, size.height * factor};
          SCOPED_TRACE(std::to_string(screen.x) + "x" + std::to_string(screen.y) +
                       (device == DeviceKind::pocket_pc ? " pocketpc" : " smartphone"));
          skinner::PropertiesImpl skin(wide(path), screen, device);
          ASSERT_TRUE(skin.check_version(u"Tunewell_1.00", screen));
          EXPECT_NE(skin.choose_form(kind), 0u) << "no variant fits the work area " << skin.work_area_size().x << "x"
                                                << skin.work_area_size().y;
          ++screens_checked;
        }
      }
    }
    EXPECT_EQ(screens_checked, static_cast<int>(model.sizes.size()) * 8);
  }
}

// The keys of lang/keys.txt: the first word of each line that is not blank or a comment.
std::vector<std::u16string> listed_keys() {
  std::istringstream lines(test::read_file(TUNEWELL_SOURCE_DIR "/lang/keys.txt"));
  std::vector<std::u16string> keys;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string key;
    if (words >> key && key[0] != '#') keys.push_back(wide(key));
  }
  return keys;
}

// Every text of a compiled skin that the program shows: "Text" and "CheckedText" of its
// forms, controls and kinds.
std::vector<std::u16string> skin_texts(const std::string& path) {
  skintool::CheckedBlob checked;
  std::ostringstream err;
  EXPECT_TRUE(checked.read(path, err)) << err.str();
  const skinner::SkinModel model = skinner::read_skin_model(checked.blob());
  std::vector<std::u16string> texts;
  auto collect = [&](const skinner::SkinPropertySet& set) {
    for (const char16_t* key : {u"Text", u"CheckedText"})
      if (auto it = set.strings.find(key); it != set.strings.end()) texts.push_back(it->second.value);
  };
  for (const auto& [name, kind] : model.kinds) collect(kind.properties);
  for (const auto& [name, form] : model.forms) {
    collect(form.properties);
    for (const auto& [control, node] : form.controls) collect(node.properties);
  }
  return texts;
}

TEST(AppFolder, EnglishHoldsExactlyTheKeysTheProgramAndItsSkinsLookUp) {
  test::ScopedEnv log{"TUNEWELL_LOG", std::nullopt};
  const std::vector<std::u16string> keys = listed_keys();
  const std::set<std::u16string> key_set(keys.begin(), keys.end());
  ASSERT_GT(keys.size(), 40u);
  EXPECT_EQ(key_set.size(), keys.size()) << "a key is listed twice";

  liba::StringTranslator language;
  ASSERT_TRUE(language.load(wide(english)));
  for (const std::u16string& key : keys) {
    auto it = language.table().find(key);
    EXPECT_TRUE(it != language.table().end() && !it->second.empty()) << narrow(key) << " has no English text";
  }
  for (const auto& [key, text] : language.table())
    EXPECT_TRUE(key_set.count(key)) << narrow(key) << " is in English.lng but nothing looks it up";

  // The skins' texts are keys, so that a language file can replace every one of them.
  for (const std::string& skin : {default_skin, light_skin, dialogs_skin}) {
    for (const std::u16string& text : skin_texts(skin)) {
      if (text.find_first_not_of(u"0123456789:") == std::u16string::npos) continue;  // the clock's "0:00:00"
      EXPECT_TRUE(key_set.count(text)) << skin << ": the text " << narrow(text) << " is not a listed key";
    }
  }

  // "Help" opens the program folder's path named by Help_link.
  const std::string help = narrow(language.translate(u"Help_link", u""));
  EXPECT_TRUE(std::filesystem::is_regular_file(app_dir + "/" + help)) << help;
  EXPECT_EQ(language.translate(u"Tarvik_URL", u"").rfind(u"https://", 0), 0u);
}

TEST(AppFolder, EqualizerFileHoldsTheBassBoost) {
  test::ScopedEnv log{"TUNEWELL_LOG", std::nullopt};
  const os::XmlNode equalizer = os::child(os::load_document(wide(app_dir + "/Equalizer.xml")), u"Equalizer");
  ASSERT_FALSE(equalizer.empty());
  // The values tunewell-play --eq uses; each must be present, not a default.
  for (const auto& [name, expected] : {std::pair{u"Frequency", 80.0}, std::pair{u"Width", 2.0}, std::pair{u"Amplitude", 8.0}}) {
    double value = 0;
    EXPECT_TRUE(os::get_real_attr(equalizer, name, value)) << narrow(name);
    EXPECT_EQ(value, expected) << narrow(name);
  }
}

// ----------------------------------------------------------------------------------------
// The forms as the program builds them.

// The file list as the program draws it: an icon column, an indent and the name, over
// the row's state look; a few rows of each kind.
class SampleFiles final : public skinner::ControlGrid, public skinner::GridSelectionStrategySingleRow {
 public:
  struct Row {
    int kind;  // 1 up, 2 folder, 4 file
    std::u16string name;
  };

  explicit SampleFiles(Container& form) : ControlGrid(form, u"lstFiles", SkinBinding::named) {
    icon_width_ = skin_scaled_int(u"IconWidth", 1);
    indent_width_ = skin_scaled_int(u"IndentWidth", 0);
    icons_ = {{1, skin_picture(u"IconUp", {})}, {2, skin_picture(u"IconFolder", {})},
              {4, skin_picture(u"IconAudioFile", {})}};
  }

  void set_rows(std::vector<Row> rows) {
    rows_ = std::move(rows);
    set_rect(position(), size());
  }
  std::int32_t row_count() const override { return static_cast<std::int32_t>(rows_.size()); }
  std::int32_t column_count() const override { return 3; }
  std::int32_t column_width(std::int32_t column) const override {
    return column == 0 ? icon_width_ : column == 1 ? indent_width_ : -1;
  }
  void paint_cell(std::int32_t column, std::int32_t row, skinner::CanvasImpl& canvas, Point position, Point size,
                  bool selected, bool highlighted) override {
    const skinner::Look& look = cell_look(selected, highlighted);
    canvas.draw_picture(look.picture, position, size);
    const Row& r = rows_.at(static_cast<std::size_t>(row));
    if (column == 0) {
      const skinner::Picture& icon = icons_.at(r.kind);
      canvas.draw_picture(icon, position + Point{(size.x - icon.size().x) / 2, (size.y - icon.size().y) / 2},
                          icon.size());
    } else if (column == 2) {
      canvas.draw_text_ellipsis(font_or_default(look.font), r.name, look.colour, position, size, 0, 1);
    }
  }

  const skinner::Picture& icon(int kind) const { return icons_.at(kind); }
  std::int32_t icon_width() const { return icon_width_; }

 private:
  std::vector<Row> rows_;
  std::int32_t icon_width_ = 1;
  std::int32_t indent_width_ = 0;
  std::map<int, skinner::Picture> icons_;
};

// The main menu as the program fills it while a file plays, in the skin's language.
class MainMenu final : public skinner::MenuMainSubMenu {
 public:
  MainMenu(Container& form, skinner::Properties& properties)
      : MenuMainSubMenu(form, u"Menu", u":)", 0, u"#smartphone_menu#"), properties_(properties) {}

  bool on_menu_popup(skinner::MenuEntry& entry) override {
    if (entry.id != id()) return false;
    entry.children.clear();
    auto add = [&](std::u16string_view key, bool checked = false, bool separator = false) -> skinner::MenuEntry& {
      skinner::MenuEntry item;
      item.id = key;
      item.text = properties_.translate(key, key);
      item.owner = this;
      item.checked = checked;
      item.separator_after = separator;
      entry.children.push_back(std::move(item));
      return entry.children.back();
    };
    add(u"Menu_Stop", false, true);
    add(u"Menu_Random", true);
    add(u"Menu_Repeat", true);
    add(u"Menu_Equalizer", false, true);
    skinner::MenuEntry& screen_off = add(u"Menu_ScreenOff");
    for (const char16_t* key : {u"Menu_ScreenOff_never", u"Menu_ScreenOff_10sec", u"Menu_ScreenOff_30sec",
                                u"Menu_ScreenOff_1min", u"Menu_ScreenOff_2min"}) {
      skinner::MenuEntry time;
      time.id = key;
      time.text = properties_.translate(key, key);
      time.owner = this;
      time.checked = time.id == u"Menu_ScreenOff_30sec";
      screen_off.children.push_back(std::move(time));
    }
    add(u"Menu_Language").separator_after = true;
    add(u"Menu_Help");
    add(u"Menu_About");
    add(u"Menu_Exit");
    return true;
  }
  bool on_action(std::u16string_view) override { return true; }

 private:
  skinner::Properties& properties_;
};

// Runs a step once on the event loop, from inside whatever loop runs then (an open
// menu's).
class Step final : platform::MessageHandler {
 public:
  Step(platform::EventLoop& loop, std::function<void()> step) : loop_(loop), step_(std::move(step)) {
    target_ = loop_.add_target(this);
    loop_.set_timer(target_, 1, 1);
  }
  ~Step() override { loop_.remove_target(target_); }

 private:
  void handle_message(const platform::Message&) override {
    loop_.kill_timer(target_, 1);
    if (step_) std::exchange(step_, nullptr)();
  }
  platform::EventLoop& loop_;
  platform::TargetId target_ = 0;
  std::function<void()> step_;
};

// A headless device screen of one of the screen cases with a skin loaded in a language
// (English unless told).
class Screen {
 public:
  Screen(const ScreenCase& c, const std::string& skin, const std::string& language = english)
      : display_(new platform::DisplayHeadless(c.size.x, c.size.y, &app_.loop())),
        screen_(app_.loop(), std::unique_ptr<platform::Display>(display_), c.device),
        properties_(wide(skin), c.size, c.device) {
    EXPECT_TRUE(properties_.set_language(wide(language)));
  }

  // Paints what changed and, with TUNEWELL_PREVIEW_DIR set, saves the screen there.
  void show(const std::string& name) {
    app_.loop().run_until_idle();
    screen_.update();
    if (const char* dir = std::getenv("TUNEWELL_PREVIEW_DIR"); dir && *dir && !name.empty()) {
      EXPECT_TRUE(display_->save_png(std::string(dir) + "/" + name + ".png"));
    }
  }
  // Taps a soft key and shows the menu it opens; false when none opened.
  bool show_menu(int soft_key, const std::string& name) {
    const skinner::PixelRect key = screen_.bar_button(soft_key);
    if (key.empty()) return false;
    bool opened = false;
    Step look(app_.loop(), [&] {
      opened = screen_.overlay() != nullptr;
      show(name);
      display_->key_down(platform::key::escape);
    });
    display_->tap((key.left + key.right) / 2, (key.top + key.bottom) / 2);
    app_.loop().run_until_idle();
    return opened;
  }
  std::uint32_t pixel(Point at) const { return screen_.pixels().pixel(at.x, at.y); }
  skinner::Properties& properties() { return properties_; }

 private:
  test::HeadlessApplication app_;
  platform::DisplayHeadless* display_;  // owned by screen_
  skinner::DeviceScreen screen_;
  skinner::Properties properties_;
};

// WCAG 2 contrast of two 0xRRGGBB colours: 1 (none) to 21 (black on white).
double contrast(std::uint32_t a, std::uint32_t b) {
  auto luminance = [](std::uint32_t argb) {
    double sum = 0;
    const double weights[] = {0.2126, 0.7152, 0.0722};
    for (int i = 0; i < 3; ++i) {
      const double c = ((argb >> (16 - 8 * i)) & 0xFF) / 255.0;
      sum += weights[i] * (c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
    }
    return sum;
  };
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Checks for the controls of one container as they are laid out now: each shown one lies
// inside the area and overlaps none of the others.
void expect_laid_out(const std::vector<Control*>& controls, Point origin, Point size, const std::string& where) {
  auto name = [](const Control* c) { return narrow(c->id().empty() ? c->template_name() : c->id()); };
  std::vector<Control*> shown;
  for (Control* c : controls)
    if (c->is_shown()) shown.push_back(c);
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const Point p = shown[i]->position(), s = shown[i]->size();
    EXPECT_TRUE(s.x > 0 && s.y > 0) << where << ": " << name(shown[i]) << " has no size";
    EXPECT_TRUE(p.x >= origin.x && p.y >= origin.y && p.x + s.x <= origin.x + size.x && p.y + s.y <= origin.y + size.y)
        << where << ": " << name(shown[i]) << " at " << p.x << "," << p.y << " size " << s.x << "x" << s.y
        << " leaves its area " << origin.x << "," << origin.y << " size " << size.x << "x" << size.y;
    for (std::size_t j = i + 1; j < shown.size(); ++j) {
      const Point q = shown[j]->position(), t = shown[j]->size();
      const bool apart = p.x + s.x <= q.x || q.x + t.x <= p.x || p.y + s.y <= q.y || q.y + t.y <= p.y;
      EXPECT_TRUE(apart) << where << ": " << name(shown[i]) << " overlaps " << name(shown[j]);
    }
  }
}

// The area inside a control's text borders.
Point text_room(const Control& c) {
  const Point min = c.skin_point(u"BorderMin", {});
  const Point max = c.skin_point(u"BorderMax", min);
  return c.size() - min - max;
}

// A text that must show whole: no ellipsis, nothing clipped.
void expect_fits(const Control& c, const skinner::Font& font, std::u16string_view text) {
  const Point extent = font.measure_text(text);
  const Point room = text_room(c);
  EXPECT_GT(extent.y, 0) << narrow(c.id()) << ": the font does not load";
  EXPECT_LE(extent.x, room.x) << narrow(c.id()) << ": \"" << narrow(text) << "\" is wider than the control";
  EXPECT_LE(extent.y, room.y) << narrow(c.id()) << ": \"" << narrow(text) << "\" is higher than the control";
}

// The main form with every control the program adds, in the idle and the playing state.
class MainForm {
 public:
  explicit MainForm(Screen& screen) : form_(nullptr, screen.properties(), u"FormMain", nullptr) {
    menu_ = std::make_unique<skinner::ControlMenuMain>(form_, u"MenuMain");
    menu_key_ = std::make_unique<MainMenu>(form_, screen.properties());
    play_key_ = std::make_unique<skinner::MenuMainButton>(form_, u"Play", u":)", 0, u"#smartphone_ok#");
    pause_key_ = std::make_unique<skinner::MenuMainButton>(form_, u"Pause", u":)", 0, u"#smartphone_ok#");
    folder = frame(form_, u"frmFolder");
    status = frame(form_, u"frmStatus");
    play_size = frame(form_, u"lstFiles_playsize");
    big_size = frame(form_, u"lstFiles_bigsize");
    files = std::make_unique<SampleFiles>(form_);
    play = panel(form_, u"panelPlay");
    display = panel(play->inner(), u"panelDisplay");
    title = frame(display->inner(), u"frmTitle");
    info = frame(display->inner(), u"frmInfo");
    clock = std::make_unique<skinner::ControlButton>(display->inner(), u"btnClock", SkinBinding::named);
    levels = panel(play->inner(), u"panelLevels");
    left = bar(levels->inner(), u"pbLeft");
    right = bar(levels->inner(), u"pbRight");
    volume = bar(levels->inner(), u"pbVolume");
    volume_box = std::make_unique<skinner::ControlCheckBox>(levels->inner(), u"chkVolume", SkinBinding::named);
    vas_box = std::make_unique<skinner::ControlCheckBox>(levels->inner(), u"chkVAS", SkinBinding::named);
    position = panel(play->inner(), u"panelPosition");
    back = std::make_unique<skinner::ControlButton>(position->inner(), u"btnLeft", SkinBinding::named);
    forward = std::make_unique<skinner::ControlButton>(position->inner(), u"btnRight", SkinBinding::named);
    seek = bar(position->inner(), u"pbPosition");

    vas_box->set_visible(false);
    files->set_rows({{1, u"..."},
                     {2, u"Albums"},
                     {2, u"Audiobooks"},
                     {2, u"Podcasts"},
                     {4, u"01 Morning.wav"},
                     {4, u"02 Steps in the rain.mp3"},
                     {4, u"03 Drops.ogg"},
                     {4, u"04 Echoes.mpc"},
                     {4, u"05 A title far too long for any list on a small screen.mp3"},
                     {4, u"06 Night train.mp3"},
                     {4, u"07 Phone line.wav"},
                     {4, u"08 Tin radio.wav"}});
    files->select_row(5);
    folder->set_text(u"/home/user/Music");
    form_.set_active(true);
  }

  void idle() {
    play->set_visible(false);
    files->set_enabled(true);
    files->set_rect(big_size->position(), big_size->size());
    status->set_text(u"2,7M");
    play_key_->set_visible(true);
    pause_key_->set_visible(false);
    files->take_focus();
  }

  void playing() {
    files->set_enabled(false);
    files->set_rect(play_size->position(), play_size->size());
    play->set_visible(true);
    title->set_text(u"Steps in the rain");
    info->set_text(u"44kHz 16bit 128kbps");
    clock->set_text(u"-1:02:09");
    status->set_text(u"Playing repeat 12 of 120");
    volume->set_value(0.8);
    volume_box->set_checked(true, false);
    left->set_value(0.62);
    right->set_value(0.48);
    seek->set_value(0.35);
    play_key_->set_visible(false);
    pause_key_->set_visible(true);
    levels->take_focus();
  }

  skinner::Form& form() { return form_; }

  skinner::Form form_;
  std::unique_ptr<skinner::ControlMenuMain> menu_;
  std::unique_ptr<MainMenu> menu_key_;
  std::unique_ptr<skinner::MenuMainButton> play_key_, pause_key_;
  std::unique_ptr<ControlFrame> folder, status, play_size, big_size;
  std::unique_ptr<SampleFiles> files;
  std::unique_ptr<skinner::ControlPanel> play, display, levels, position;
  std::unique_ptr<ControlFrame> title, info;
  std::unique_ptr<skinner::ControlButton> clock, back, forward;
  std::unique_ptr<skinner::ControlProgress> left, right, volume, seek;
  std::unique_ptr<skinner::ControlCheckBox> volume_box, vas_box;

 private:
  static std::unique_ptr<ControlFrame> frame(Container& in, std::u16string_view name) {
    return std::make_unique<ControlFrame>(in, name, SkinBinding::named);
  }
  static std::unique_ptr<skinner::ControlPanel> panel(Container& in, std::u16string_view name) {
    return std::make_unique<skinner::ControlPanel>(in, name, SkinBinding::named);
  }
  static std::unique_ptr<skinner::ControlProgress> bar(Container& in, std::u16string_view name) {
    return std::make_unique<skinner::ControlProgress>(in, name, SkinBinding::named);
  }
};

const skinner::Font& button_font(const skinner::ControlButton& button) {
  return button.font_or_default(skinner::look_of(button.looks(), skinner::LookState::normal).font);
}

// The contrast of a text colour with what lies under the control's top corners.
void expect_readable(Screen& screen, Point window, const Control& c, skinner::Color colour) {
  for (const Point corner : {Point{1, 1}, Point{c.size().x - 2, 1}}) {
    const std::uint32_t under = screen.pixel(window + c.position() + corner) & 0xFFFFFF;
    EXPECT_GE(contrast(colour.argb() & 0xFFFFFF, under), 4.5)
        << narrow(c.id()) << ": text colour " << std::hex << (colour.argb() & 0xFFFFFF) << " over " << under;
  }
}

TEST(AppFolder, MainFormFitsEveryScreenWithTextsThatFitAndRead) {
  std::vector<std::pair<ScreenCase, std::string>> cases;
  for (const ScreenCase& c : screens)
    for (const std::string& skin : {default_skin, light_skin}) cases.emplace_back(c, skin);
  for (const auto& [c, skin] : cases) {
    SCOPED_TRACE(trace(c) + " " + skin);
    Screen screen(c, skin);
    MainForm main(screen);
    const int scale = screen.properties().scale();
    const Point window = main.form().impl().window().position();
    const Point area = main.form().current_size();
    EXPECT_EQ(area, screen.properties().impl().work_area_size());

    std::vector<Control*> form_controls = {main.folder.get(), main.status.get(), main.files.get(), main.play.get()};
    auto panel_controls = [](skinner::ControlPanel& panel) {
      std::vector<Control*> inner;
      for (Control* c : panel.inner().controls()) inner.push_back(c);
      return inner;
    };

    for (const bool playing : {false, true}) {
      SCOPED_TRACE(playing ? "playing" : "idle");
      playing ? main.playing() : main.idle();
      const std::string look = skin == default_skin ? "" : "light-";
      screen.show("main-" + look + c.name + (playing ? "-playing" : "-idle"));

      expect_laid_out(form_controls, {0, 0}, area, "FormMain");
      for (skinner::ControlPanel* panel : {main.play.get(), main.display.get(), main.levels.get(), main.position.get()})
        if (playing) expect_laid_out(panel_controls(*panel), panel->position(), panel->size(), narrow(panel->id()));

      // Rows hold their text and icons; a few of them stay in view while a file plays.
      const std::int32_t row = main.files->item_height();
      EXPECT_LE(main.files->item_normal_look().font.measure_text(u"Ag").y, row);
      EXPECT_LE(main.files->item_selection_look().font.measure_text(u"Ag").y, row);
      for (int kind : {1, 2, 4}) {
        EXPECT_LE(main.files->icon(kind).size().y, row);
        EXPECT_LE(main.files->icon(kind).size().x, main.files->icon_width());
      }
      EXPECT_GE(main.files->vertical_bar().page(), playing ? c.playing_rows : c.idle_rows);

      expect_fits(*main.folder, main.folder->text_font(), u"This device");
      expect_fits(*main.status, main.status->text_font(), u"Playing repeat 12 of 120");
      expect_readable(screen, window, *main.folder, main.folder->colour());
      expect_readable(screen, window, *main.status, main.status->colour());
      Point cell, cell_size;
      main.files->cell_rect(2, main.files->selected_row(), cell, cell_size);
      EXPECT_GE(contrast(main.files->item_selection_look().colour.argb() & 0xFFFFFF,
                         screen.pixel(window + cell + cell_size - Point{2, 2}) & 0xFFFFFF), 4.5);
      main.files->cell_rect(2, 1, cell, cell_size);
      EXPECT_GE(contrast(main.files->item_normal_look().colour.argb() & 0xFFFFFF,
                         screen.pixel(window + cell + cell_size - Point{2, 2}) & 0xFFFFFF), 4.5);
      if (!playing) continue;
      EXPECT_TRUE(screen.show_menu(1, "menu-" + look + c.name)) << "the right soft key opens no menu";

      // What the play panel shows at its longest must show whole.
      expect_fits(*main.info, main.info->text_font(), u"44kHz 16bit 320kbps");
      expect_fits(*main.clock, button_font(*main.clock), u"-9:59:59");
      EXPECT_LE(main.title->text_font().measure_text(u"Ag").y, text_room(*main.title).y);
      expect_readable(screen, window, *main.title, main.title->colour());
      expect_readable(screen, window, *main.info, main.info->colour());
      expect_readable(screen, window, *main.clock,
                      skinner::look_of(main.clock->looks(), skinner::LookState::normal).colour);

      // The stylus needs room: 36 design pixels for what it taps and drags, 72 pixels (9 mm
      // at 200 dpi) on a 480 x 640 screen.
      if (c.device == DeviceKind::pocket_pc) {
        for (const Control* tapped : std::initializer_list<const Control*>{main.clock.get(), main.back.get(),
                                                                           main.forward.get(), main.seek.get(),
                                                                           main.volume.get(), main.volume_box.get()})
          EXPECT_TRUE(tapped->size().x >= 36 * scale && tapped->size().y >= 36 * scale) << narrow(tapped->id());
        EXPECT_GE(row, 36 * scale);
      }
    }
  }
}

TEST(AppFolder, AboutFormFitsEveryScreenWithTextsThatFitAndRead) {
  for (const ScreenCase& c : screens) {
    SCOPED_TRACE(trace(c));
    Screen screen(c, dialogs_skin);
    skinner::Form form(nullptr, screen.properties(), u"About", nullptr);
    skinner::ControlMenuMain menu(form, u"MenuMain");
    ControlFrame product(form, u"frmProduct", SkinBinding::named);
    skinner::ControlButton website(form, u"btnTarvik", SkinBinding::named);
    product.set_text(u"Tunewell 1.0");
    form.set_active(true);
    screen.show(std::string("about-") + c.name);

    auto* logo = form.find_control(u"picLogo");
    auto* description = dynamic_cast<ControlFrame*>(form.find_control(u"frmDescription"));
    ASSERT_TRUE(logo && description);
    std::vector<Control*> drawn = {logo, &product, description};
    // On a Smartphone the button is an entry of a soft key's menu, not drawn.
    if (website.variant()->draws()) drawn.push_back(&website);
    expect_laid_out(drawn, {0, 0}, form.current_size(), "About");

    const Point window = form.impl().window().position();
    expect_fits(product, product.text_font(), u"Tunewell 10.10");
    expect_readable(screen, window, product, product.colour());
    // The description shows every line: no ellipsis.
    const std::int32_t line = description->text_font().measure_text(u"Ag").y;
    EXPECT_LE(static_cast<std::int32_t>(description->lines().size()) * line, text_room(*description).y)
        << description->lines().size() << " lines";
    expect_readable(screen, window, *description, description->colour());
    if (website.variant()->draws()) {
      expect_fits(website, button_font(website), website.text());
      if (c.device == DeviceKind::pocket_pc) {
        EXPECT_GE(website.size().y, 36 * screen.properties().scale());
      }
      // Above the text, inside the button's frame.
      const Point above_text = window + website.position() + Point{website.size().x / 2, 3 * screen.properties().scale()};
      EXPECT_GE(contrast(skinner::look_of(website.looks(), skinner::LookState::normal).colour.argb() & 0xFFFFFF,
                         screen.pixel(above_text) & 0xFFFFFF),
                4.5);
    }
  }
}

// The language files beside the program: every one of them, in every form and on every
// screen, fits the texts the forms show from it (the folder caption at the root, the
// status line while a file plays, the About form's description and web button).
TEST(AppFolder, EveryLanguageFitsTheFormsOnEveryScreen) {
  std::vector<std::string> languages;
  for (const auto& entry : std::filesystem::directory_iterator(app_dir))
    if (entry.path().extension() == ".lng") languages.push_back(entry.path().string());
  ASSERT_FALSE(languages.empty());
  for (const std::string& language : languages) {
    for (const ScreenCase& c : screens) {
      SCOPED_TRACE(language + " " + trace(c));
      {
        Screen screen(c, default_skin, language);
        MainForm main(screen);
        auto text = [&](std::u16string_view key) { return screen.properties().translate(key, key); };
        expect_fits(*main.folder, main.folder->text_font(), text(u"My_device"));
        main.playing();
        const std::u16string play = text(u"Status_Play") + u" ";
        const std::u16string of = u" " + text(u"Status_From") + u" 120";
        expect_fits(*main.status, main.status->text_font(), play + text(u"Status_Repeat") + u" 120" + of);
        expect_fits(*main.status, main.status->text_font(), play + text(u"Status_Random") + of);
      }
      Screen screen(c, dialogs_skin, language);
      skinner::Form form(nullptr, screen.properties(), u"About", nullptr);
      skinner::ControlMenuMain menu(form, u"MenuMain");
      skinner::ControlButton website(form, u"btnTarvik", SkinBinding::named);
      auto* description = dynamic_cast<ControlFrame*>(form.find_control(u"frmDescription"));
      ASSERT_TRUE(description);
      form.set_active(true);
      screen.show("");
      const std::int32_t line = description->text_font().measure_text(u"Ag").y;
      EXPECT_LE(static_cast<std::int32_t>(description->lines().size()) * line, text_room(*description).y)
          << description->lines().size() << " lines";
      if (website.variant()->draws()) expect_fits(website, button_font(website), website.text());
    }
  }
}

}  // namespace
