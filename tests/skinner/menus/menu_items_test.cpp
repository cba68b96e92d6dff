// The form's menu items and what is made of them: the registry's order and rebuild
// requests, command numbers, entry texts, and the contents of the two soft keys.
#include <gtest/gtest.h>

#include "skinner/menus/menu_commands.h"
#include "skinner/menus/menu_filling.h"
#include "skinner/menus/menu_text.h"
#include "tests/skinner/menus/menu_test_support.h"

namespace menu_items_test {

using namespace menutest;
using skinner::MenuCommands;
using skinner::MenuManager;

std::vector<std::u16string> ids(const MenuManager& registry) {
  std::vector<std::u16string> out;
  for (const MenuManager::Item* item : registry.items()) out.push_back(item->role());
  return out;
}

TEST(MenuRegistry, ItemsStayInZOrderAndEveryChangeAsksForARebuild) {
  Owner owner;
  Item a(owner, u"a", u"", false, 1), b(owner, u"b", u"", false, 0), c(owner, u"c", u"", false, 1),
      d(owner, u"d", u"", false, 0);
  MenuManager registry;
  EXPECT_TRUE(registry.take_rebuild());  // a new menu is built once
  EXPECT_FALSE(registry.take_rebuild());
  for (Item* item : {&a, &b, &c, &d}) registry.register_item(*item);
  EXPECT_EQ(ids(registry), (std::vector<std::u16string>{u"b", u"d", u"a", u"c"}));  // stable by order
  EXPECT_TRUE(registry.take_rebuild());
  registry.register_item(a);  // twice is once
  EXPECT_EQ(registry.items().size(), 4u);
  // An item that leaves and comes back takes its place by its order again.
  registry.unregister_item(b);
  EXPECT_EQ(registry.departures(), 1u);
  EXPECT_TRUE(registry.take_rebuild());
  registry.register_item(b);
  EXPECT_EQ(ids(registry), (std::vector<std::u16string>{u"d", u"b", u"a", u"c"}));
  registry.unregister_item(b);
  registry.unregister_item(b);  // not there: nothing
  EXPECT_EQ(registry.departures(), 2u);
  registry.take_rebuild();
  registry.request_rebuild();
  EXPECT_TRUE(registry.rebuild_requested());
}

TEST(MenuCommands, NumbersStartAt100AndOnlyEntriesThatCanBeChosenReachTheirOwner) {
  Owner owner;
  MenuCommands commands;
  MenuEntry open = entry(u"Open");
  open.owner = &owner;
  MenuEntry tools = entry(u"Tools", {entry(u"Options")});
  tools.owner = &owner;
  tools.children[0].owner = &owner;
  MenuEntry off = grayed(entry(u"Off"));
  off.owner = &owner;
  EXPECT_EQ(commands.add(open), 100u);
  commands.add_tree(tools);  // 101 Tools, 102 Options
  EXPECT_EQ(commands.add(off), 103u);
  EXPECT_EQ(commands.add(entry(u"Nobody")), 104u);
  for (std::uint32_t number : {0u, 1u, 99u, 103u, 104u, 105u, 40000u}) EXPECT_FALSE(commands.choose(number)) << number;
  EXPECT_TRUE(owner.actions.empty());
  EXPECT_TRUE(commands.choose(102));
  EXPECT_TRUE(commands.choose(100));
  EXPECT_EQ(owner.actions, (std::vector<std::u16string>{u"Options", u"Open"}));
  EXPECT_EQ(commands.id_of(101), u"Tools");
  commands.clear();
  EXPECT_FALSE(commands.choose(100));
  EXPECT_EQ(commands.add(open), 100u);
}

TEST(MenuText, MarkersAndShortcuts) {
  struct Case {
    const char16_t* raw;
    const char16_t* text;
    const char16_t* shortcut;
    int accelerator;
    char16_t key;
  };
  const Case cases[] = {
      {u"&Open", u"Open", u"", 0, u'O'},
      {u"Save &as", u"Save as", u"", 5, u'A'},
      {u"Fish && Chips", u"Fish & Chips", u"", -1, 0},
      {u"&&&x", u"&x", u"", 1, u'X'},
      {u"Copy\tCtrl+C", u"Copy", u"Ctrl+C", -1, 0},
      {u"&1 minute", u"1 minute", u"", 0, u'1'},
      {u"Mark &-", u"Mark -", u"", 5, 0},
      {u"End &", u"End ", u"", -1, 0},
      {u"&a&b", u"ab", u"", 0, u'A'},
      {u"", u"", u"", -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(str(c.raw));
    const skinner::MenuText t = skinner::parse_menu_text(c.raw);
    EXPECT_EQ(t.text, c.text);
    EXPECT_EQ(t.shortcut, c.shortcut);
    EXPECT_EQ(t.accelerator, c.accelerator);
    EXPECT_EQ(skinner::accelerator_of(t), c.key);
    EXPECT_EQ(skinner::text_without_markers(c.raw), c.text);
  }
}

class SoftKeys : public ::testing::Test {
 protected:
  skinner::SoftKeyContents contents(const std::vector<Item*>& items) {
    std::vector<MenuManager::Item*> list(items.begin(), items.end());
    return skinner::soft_key_contents(list, properties);
  }
  std::vector<std::u16string> children(const MenuEntry& key) {
    std::vector<std::u16string> out;
    for (const MenuEntry& e : key.children) out.push_back(e.id + (e.separator_after ? u"|" : u""));
    return out;
  }

  test::TempDir config_;
  test::ScopedEnv xdg_{"XDG_CONFIG_HOME", config_.path()};
  skinner::Properties properties{u"/nonexistent/none.skin", {240, 320}, DeviceKind::pocket_pc};
  Owner owner;
};

TEST_F(SoftKeys, RolesDecideTheKeysAndTheirOrder) {
  Item ok(owner, u"OK", u"#smartphone_ok#"), yes(owner, u"Yes", u"#smartphone_ok#");
  Item play(owner, u"Play"), stop(owner, u"Stop");
  Item menu(owner, u"Menu", u"#smartphone_menu#", true), cancel(owner, u"Cancel", u"#smartphone_menu#");
  Item tab(owner, u"Tabs", u"#smartphone_tab#", true);
  owner.fill = [](int) { return std::vector<MenuEntry>{entry(u"m1"), entry(u"m2")}; };
  // Left: the ok role, flattened; right: the rest as one entry each, then the menu role
  // flattened, then the tab role flattened between separators.
  const skinner::SoftKeyContents keys = contents({&tab, &ok, &play, &menu, &cancel, &yes, &stop});
  EXPECT_EQ(keys.keys[0].text, u"Action");  // menuSoftButtonOk's default
  EXPECT_EQ(children(keys.keys[0]), (std::vector<std::u16string>{u"OK", u"Yes"}));
  // The menu submenu's text became the key's; its children came in its place.
  EXPECT_EQ(keys.keys[1].text, u"Menu");
  EXPECT_EQ(children(keys.keys[1]),
            (std::vector<std::u16string>{u"Play", u"Stop", u"m1", u"m2", u"Cancel|", u"m1", u"m2|"}));
  EXPECT_EQ(keys.keys[1].children[0].owner, &owner);
}

TEST_F(SoftKeys, OneEntryIsTheKeyItselfAndNoneLeavesItEmpty) {
  Item ok(owner, u"OK", u"#smartphone_ok#");
  ok.entry.text = u"&Done";
  const skinner::SoftKeyContents one = contents({&ok});
  EXPECT_EQ(one.keys[0].id, u"OK");
  EXPECT_EQ(one.keys[0].text, u"&Done");
  EXPECT_EQ(one.keys[0].owner, &owner);
  EXPECT_TRUE(one.keys[0].children.empty());
  EXPECT_TRUE(skinner::key_is_empty(one.keys[1]));

  // A submenu alone on the right keeps its children: the key opens them.
  Item tools(owner, u"Tools", u"", true);
  owner.fill = [](int) { return std::vector<MenuEntry>{entry(u"t1"), entry(u"t2")}; };
  const skinner::SoftKeyContents sub = contents({&tools});
  EXPECT_EQ(sub.keys[1].id, u"Tools");
  EXPECT_EQ(children(sub.keys[1]), (std::vector<std::u16string>{u"t1", u"t2"}));

  // Several without a text from flattening take the language's default.
  Item a(owner, u"A"), b(owner, u"B");
  EXPECT_EQ(contents({&a, &b}).keys[1].text, u"Menu");
  EXPECT_TRUE(skinner::key_is_empty(contents({}).keys[0]));
}

TEST_F(SoftKeys, ASubmenuIsFilledEveryTimeItIsDescribed) {
  Item menu(owner, u"Menu", u"#smartphone_menu#", true);
  menu.entry.children = {entry(u"stale")};
  owner.fill = [](int n) { return std::vector<MenuEntry>(static_cast<std::size_t>(n), entry(u"x")); };
  EXPECT_EQ(contents({&menu}).keys[1].id, u"x");  // one child: the key is that child
  EXPECT_EQ(contents({&menu}).keys[1].children.size(), 2u);
  EXPECT_EQ(owner.popups, 2);
}

}  // namespace
