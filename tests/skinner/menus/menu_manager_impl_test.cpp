// The device's main menus on a recorded form side: the Pocket PC's soft keys and
// toolbar, the Smartphone's soft keys and Back key, command numbers, the menu bar's id.
#include <gtest/gtest.h>

#include "skinner/menus/menu_bar_ids.h"
#include "skinner/menus/menu_manager_impl_pocket.h"
#include "skinner/menus/menu_manager_impl_smartphone.h"
#include "tests/skinner/menus/menu_test_support.h"

namespace menu_manager_impl_test {

using namespace menutest;
using skinner::MenuBar;
using skinner::MenuBarIds;
using skinner::MenuManagerImplPocket;
using skinner::MenuManagerImplSmartphone;
using skinner::PopupMenu;
using Texts = std::vector<std::u16string>;

class MenuImpl : public ::testing::Test {
 protected:
  void add(Item& item) { host.registry.register_item(item); }
  Texts bar_texts() const {
    Texts out;
    for (const auto& b : host.bar.buttons) out.push_back(b.text);
    return out;
  }
  // The popup's hand: Down `downs` times from the first entry, then Return.
  void choose_after(int downs) {
    host.popup_hand = [downs](PopupMenu& popup) {
      for (int i = 0; i < downs; ++i) popup.key_down(Key::down);
      popup.key_down(Key::enter);
    };
  }

  test::TempDir config_;
  test::ScopedEnv xdg_{"XDG_CONFIG_HOME", config_.path()};
  skinner::Properties properties{u"/nonexistent/none.skin", {240, 320}, DeviceKind::pocket_pc};
  FakeMenuHost host{properties, DeviceKind::pocket_pc};
  Owner owner;
  Item ok{owner, u"OK", u"#smartphone_ok#"};
  Item play{owner, u"Play"};
  Item stop{owner, u"Stop"};
};

TEST_F(MenuImpl, TheBarIsMadeWhenTheWindowShowsAndGivesItsIdBack) {
  const int before = MenuBarIds::available(false);
  add(ok);
  {
    host.visible = false;
    MenuManagerImplPocket impl(host, false);
    impl.rebuild_if_needed();
    EXPECT_EQ(impl.bar_id(), 0);
    EXPECT_EQ(host.bar_changes, 0);
    host.visible = true;
    impl.rebuild_if_needed();
    EXPECT_NE(impl.bar_id(), 0);
    EXPECT_EQ(MenuBarIds::available(false), before - 1);
    EXPECT_EQ(bar_texts(), (Texts{u"OK", u""}));
    EXPECT_FALSE(host.bar.buttons[1].enabled);  // an empty key
    const int changes = host.bar_changes;
    impl.rebuild_if_needed();  // nothing asked for a rebuild
    EXPECT_EQ(host.bar_changes, changes);
    // Hidden, the bar is empty and stays so; shown again, it is rebuilt.
    impl.set_visible(false);
    EXPECT_TRUE(host.bar.buttons.empty());
    add(play);
    impl.rebuild_if_needed();
    EXPECT_TRUE(host.bar.buttons.empty());
    impl.set_visible(true);
    impl.rebuild_if_needed();
    EXPECT_EQ(bar_texts(), (Texts{u"OK", u"Play"}));
  }
  EXPECT_EQ(MenuBarIds::available(false), before);
  EXPECT_TRUE(host.bar.buttons.empty());
}

TEST(MenuBarIds, MoreBarsThanThePoolHoldsIsFatal) {
  EXPECT_EXIT(
      {
        for (int i = 0; i <= MenuBarIds::pool_size; ++i) MenuBarIds::take(true);
      },
      ::testing::ExitedWithCode(1), "Add more tolbar ids to the resource file! :\\)");
}

TEST_F(MenuImpl, AKeyOfOneEntryRunsItAndAKeyOfSeveralOpensTheirMenu) {
  for (Item* item : {&ok, &play, &stop}) add(*item);
  MenuManagerImplPocket impl(host, false);
  impl.rebuild_if_needed();
  EXPECT_EQ(bar_texts(), (Texts{u"OK", u"Menu"}));
  EXPECT_FALSE(host.bar.buttons[0].opens_menu);
  EXPECT_TRUE(host.bar.buttons[1].opens_menu);

  impl.on_soft_key(0);
  EXPECT_EQ(host.popups_run, 0);
  choose_after(1);  // the menu opens on its first entry: Down is Stop
  impl.on_soft_key_pressed(1);
  EXPECT_EQ(host.popups_run, 1);
  EXPECT_EQ(host.pressed_while_open, 1);  // the key looks pressed while its menu is open
  EXPECT_EQ(host.bar.pressed, -1);
  host.popup_hand = nullptr;  // dismissed: nothing
  impl.on_soft_key(1);
  EXPECT_EQ(owner.actions, (Texts{u"OK", u"Stop"}));

  // Command numbers: the keys' entries from 100 in the bar's order; below 100, or beyond
  // the entries, nothing.
  impl.on_command(99);
  impl.on_command(5000);
  impl.on_command(100);
  impl.on_command(101);
  EXPECT_EQ(owner.actions, (Texts{u"OK", u"Stop", u"OK", u"Play"}));
}

TEST_F(MenuImpl, AGrayedEntryIsShownGrayedAndCannotBeChosen) {
  for (Item* item : {&ok, &play, &stop}) add(*item);
  ok.entry.enabled = false;
  play.entry.enabled = false;
  MenuManagerImplPocket impl(host, false);
  impl.rebuild_if_needed();
  EXPECT_FALSE(host.bar.buttons[0].enabled);
  impl.on_soft_key(0);
  impl.on_command(100);
  bool shown_grayed = false;
  host.popup_hand = [&](PopupMenu& popup) {
    shown_grayed = !popup.entries(0)[0].enabled;
    EXPECT_EQ(popup.selected(0), 1);  // the first that can be chosen
    popup.key_down(Key::up);          // nothing else can: it stays
    popup.key_down(Key::enter);
  };
  impl.on_soft_key(1);
  EXPECT_TRUE(shown_grayed);
  EXPECT_EQ(owner.actions, (Texts{u"Stop"}));
}

TEST_F(MenuImpl, ASubmenuIsAskedForItsEntriesEveryTimeItOpens) {
  Item menu(owner, u"Menu", u"#smartphone_menu#", true);
  owner.fill = [](int n) {
    MenuEntry random = entry(u"Random");
    random.checked = n % 2 == 0;
    return std::vector<MenuEntry>{random, entry(u"Exit")};
  };
  add(menu);
  MenuManagerImplSmartphone impl(host);
  impl.rebuild_if_needed();
  EXPECT_EQ(owner.popups, 1);
  std::vector<bool> checks;
  host.popup_hand = [&](PopupMenu& popup) { checks.push_back(popup.entries(0)[0].checked); };
  impl.on_soft_key(1);
  impl.on_soft_key(1);
  EXPECT_EQ(owner.popups, 3);
  EXPECT_EQ(checks, (std::vector<bool>{true, false}));
}

TEST_F(MenuImpl, AChoiceIsDroppedWhenItemsLeftWhileTheMenuWasOpen) {
  for (Item* item : {&play, &stop}) add(*item);
  MenuManagerImplPocket impl(host, false);
  impl.rebuild_if_needed();
  host.popup_hand = [&](PopupMenu& popup) {
    host.registry.unregister_item(stop);  // say a timer destroyed its control
    popup.key_down(Key::enter);
  };
  impl.on_soft_key(1);
  EXPECT_TRUE(owner.actions.empty());
}

TEST_F(MenuImpl, TheOlderPocketPcShowsAToolbarWithDropDowns) {
  Item menu(owner, u"Menu", u"", true);
  owner.fill = [](int) { return std::vector<MenuEntry>{entry(u"m1"), entry(u"m2")}; };
  play.entry.text = u"&Play";
  play.entry.separator_after = true;
  play.entry.image_index = 3;  // this program has no toolbar pictures: logged, shown without
  stop.entry.enabled = false;
  stop.entry.separator_after = true;  // the last one: no separator
  for (Item* item : {&play, &menu, &stop}) add(*item);
  MenuManagerImplPocket impl(host, true);
  impl.rebuild_if_needed();
  ASSERT_TRUE(host.bar.toolbar);
  EXPECT_EQ(bar_texts(), (Texts{u"Play", u"Menu", u"Stop"}));
  EXPECT_TRUE(host.bar.buttons[0].separator_after);
  EXPECT_FALSE(host.bar.buttons[2].separator_after);
  EXPECT_TRUE(host.bar.buttons[1].opens_menu);
  EXPECT_FALSE(host.bar.buttons[2].enabled);
  EXPECT_EQ(owner.popups, 0);  // the bar does not fill drop-downs

  impl.on_soft_key(0);
  impl.on_soft_key(2);  // grayed
  impl.on_soft_key(7);  // no such button
  choose_after(1);
  impl.on_soft_key(1);
  EXPECT_EQ(owner.popups, 1);
  EXPECT_EQ(host.pressed_while_open, 1);
  impl.on_soft_key_pressed(0);  // F1: the first button
  impl.on_soft_key_pressed(1);  // F2: the last, grayed
  EXPECT_EQ(owner.actions, (Texts{u"Play", u"m2", u"Play"}));
}

TEST_F(MenuImpl, TheSmartphonesBackKeyGoesToATextFieldThenTheFormThenBack) {
  struct Case {
    const char* name;
    Key key;
    bool focused_takes, form_takes;
    std::vector<int> form_keys;
    int backs;
  };
  const int escape = static_cast<int>(Key::escape), backspace = static_cast<int>(Key::backspace);
  const Case cases[] = {
      {"a text field deletes a character", Key::backspace, true, false, {}, 0},
      {"the form takes it (its Escape button)", Key::escape, false, true, {escape, backspace}, 0},
      {"nobody: the release goes back", Key::escape, false, false, {escape, backspace}, 1},
      {"Backspace stands for Back as well", Key::backspace, false, false, {escape, backspace}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeMenuHost phone(properties, DeviceKind::smartphone);
    phone.focused_takes = c.focused_takes;
    phone.form_takes = c.form_takes;
    MenuManagerImplSmartphone impl(phone);
    EXPECT_TRUE(impl.on_key_down(c.key));
    EXPECT_EQ(phone.focused_keys, std::vector<int>{backspace});
    EXPECT_EQ(phone.form_keys, c.form_keys);
    EXPECT_EQ(phone.backs, 0);  // not before the release
    EXPECT_TRUE(impl.on_key_up(c.key));
    EXPECT_EQ(phone.backs, c.backs);
    EXPECT_TRUE(impl.on_key_up(c.key));  // a second release goes nowhere
    EXPECT_EQ(phone.backs, c.backs);
  }
  MenuManagerImplSmartphone impl(host);
  EXPECT_FALSE(impl.on_key_down(Key::a));
  EXPECT_FALSE(impl.on_key_up(Key::enter));
  EXPECT_FALSE(MenuManagerImplPocket(host, false).on_key_down(Key::escape));  // Pocket PC: the form's own
}

}  // namespace
