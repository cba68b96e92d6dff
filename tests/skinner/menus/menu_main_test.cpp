// The menu controls made by code: entries of the main menu and the control that owns the
// device's menu implementation.
#include <gtest/gtest.h>

#include "skinner/menus/control_menu_main.h"
#include "skinner/menus/menu_main_button.h"
#include "skinner/menus/menu_manager_impl_pocket.h"
#include "skinner/menus/menu_manager_impl_smartphone.h"
#include "tests/skinner/controls/control_test_support.h"
#include "tests/skinner/menus/menu_test_support.h"

namespace menu_main_test {

using namespace menutest;
using skinner::ControlMenuMain;
using skinner::MenuMainButton;
using skinner::MenuMainSubMenu;
using skinner::SkinBinding;

// The fixture points XDG_CONFIG_HOME at an empty temporary directory before the properties are
// built. It lays the root out at its 240 x 320 design size, and menu services connect the root's
// controls to the recording host.
class MenuMain : public ::testing::Test {
 protected:
  MenuMain() {
    root.set_design_size({240, 320});
    root.layout({0, 0}, {240, 320});
  }
  // Lists the registered items' ids in registry order, each taken from the item's own description.
  std::vector<std::u16string> registered() const {
    std::vector<std::u16string> out;
    for (const auto* item : host.registry.items()) {
      MenuEntry e;
      item->describe(e);
      out.push_back(e.id);
    }
    return out;
  }

  test::TempDir config_;
  test::ScopedEnv xdg_{"XDG_CONFIG_HOME", config_.path()};
  skinner::Properties properties{u"/nonexistent/none.skin", {240, 320}, DeviceKind::pocket_pc};
  FakeMenuHost host{properties, DeviceKind::pocket_pc};
  MenuServices services{host};
  controltest::RecordingListener top;
  skinner::Container root{services, properties, u"", SkinBinding::detached, &top};
};

TEST_F(MenuMain, ButtonsAreEntriesInTheirOrderWhileShown) {
  MenuMainButton play(root, u"Play", u":)", 0, u"#smartphone_ok#");
  MenuMainSubMenu menu(root, u"Menu", u":)", 1, u"#smartphone_menu#");
  MenuMainButton exit(root, u"Exit", u"", 0);
  // The registry is ordered by the fourth argument. Play and Exit share order 0 and keep their
  // registration order, while Menu, with order 1, comes last.
  EXPECT_EQ(registered(), (std::vector<std::u16string>{u"Play", u"Exit", u"Menu"}));
  EXPECT_FALSE(play.want_focus());
  EXPECT_FALSE(play.is_submenu());
  EXPECT_TRUE(menu.is_submenu());
  EXPECT_EQ(play.role(), u"#smartphone_ok#");
  EXPECT_EQ(exit.role(), u"Exit");  // no role: its id
  MenuEntry e;
  play.describe(e);
  EXPECT_EQ(e.text, u":)");  // the language has no text under "Play": the default
  EXPECT_EQ(e.owner, &play);
  exit.describe(e);
  EXPECT_EQ(e.text, u"");  // an empty text stays empty

  // Hidden, it leaves; shown again, it is back at its place by its order.
  play.set_visible(false);
  EXPECT_EQ(registered(), (std::vector<std::u16string>{u"Exit", u"Menu"}));
  play.set_visible(true);
  EXPECT_EQ(registered(), (std::vector<std::u16string>{u"Exit", u"Play", u"Menu"}));

  // Each change is checked against a cleared request. Setting checked to the value it already has
  // asks for no rebuild.
  host.registry.take_rebuild();
  exit.set_enabled(false);
  EXPECT_TRUE(host.registry.take_rebuild());
  exit.describe(e);
  EXPECT_FALSE(e.enabled);
  exit.set_checked(true);
  EXPECT_TRUE(host.registry.take_rebuild());
  exit.set_checked(true);
  EXPECT_FALSE(host.registry.take_rebuild());
  {
    // Destroying the scoped button removes its entry, so the count drops from 4 back to 3.
    MenuMainButton gone(root, u"Gone", u"x", 5);
    EXPECT_EQ(host.registry.items().size(), 4u);
  }
  EXPECT_EQ(host.registry.items().size(), 3u);
}

TEST_F(MenuMain, TheMenuMainRegistersAndOwnsTheDevicesImplementation) {
  struct Case {
    DeviceKind device;
    bool pocket_pc_5;
    const char* kind;
  };
  // Each case builds its own host, services and form. The menu control lives in an inner block, so
  // the host's reference to it must be null once the control is gone.
  for (const Case& c : {Case{DeviceKind::pocket_pc, true, "soft keys"}, Case{DeviceKind::pocket_pc, false, "toolbar"},
                        Case{DeviceKind::smartphone, false, "smartphone"}}) {
    SCOPED_TRACE(c.kind);
    FakeMenuHost device_host(properties, c.device, c.pocket_pc_5);
    MenuServices device_services(device_host);
    skinner::Container form(device_services, properties, u"", SkinBinding::detached, &top);
    {
      ControlMenuMain main(form, u"MenuMain", SkinBinding::detached);
      EXPECT_EQ(device_host.menu_main, &main);
      EXPECT_FALSE(main.want_focus());
      auto* pocket = dynamic_cast<skinner::MenuManagerImplPocket*>(main.impl());
      const bool phone = dynamic_cast<skinner::MenuManagerImplSmartphone*>(main.impl()) != nullptr;
      // The implementation's class gives the kind. For the Pocket PC, toolbar() separates the
      // older toolbar from the soft keys.
      EXPECT_EQ(std::string(phone ? "smartphone" : pocket && pocket->toolbar() ? "toolbar" : "soft keys"), c.kind);
    }
    EXPECT_EQ(device_host.menu_main, nullptr);
  }
  // Without a form behind the services there is no menu.
  test::FakeFormServices plain;
  skinner::Container bare(plain, properties, u"", SkinBinding::detached, &top);
  ControlMenuMain main(bare, u"MenuMain", SkinBinding::detached);
  EXPECT_EQ(main.impl(), nullptr);
  MenuMainButton alone(bare, u"Play", u"Play", 0);
  EXPECT_TRUE(host.registry.items().empty());
}

}  // namespace
