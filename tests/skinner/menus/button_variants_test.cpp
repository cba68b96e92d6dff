// The device's variant of each skin button: the whole table of actions on both device
// kinds and system versions, and what the variants do with the form's window and menu.
#include <gtest/gtest.h>

#include <typeinfo>

#include "skinner/controls/control_button.h"
#include "skinner/controls/control_check_box.h"
#include "skinner/menus/control_button_impl_menu.h"
#include "skinner/menus/control_button_impl_window.h"
#include "skinner/menus/menu_commands.h"
#include "tests/skinner/controls/control_test_support.h"
#include "tests/skinner/menus/menu_test_support.h"
#include "tests/support/compiled_skin.h"

namespace button_variants_test {

using namespace menutest;
using skinner::ButtonAction;
using skinner::ControlButton;
using skinner::ControlButtonImpl;
using skinner::SkinBinding;

// The fixture loads the skin fixture at 240 x 320 for a Pocket PC and offers three hosts: a Pocket
// PC of version 5 or later, one before 5, and a Smartphone. Members are built in declaration
// order: the properties need the skin, the hosts and the form need the properties, and the form
// also needs the services and the listener. Reordering them would hand a constructor an unbuilt
// object.
class Variants : public ::testing::Test {
 protected:
  // The skin's controls must exist before button() can find btnPlay, btnClose or btnOK by id.
  Variants() { form.create_skin_controls(); }
  ControlButton& button(std::u16string_view id) { return *static_cast<ControlButton*>(form.find_control(id)); }
  // The third argument to the maker is false for a plain button. The check box test passes true.
  std::unique_ptr<ControlButtonImpl> make(ControlButton& b, ButtonAction action, FakeMenuHost& on) {
    return skinner::make_device_button_impl(b, action, false, on);
  }

  test::CompiledSkin skin{test::fixture("skins/ui/skin.xml")};
  std::unique_ptr<skinner::Properties> properties = skin.load({240, 320}, DeviceKind::pocket_pc);
  FakeMenuHost pocket{*properties, DeviceKind::pocket_pc};
  FakeMenuHost pocket_4{*properties, DeviceKind::pocket_pc, false};
  FakeMenuHost phone{*properties, DeviceKind::smartphone};
  test::FakeFormServices services;
  controltest::RecordingListener top;
  skinner::Container form{services, *properties, u"FormTest", SkinBinding::named, &top};
};

// What a variant is: its class, whether it draws and takes the focus, and the role of
// its menu entry ("-" when it is none).
std::string describe(const ControlButtonImpl& v, const FakeMenuHost& host) {
  // The kind is decided by the exact dynamic type. A class not named here, including a subclass of
  // one that is named, reads as "plain".
  std::string kind = "plain";
  if (typeid(v) == typeid(skinner::ControlButtonImplCaptionPocket)) kind = "caption";
  if (typeid(v) == typeid(skinner::ControlButtonImplCaptionSmartphone)) kind = "caption_phone";
  if (typeid(v) == typeid(skinner::ControlButtonImplClosePocket)) kind = "close";
  if (typeid(v) == typeid(skinner::ControlButtonCloseSmartphone)) kind = "close_entry";
  if (typeid(v) == typeid(skinner::ControlButtonImplOKPocket)) kind = "ok";
  if (typeid(v) == typeid(skinner::ControlButtonImplMenu)) kind = "entry";
  if (typeid(v) == typeid(skinner::ControlButtonImplMenu5PocketOK)) kind = "entry_ok";
  // The role is found by looking for the variant itself among the registry's items. A variant that
  // registered nothing keeps "-".
  std::string role = "-";
  for (const auto* item : host.registry.items())
    if (item == dynamic_cast<const skinner::MenuManager::Item*>(&v)) role = str(item->role());
  // For example, a Smartphone entry registered under btnPlay reads "entry hidden btnPlay".
  return kind + (v.draws() ? " draws" : " hidden") + (v.allows_focus() ? " focus" : "") + " " + role;
}

// Every action is checked on all three hosts, using btnPlay as the button.
TEST_F(Variants, EveryActionOnEveryDevice) {
  struct Case {
    ButtonAction action;
    const char* pocket;    // version 5 and later
    const char* pocket_4;  // before 5
    const char* phone;
  };
  // btnPlay is a Named button that wants the focus.
  const Case cases[] = {
      {ButtonAction::nothing, "plain draws focus -", "plain draws focus -", "entry hidden btnPlay"},
      {static_cast<ButtonAction>(18), "plain draws focus -", "plain draws focus -", "entry hidden btnPlay"},
      {ButtonAction::caption, "caption draws focus -", "caption draws focus -", "caption_phone draws focus -"},
      {ButtonAction::border_left, "plain hidden -", "plain hidden -", "plain hidden -"},
      {ButtonAction::border_top, "plain hidden -", "plain hidden -", "plain hidden -"},
      {ButtonAction::corner_bottom_left, "plain hidden -", "plain hidden -", "plain hidden -"},
      {ButtonAction::corner_top_right, "plain hidden -", "plain hidden -", "plain hidden -"},
      {ButtonAction::button_minimize, "plain draws focus -", "plain draws focus -", "plain hidden -"},
      {ButtonAction::button_maximize, "plain draws focus -", "plain draws focus -", "plain hidden -"},
      {ButtonAction::button_close, "close draws focus -", "close draws focus -", "close_entry hidden btnPlay"},
      {ButtonAction::button_sysmenu, "plain hidden -", "plain hidden -", "plain hidden -"},
      {ButtonAction::button_ok, "entry_ok hidden #smartphone_ok#", "ok draws focus -", "entry hidden #smartphone_ok#"},
      {ButtonAction::button_cancel, "entry hidden #smartphone_menu#", "plain draws focus -",
       "entry hidden #smartphone_menu#"},
      {ButtonAction::button_yes, "entry hidden #smartphone_ok#", "plain draws focus -", "entry hidden #smartphone_ok#"},
      {ButtonAction::button_no_menu, "plain draws focus -", "plain draws focus -", "plain draws focus -"},
  };
  // Each variant is a temporary that dies at the end of its statement. It therefore leaves the
  // registry before the next one is made, which is why the registry is empty after the loop.
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.action));
    EXPECT_EQ(describe(*make(button(u"btnPlay"), c.action, pocket), pocket), c.pocket);
    EXPECT_EQ(describe(*make(button(u"btnPlay"), c.action, pocket_4), pocket_4), c.pocket_4);
    // On the Smartphone, a Named button that wants the focus becomes a hidden menu entry, while
    // hidden border and corner actions stay plain.
    EXPECT_EQ(describe(*make(button(u"btnPlay"), c.action, phone), phone), c.phone);
  }
  // A Smartphone button that does not want the focus, or is not Named, is drawn.
  EXPECT_EQ(describe(*make(button(u"btnClose"), ButtonAction::nothing, phone), phone), "plain draws -");
  // A button bound as a template rather than Named is drawn on the Smartphone instead of becoming
  // an entry.
  ControlButton kind(form, u"ButtonKind", SkinBinding::template_);
  EXPECT_EQ(describe(*make(kind, ButtonAction::nothing, phone), phone), "plain draws -");
  // Gone with the variant, gone from the menu.
  EXPECT_TRUE(phone.registry.items().empty());
}

TEST_F(Variants, ACheckBoxIsACheckedEntryOnASmartphone) {
  skinner::ControlCheckBox box(form, u"chkRepeat", SkinBinding::named);
  auto make_box = [&](ButtonAction action, FakeMenuHost& on) {
    // Passing true makes the maker build the check box's variants.
    return skinner::make_device_button_impl(box, action, true, on);
  };
  EXPECT_EQ(describe(*make_box(ButtonAction::nothing, pocket), pocket), "plain draws focus -");
  EXPECT_EQ(describe(*make_box(ButtonAction::button_no_menu, phone), phone), "plain draws focus -");
  {
    // The variant lives in a block so that it has left the registry before the final check of the
    // drawn variant.
    auto entry_variant = make_box(ButtonAction::nothing, phone);
    EXPECT_EQ(describe(*entry_variant, phone), "plain hidden chkRepeat");  // its own class, below
    EXPECT_NE(dynamic_cast<skinner::ControlCheckBoxImplMenuSmartphone*>(entry_variant.get()), nullptr);
    MenuEntry described;
    phone.registry.items().front()->describe(described);
    EXPECT_TRUE(described.checked);  // the skin's "Checked"
    // Clearing the pending request first shows that the rebuild after on_checked_changed came from
    // that call.
    phone.registry.take_rebuild();
    // Setting the box notifies only the box's own variant. The separate variant made here must be
    // told directly, and then the described entry follows the new state.
    box.set_checked(false, false);  // the box's own variant hears of it; tell this one too
    entry_variant->on_checked_changed(false);
    EXPECT_TRUE(phone.registry.take_rebuild());
    phone.registry.items().front()->describe(described);
    EXPECT_FALSE(described.checked);
  }
  // Once the box no longer wants the focus, its Smartphone variant is drawn, with no focus and no
  // entry.
  box.set_want_focus(false);
  EXPECT_EQ(describe(*make_box(ButtonAction::nothing, phone), phone), "plain draws -");
}

TEST_F(Variants, CaptionsSetTheTitleAndCloseButtonsClose) {
  // Each host gets its own caption and its own close, so each host counts exactly one close.
  for (FakeMenuHost* host : {&pocket, &phone}) {
    // Creating the caption variant already copies the button's text into the host's title.
    auto caption = make(button(u"btnPlay"), ButtonAction::caption, *host);
    EXPECT_EQ(host->title, u"Play");  // from the first text on
    caption->on_text_changed(u"Now playing");
    EXPECT_EQ(host->title, u"Now playing");
    auto close = make(button(u"btnPlay"), ButtonAction::button_close, *host);
    close->on_click({});
    EXPECT_EQ(host->closes, 1);
  }
}

TEST_F(Variants, TheTopBarsOkClicksTheButtonThatWatchesForIt) {
  ControlButton& ok = button(u"btnOK");
  {
    // The older Pocket PC's variant lives in a block. Destroying it must unregister the top bar's
    // ok button and its watcher, as the checks after the block show.
    auto older = make(ok, ButtonAction::button_ok, pocket_4);
    EXPECT_EQ(pocket_4.ok_buttons, 1);
    // Only the ok command is taken. Any other number is passed over.
    EXPECT_FALSE(pocket_4.offer_command(2));
    EXPECT_TRUE(pocket_4.offer_command(skinner::ok_command));
    ASSERT_EQ(top.clicks.size(), 1u);
    EXPECT_EQ(top.clicks[0].sender, &ok);
    // A disabled button refuses the command, so nothing is clicked. It is re-enabled so that the
    // newer variant below can click it.
    ok.set_enabled(false);
    EXPECT_FALSE(pocket_4.offer_command(skinner::ok_command));
    ok.set_enabled(true);
  }
  EXPECT_EQ(pocket_4.ok_buttons, 0);
  EXPECT_TRUE(pocket_4.watchers.empty());
  auto newer = make(ok, ButtonAction::button_ok, pocket);
  // On version 5 the ok button is not counted for the top bar, yet the ok command still reaches it
  // and clicks it a second time.
  EXPECT_EQ(pocket.ok_buttons, 0);  // the soft key is its place; the top bar keeps its close
  EXPECT_TRUE(pocket.offer_command(skinner::ok_command));
  EXPECT_EQ(top.clicks.size(), 2u);
}

// The Smartphone entry describes the button's id, text, owner and enabled state. It follows text
// and enabled changes with rebuild requests, and it leaves the registry while hidden.
TEST_F(Variants, AMenuEntryFollowsItsButtonAndChoosingItClicks) {
  ControlButton& play = button(u"btnPlay");
  auto variant = make(play, ButtonAction::nothing, phone);
  ASSERT_EQ(phone.registry.items().size(), 1u);
  MenuEntry described;
  phone.registry.items().front()->describe(described);
  EXPECT_EQ(described.id, u"btnPlay");
  EXPECT_EQ(described.text, u"Play");
  EXPECT_EQ(described.owner, &play);
  EXPECT_TRUE(described.enabled);

  // The pending request is cleared so that each following check sees only the change just made.
  phone.registry.take_rebuild();
  variant->on_text_changed(u"Pause");
  EXPECT_TRUE(phone.registry.take_rebuild());
  variant->on_enabled_changed(false);
  EXPECT_TRUE(phone.registry.take_rebuild());
  variant->on_shown_changed(false);
  EXPECT_TRUE(phone.registry.items().empty());
  variant->on_shown_changed(true);
  EXPECT_EQ(phone.registry.items().size(), 1u);

  // A separate command table numbers the entry described earlier, and choosing that number clicks
  // its owning button through the form's listener.
  skinner::MenuCommands commands;
  commands.choose(commands.add(described));
  ASSERT_EQ(top.clicks.size(), 1u);
  EXPECT_EQ(top.clicks[0].sender, &play);
}

}  // namespace
