#pragma once
// Pieces for the tests of the menus without a form: a MenuHost that records what the
// menus ask of the form and its window and runs popups through a test's hand, form
// services that hand it out, menu items and owners that record what reaches them, a
// plain look for popups, and a short way to write menu entries.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "skinner/controls/listener.h"
#include "skinner/controls/menu_entry.h"
#include "skinner/graphics/font.h"
#include "skinner/menus/button_variants.h"
#include "skinner/menus/menu_host.h"
#include "skinner/menus/menu_look.h"
#include "skinner/menus/menu_manager.h"
#include "skinner/menus/popup_menu.h"
#include "skinner/skin/properties.h"
#include "tests/support/fake_form_services.h"
#include "tests/support/test_support.h"

namespace menutest {

using skinner::DeviceKind;
using skinner::Key;
using skinner::MenuEntry;
using skinner::PixelRect;
using skinner::Point;

inline std::string str(std::u16string_view s) { return std::string(s.begin(), s.end()); }

// The font every menu test draws with.
inline skinner::Font test_font() {
  skinner::Font font;
  font.set_description(u"9 0 0 0 Tahoma");
  return font;
}

// The default look at scale 1 for a 240 x 320 screen.
inline skinner::MenuLook plain_look(Point screen = {240, 320}) {
  return skinner::MenuLook::plain(test_font(), 1, screen);
}

// Entries: entry(u"Open") has id and text "Open" ("&" markers are left out of the id).
inline MenuEntry entry(std::u16string text, std::vector<MenuEntry> children = {}) {
  MenuEntry e;
  for (char16_t c : text)
    if (c != u'&') e.id.push_back(c);
  e.text = std::move(text);
  e.children = std::move(children);
  return e;
}
inline MenuEntry grayed(MenuEntry e) {
  e.enabled = false;
  return e;
}
inline MenuEntry separated(MenuEntry e) {
  e.separator_after = true;
  return e;
}

// Receives what menus raise on the owner of an entry; counts its submenu fillings and
// fills them with `fill` (when set) answering true.
class Owner : public skinner::Listener {
 public:
  bool on_action(std::u16string_view command) override {
    actions.emplace_back(command);
    return true;
  }
  bool on_menu_popup(MenuEntry& e) override {
    ++popups;
    if (!fill) return false;
    e.children = fill(popups);
    return true;
  }
  std::vector<std::u16string> actions;
  int popups = 0;
  // The children of the n-th filling.
  std::function<std::vector<MenuEntry>(int)> fill;

 protected:
  Listener* next_listener() override { return nullptr; }
};

// A menu item without a control: its entry is `entry` with `owner` as owner.
class Item : public skinner::MenuManager::Item {
 public:
  Item(Owner& owner, std::u16string id, std::u16string role = u"", bool submenu = false, std::int32_t order = 0)
      : owner_(owner), role_(std::move(role)), submenu_(submenu), order_(order) {
    entry.id = id;
    entry.text = std::move(id);
  }
  void describe(MenuEntry& out) const override {
    out = entry;
    out.owner = &owner_;
  }
  bool is_submenu() const override { return submenu_; }
  std::u16string role() const override { return role_.empty() ? entry.id : role_; }
  std::int32_t order() const override { return order_; }

  MenuEntry entry;

 private:
  Owner& owner_;
  std::u16string role_;
  bool submenu_;
  std::int32_t order_;
};

// The form side of the menus, recorded. Popups are run by `popup_hand` (the user's part:
// keys and taps on the open menu); without it they are dismissed.
class FakeMenuHost : public skinner::MenuHost {
 public:
  FakeMenuHost(skinner::Properties& properties, DeviceKind device, bool pocket_pc_5 = true)
      : properties_(properties), device_(device), pocket_pc_5_(pocket_pc_5), font_(test_font()) {}

  skinner::MenuManager& menus() override { return registry; }
  void register_menu_main(skinner::Control& control) override { menu_main = &control; }
  void unregister_menu_main(skinner::Control& control) override {
    EXPECT_EQ(menu_main, &control);
    menu_main = nullptr;
  }
  DeviceKind device() const override { return device_; }
  bool is_pocket_pc_5() const override { return device_ == DeviceKind::smartphone || pocket_pc_5_; }
  skinner::Properties& properties() override { return properties_; }
  const skinner::Font& default_font() const override { return font_; }
  std::uint32_t window_id() const override { return 7; }
  bool window_visible() const override { return visible; }
  void set_title(std::u16string_view text) override { title = text; }
  void set_ok_button(bool shown) override { ok_buttons += shown ? 1 : -1; }
  void post_close() override { ++closes; }
  void set_menu_bar(const skinner::MenuBar& b) override {
    bar = b;
    ++bar_changes;
  }
  const skinner::MenuBar& menu_bar() const override { return bar; }
  PixelRect menu_bar_button(int index) const override {
    return index == 0 ? PixelRect{0, 294, 120, 320} : PixelRect{120, 294, 240, 320};
  }
  PixelRect popup_area(bool above_bar) const override { return {0, 0, 240, above_bar ? 294 : 320}; }
  void run_popup(skinner::PopupMenu& popup) override {
    ++popups_run;
    pressed_while_open = bar.pressed;
    if (popup_hand) popup_hand(popup);
    if (popup.is_open()) popup.dismiss();
  }
  bool form_key_down(Key key) override {
    form_keys.push_back(static_cast<int>(key));
    return form_takes;
  }
  bool focused_key_down(Key key) override {
    focused_keys.push_back(static_cast<int>(key));
    return focused_takes;
  }
  void go_back() override { ++backs; }
  void watch_commands(skinner::CommandWatcher& w) override { watchers.push_back(&w); }
  void unwatch_commands(skinner::CommandWatcher& w) override { std::erase(watchers, &w); }
  bool offer_command(std::uint32_t command) {
    for (auto it = watchers.rbegin(); it != watchers.rend(); ++it)
      if ((*it)->on_window_command(command)) return true;
    return false;
  }

  skinner::MenuManager registry;
  skinner::Control* menu_main = nullptr;
  bool visible = true;
  std::u16string title;
  int ok_buttons = 0;
  int closes = 0;
  skinner::MenuBar bar;
  int bar_changes = 0;
  int popups_run = 0;
  int pressed_while_open = -1;
  std::function<void(skinner::PopupMenu&)> popup_hand;
  std::vector<int> form_keys, focused_keys;
  bool form_takes = false, focused_takes = false;
  int backs = 0;
  std::vector<skinner::CommandWatcher*> watchers;

 private:
  skinner::Properties& properties_;
  DeviceKind device_;
  bool pocket_pc_5_;
  skinner::Font font_;
};

// Form services that hand out the fake host and the device's button variants.
class MenuServices : public test::FakeFormServices {
 public:
  explicit MenuServices(FakeMenuHost& host) : host_(host) {}
  skinner::MenuHost* menu_host() override { return &host_; }
  std::unique_ptr<skinner::ControlButtonImpl> button_variant(skinner::ControlButtonBase& button,
                                                             skinner::ButtonAction action, bool check_box) override {
    return skinner::make_device_button_impl(button, action, check_box, host_);
  }

 private:
  FakeMenuHost& host_;
};

}  // namespace menutest
