/*
 * Builds a designer's preview of one form of a compiled skin. The arguments are parsed, the skin's
 * blob is checked, the skin is loaded through skinner::Properties, and the form is built on a
 * headless display that a headless event loop drives. Without --menu the painted screen goes
 * straight to the PNG. With --menu the tool finds the bar button for the chosen side and taps its
 * centre; a Step timer then saves the screen from inside the menu's own loop and presses escape to
 * close the menu. SampleMenu fills the main menu with fixed entries whenever its popup is
 * requested, and its actions do nothing.
 */
#include "tools/skin/render_command.h"

#include <functional>
#include <memory>
#include <utility>

#include "foundation/paths.h"
#include "foundation/text.h"
#include "platform/display/headless/display_headless.h"
#include "platform/event_loop/headless/event_loop_headless.h"
#include "skinner/forms/device_screen.h"
#include "skinner/forms/form.h"
#include "skinner/menus/control_menu_main.h"
#include "skinner/menus/menu_main_button.h"
#include "skinner/skin/properties.h"
#include "tools/skin/skin_file_check.h"

namespace skintool {
namespace {

// Written to err for an unknown option or when the two positional arguments, --screen or --png are
// missing.
constexpr const char* usage =
    "usage: tunewell-skin render FILE.skin FORM --screen WxH [--device pocketpc|smartphone] [--menu left|right] "
    "--png OUT.png\n";

struct RenderArgs {
  std::string skin, form, png;
  skinner::Point screen;
  skinner::DeviceKind device = skinner::DeviceKind::pocket_pc;
  // -1 leaves every menu closed.
  int menu = -1;  // the soft key whose menu is shown open: 0 left, 1 right
};

// A main menu of the size the player's has, to show the skin's menu look with: twelve
// entries (checked, grayed, with a shortcut, separators) and a submenu.
class SampleMenu final : public skinner::MenuMainSubMenu {
 public:
  explicit SampleMenu(skinner::Container& form) : MenuMainSubMenu(form, u"Menu", u"Menu", 0, u"#smartphone_menu#") {}

  // Answers only the popup of its own entry, building the children afresh each time it is asked.
  bool on_menu_popup(skinner::MenuEntry& entry) override {
    if (entry.id != id()) return false;
    // The returned reference is used only before the next add, because push_back may move the
    // elements of children.
    auto add = [&](std::u16string id, std::u16string text) -> skinner::MenuEntry& {
      skinner::MenuEntry item;
      item.id = std::move(id);
      item.text = std::move(text);
      item.owner = this;
      entry.children.push_back(std::move(item));
      return entry.children.back();
    };
    add(u"Play", u"&Play");
    add(u"Next", u"&Next track");
    add(u"Previous", u"Pre&vious track");
    add(u"Stop", u"&Stop").separator_after = true;
    skinner::MenuEntry& refresh = add(u"RefreshList", u"&Refresh list");
    refresh.enabled = false;
    refresh.shortcut_text = u"F5";
    refresh.has_shortcut = true;
    add(u"Random", u"R&andom").checked = true;
    add(u"Repeat", u"Re&peat").checked = true;
    add(u"Equalizer", u"&Equalizer").separator_after = true;
    skinner::MenuEntry& screen_off = add(u"ScreenOff", u"Screen &off");
    screen_off.separator_after = true;
    const char16_t* times[][2] = {{u"ScreenOff_never", u"&Never"}, {u"ScreenOff_10sec", u"&10 seconds"},
                                  {u"ScreenOff_30sec", u"&30 seconds"}, {u"ScreenOff_1min", u"&1 minute"},
                                  {u"ScreenOff_2min", u"&2 minutes"}};
    for (const auto& [id, text] : times) {
      skinner::MenuEntry time;
      time.id = id;
      time.text = text;
      time.owner = this;
      // Only "Never" is shown checked among the screen-off times.
      time.checked = time.id == u"ScreenOff_never";
      screen_off.children.push_back(std::move(time));
    }
    add(u"Help", u"&Help");
    add(u"About", u"A&bout");
    add(u"Exit", u"E&xit");
    return true;
  }
  // The preview runs nothing.
  bool on_action(std::u16string_view) override { return true; }
};

// Runs a step on the event loop at a virtual time: the open menu's screen is saved from
// inside the menu's own loop.
class Step final : platform::MessageHandler {
 public:
  // Arms timer 1 on a target of its own; the destructor removes the target again.
  Step(platform::EventLoop& loop, std::function<void()> step) : loop_(loop), step_(std::move(step)) {
    target_ = loop_.add_target(this);
    loop_.set_timer(target_, 1, 1);
  }
  ~Step() override { loop_.remove_target(target_); }

 private:
  // The timer is killed on its first message. step_ is cleared before it runs, so a message that
  // arrives while the step runs, or after it, does nothing.
  void handle_message(const platform::Message&) override {
    loop_.kill_timer(target_, 1);
    if (step_) std::exchange(step_, nullptr)();
  }
  platform::EventLoop& loop_;
  platform::TargetId target_ = 0;
  std::function<void()> step_;
};

bool parse(const std::vector<std::string>& args, RenderArgs& out, std::ostream& err) {
  std::vector<std::string> positional;
  bool have_screen = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool has_value = i + 1 < args.size();
    if (a == "--screen" && has_value) {
      // parse_screen_size yields the zero point for text it cannot read, which is refused here.
      out.screen = skinner::parse_screen_size(liba::widen(args[++i]));
      if (out.screen == skinner::Point{}) {
        err << "tunewell-skin render: --screen wants WIDTHxHEIGHT, not " << args[i] << "\n";
        return false;
      }
      have_screen = true;
    } else if (a == "--device" && has_value) {
      const std::string& d = args[++i];
      if (d != "pocketpc" && d != "smartphone") {
        err << "tunewell-skin render: --device is pocketpc or smartphone, not " << d << "\n";
        return false;
      }
      out.device = d == "smartphone" ? skinner::DeviceKind::smartphone : skinner::DeviceKind::pocket_pc;
    } else if (a == "--menu" && has_value) {
      const std::string& side = args[++i];
      if (side != "left" && side != "right") {
        err << "tunewell-skin render: --menu is left or right, not " << side << "\n";
        return false;
      }
      out.menu = side == "left" ? 0 : 1;
    } else if (a == "--png" && has_value) {
      out.png = args[++i];
    } else if (a.rfind("--", 0) == 0) {
      err << usage;
      return false;
    } else {
      positional.push_back(a);
    }
  }
  // Exactly two positional arguments are needed: the skin file, then the form kind.
  if (positional.size() != 2 || !have_screen || out.png.empty()) {
    err << usage;
    return false;
  }
  out.skin = positional[0];
  out.form = positional[1];
  return true;
}

}  // namespace

int render_skin(const std::vector<std::string>& args, std::ostream& err) {
  RenderArgs a;
  // Exit status 2 for a usage error, 1 for a skin the blob check refuses.
  if (!parse(args, a, err)) return 2;
  // Refused with dump's one line before the program's loader, which would only call the
  // skin invalid, sees it.
  if (CheckedBlob checked; !checked.read(a.skin, err)) return 1;

  // The skin is loaded for the chosen screen size and device kind, as the program would load it.
  skinner::Properties properties(os::from_native_path(a.skin), a.screen, a.device);
  if (!properties.is_valid()) {
    err << a.skin << ": the skin does not load (a picture is missing or cannot be decoded)\n";
    return 1;
  }
  const std::u16string kind = liba::utf8_to_utf16(a.form);
  // choose_form returns 0 when no form of that kind suits this screen and device.
  if (kind.empty() || properties.impl().choose_form(kind) == 0) {
    err << a.skin << ": no form " << a.form << " suits a " << (a.device == skinner::DeviceKind::smartphone ? "smartphone" : "pocketpc")
        << " screen of " << a.screen.x << "x" << a.screen.y << "\n";
    return 1;
  }

  platform::EventLoopHeadless loop;
  auto display = std::make_unique<platform::DisplayHeadless>(a.screen.x, a.screen.y, &loop);
  // display is moved into the DeviceScreen, so the PNG and input calls reach it through this
  // reference, which is valid only inside the block.
  platform::DisplayHeadless& shown = *display;
  {
    skinner::DeviceScreen screen(loop, std::move(display), a.device);
    skinner::Form form(nullptr, properties, kind, nullptr);
    std::unique_ptr<skinner::ControlMenuMain> menu_main;
    std::unique_ptr<SampleMenu> sample;
    // The menu bar and the sample menu exist only when the form lists a MenuMain control.
    if (properties.impl().find_control(kind, u"MenuMain") != 0) {
      menu_main = std::make_unique<skinner::ControlMenuMain>(form, u"MenuMain");
      sample = std::make_unique<SampleMenu>(form);
    }
    // Pending work on the loop is run before update paints the screen.
    loop.run_until_idle();
    screen.update();
    if (a.menu < 0) {
      if (!shown.save_png(a.png)) {
        err << a.png << ": cannot be written\n";
        return 1;
      }
      return 0;
    }
    // The bar button that opens the menu: the soft key, or the toolbar's first or last
    // drop-down.
    const skinner::MenuBar& bar = form.impl().window().menu_bar();
    int button = -1;
    // Without a toolbar there must be exactly two soft keys, and the chosen one must open a menu.
    // With a toolbar, left takes the first button that opens a menu and right the last: if buttons
    // 1 and 3 open menus, left gives 1 and right gives 3.
    if (!bar.toolbar) {
      if (bar.buttons.size() == 2 && bar.buttons[static_cast<std::size_t>(a.menu)].opens_menu) button = a.menu;
    } else {
      for (int i = 0; i < static_cast<int>(bar.buttons.size()); ++i)
        if (bar.buttons[static_cast<std::size_t>(i)].opens_menu && (button < 0 || a.menu == 1)) button = i;
    }
    // Asked before the button is checked; a button of -1 or an empty rectangle both mean no menu.
    const skinner::PixelRect key = screen.bar_button(button);
    if (button < 0 || key.empty()) {
      err << a.skin << ": the " << (a.menu == 0 ? "left" : "right") << " soft key of " << a.form
          << " opens no menu\n";
      return 1;
    }
    bool opened = false, saved = false;
    // The tap below opens the menu, whose loop runs this timer; the step records whether an
    // overlay is showing, saves the screen, then presses escape to end the menu's loop.
    Step save(loop, [&] {
      opened = screen.overlay() != nullptr;
      screen.update();
      saved = shown.save_png(a.png);
      shown.key_down(platform::key::escape);
    });
    // Taps the key's centre: a key from x 0 to 80 is tapped at x 40.
    shown.tap((key.left + key.right) / 2, (key.top + key.bottom) / 2);
    loop.run_until_idle();
    // opened stays false when the step ran with no overlay, or never ran at all.
    if (!opened) {
      err << a.skin << ": the menu of the " << (a.menu == 0 ? "left" : "right") << " soft key did not open\n";
      return 1;
    }
    if (!saved) {
      err << a.png << ": cannot be written\n";
      return 1;
    }
  }
  return 0;
}

}  // namespace skintool
