// The popup menu on its own: where its levels go (inside the area, beside their entries,
// scrolling when longer than the area), the keys, the stylus, and looks with absurd sizes.
#include <gtest/gtest.h>

#include "skinner/graphics/canvas_impl.h"
#include "tests/skinner/menus/menu_test_support.h"

namespace popup_menu_test {

using namespace menutest;
using skinner::HAlignment;
using skinner::PopupMenu;
using skinner::VAlignment;

const PixelRect screen_area{0, 0, 240, 320};

bool inside(const PixelRect& inner, const PixelRect& outer) {
  return !inner.empty() && inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}
Point centre(const PixelRect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// A, B (grayed), C (a separator follows), D (a submenu of D1, D2 grayed, D3), E.
std::vector<MenuEntry> sample() {
  return {entry(u"A"), grayed(entry(u"B")), separated(entry(u"C")),
          entry(u"D", {entry(u"D1"), grayed(entry(u"D2")), entry(u"D3")}), entry(u"E")};
}

TEST(PopupMenuPlacement, TheMenuSitsByItsAnchorAndNeverLeavesTheArea) {
  struct Case {
    const char* name;
    Point anchor;
    HAlignment h;
    VAlignment v;
    PixelRect area;
    // Which edges must sit on the anchor (1) or on the area's edge (2); 0 unchecked.
    int left, top, right, bottom;
  };
  const Case cases[] = {
      {"starts at the point", {10, 20}, HAlignment::left, VAlignment::top, screen_area, 1, 1, 0, 0},
      {"ends at the point", {230, 300}, HAlignment::right, VAlignment::bottom, screen_area, 0, 0, 1, 1},
      {"pushed in from the far corner", {235, 315}, HAlignment::left, VAlignment::top, screen_area, 0, 0, 2, 2},
      {"pushed in from the near corner", {5, 5}, HAlignment::right, VAlignment::bottom, screen_area, 2, 2, 0, 0},
      {"above a bar", {240, 294}, HAlignment::right, VAlignment::bottom, {0, 0, 240, 294}, 0, 0, 1, 1},
      {"anchor far outside", {-5000, 9000}, HAlignment::center, VAlignment::vcenter, screen_area, 2, 0, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PopupMenu popup(plain_look(), sample(), c.anchor, c.h, c.v, c.area);
    ASSERT_TRUE(popup.is_open());
    const PixelRect r = popup.level_rect(0);
    EXPECT_TRUE(inside(r, c.area));
    if (c.left == 1) {
      EXPECT_EQ(r.left, c.anchor.x);
    }
    if (c.left == 2) {
      EXPECT_EQ(r.left, c.area.left);
    }
    if (c.top == 1) {
      EXPECT_EQ(r.top, c.anchor.y);
    }
    if (c.top == 2) {
      EXPECT_EQ(r.top, c.area.top);
    }
    if (c.right == 1) {
      EXPECT_EQ(r.right, c.anchor.x);
    }
    if (c.right == 2) {
      EXPECT_EQ(r.right, c.area.right);
    }
    if (c.bottom == 1) {
      EXPECT_EQ(r.bottom, c.anchor.y);
    }
    if (c.bottom == 2) {
      EXPECT_EQ(r.bottom, c.area.bottom);
    }
  }
  // Nothing to show, or nowhere to show it: dismissed at once.
  EXPECT_EQ(PopupMenu(plain_look(), {}, {0, 0}, HAlignment::left, VAlignment::top, screen_area).state(),
            PopupMenu::State::dismissed);
  EXPECT_FALSE(PopupMenu(plain_look(), sample(), {0, 0}, HAlignment::left, VAlignment::top, {}).is_open());
}

TEST(PopupMenuPlacement, ASubmenuOpensBesideItsEntryOnTheSideWithRoom) {
  for (const int x : {0, 239}) {
    SCOPED_TRACE(x);
    PopupMenu popup(plain_look(), sample(), {x, 40}, x == 0 ? HAlignment::left : HAlignment::right, VAlignment::top,
                    screen_area);
    ASSERT_TRUE(popup.pointer_down(centre(popup.entry_rect(0, 3))));
    ASSERT_EQ(popup.depth(), 2u);
    const PixelRect parent = popup.level_rect(0), child = popup.level_rect(1);
    EXPECT_TRUE(inside(child, screen_area));
    if (x == 0)
      EXPECT_GE(child.left, parent.right - 4);  // to the right, overlapping at most the frame
    else
      EXPECT_LE(child.right, parent.left + 4);  // no room on the right: to the left
    // Its first entry is level with the entry that opened it.
    EXPECT_EQ(popup.entry_rect(1, 0).top, popup.entry_rect(0, 3).top);
  }
}

// Keys, from a fresh menu: where the selection ends, how deep the menu is, what is chosen.
TEST(PopupMenuKeys, KeysMoveOpenCloseAndChoose) {
  struct Case {
    const char* name;
    std::vector<Key> keys;
    std::size_t depth;
    int selected;  // in the deepest level
    const char16_t* chosen;
  };
  const Case cases[] = {
      {"Down selects the first", {Key::down}, 1, 0, nullptr},
      {"a grayed entry is skipped", {Key::down, Key::down}, 1, 2, nullptr},
      {"Up from nothing is the last", {Key::up}, 1, 4, nullptr},
      {"Down wraps around", {Key::down, Key::down, Key::down, Key::down, Key::down}, 1, 0, nullptr},
      {"Home and End", {Key::end, Key::home}, 1, 0, nullptr},
      {"Right opens a submenu at its first entry", {Key::end, Key::up, Key::right}, 2, 0, nullptr},
      {"and Down skips its grayed one", {Key::end, Key::up, Key::right, Key::down}, 2, 2, nullptr},
      {"Left closes it", {Key::end, Key::up, Key::right, Key::left}, 1, 3, nullptr},
      {"Escape closes one level", {Key::end, Key::up, Key::right, Key::escape}, 1, 3, nullptr},
      {"Return on a submenu opens it", {Key::end, Key::up, Key::enter}, 2, 0, nullptr},
      {"Return chooses", {Key::end, Key::up, Key::right, Key::enter}, 0, -1, u"D1"},
      {"Return on the first", {Key::down, Key::enter}, 0, -1, u"A"},
      {"Right on a plain entry does nothing", {Key::down, Key::right}, 1, 0, nullptr},
      {"Escape dismisses the last level", {Key::escape}, 0, -1, nullptr},
      {"Backspace is Back", {Key::down, Key::backspace}, 0, -1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PopupMenu popup(plain_look(), sample(), {0, 0}, HAlignment::left, VAlignment::top, screen_area);
    for (Key key : c.keys) popup.key_down(key);
    EXPECT_EQ(popup.depth(), c.depth);
    if (c.depth > 0) {
      EXPECT_EQ(popup.selected(c.depth - 1), c.selected);
    }
    if (c.chosen) {
      ASSERT_NE(popup.chosen(), nullptr);
      EXPECT_EQ(popup.chosen()->id, c.chosen);
    } else {
      EXPECT_EQ(popup.chosen(), nullptr);
    }
  }
}

TEST(PopupMenuKeys, TheAcceleratorLetterChoosesOrVisitsTheEntriesThatShareIt) {
  const std::vector<MenuEntry> entries = {entry(u"&Open"), entry(u"&Save"), entry(u"Save &all"), entry(u"&Send"),
                                          grayed(entry(u"&Print")), entry(u"&Tools", {entry(u"&Options")})};
  auto key_of = [](char c) { return static_cast<Key>(static_cast<int>(Key::a) + (c - 'a')); };
  {
    PopupMenu popup(plain_look(), entries, {0, 0}, HAlignment::left, VAlignment::top, screen_area);
    EXPECT_TRUE(popup.key_down(key_of('s')));  // Save and Send share S: the first is selected
    EXPECT_EQ(popup.selected(0), 1);
    EXPECT_TRUE(popup.key_down(key_of('s')));
    EXPECT_EQ(popup.selected(0), 3);
    EXPECT_TRUE(popup.key_down(key_of('s')));
    EXPECT_EQ(popup.selected(0), 1);
    EXPECT_FALSE(popup.key_down(key_of('p')));  // grayed
    EXPECT_FALSE(popup.key_down(key_of('z')));
    EXPECT_TRUE(popup.is_open());
    EXPECT_TRUE(popup.key_down(key_of('t')));  // the only T: its submenu opens
    EXPECT_EQ(popup.depth(), 2u);
    EXPECT_TRUE(popup.key_down(key_of('o')));  // in the submenu, O is Options
    ASSERT_NE(popup.chosen(), nullptr);
    EXPECT_EQ(popup.chosen()->id, u"Options");
  }
  PopupMenu popup(plain_look(), entries, {0, 0}, HAlignment::left, VAlignment::top, screen_area);
  popup.key_down(key_of('a'));
  ASSERT_NE(popup.chosen(), nullptr);
  EXPECT_EQ(popup.chosen()->id, u"Save all");
}

TEST(PopupMenuStylus, ATapChoosesAPressOutsideDismissesAndGrayedEntriesStay) {
  {
    PopupMenu popup(plain_look(), sample(), {20, 20}, HAlignment::left, VAlignment::top, screen_area);
    // The lift of the tap-and-hold that opened the menu chooses nothing.
    EXPECT_FALSE(popup.pointer_up(centre(popup.entry_rect(0, 0))));
    EXPECT_TRUE(popup.is_open());
    // A grayed entry is neither selected nor chosen.
    popup.pointer_down(centre(popup.entry_rect(0, 1)));
    EXPECT_EQ(popup.selected(0), -1);
    popup.pointer_up(centre(popup.entry_rect(0, 1)));
    EXPECT_TRUE(popup.is_open());
    // Dragged from A to C and lifted there: C.
    popup.pointer_down(centre(popup.entry_rect(0, 0)));
    EXPECT_EQ(popup.selected(0), 0);
    popup.pointer_move(centre(popup.entry_rect(0, 2)));
    EXPECT_EQ(popup.selected(0), 2);
    EXPECT_TRUE(popup.pointer_up(centre(popup.entry_rect(0, 2))));
    ASSERT_NE(popup.chosen(), nullptr);
    EXPECT_EQ(popup.chosen()->id, u"C");
  }
  {
    PopupMenu popup(plain_look(), sample(), {20, 20}, HAlignment::left, VAlignment::top, screen_area);
    // Pressed on A, lifted outside: nothing chosen, still open.
    popup.pointer_down(centre(popup.entry_rect(0, 0)));
    EXPECT_FALSE(popup.pointer_up({2, 2}));
    EXPECT_TRUE(popup.is_open());
    // The submenu opens on the press, and its entry is chosen by a tap.
    popup.pointer_down(centre(popup.entry_rect(0, 3)));
    ASSERT_EQ(popup.depth(), 2u);
    popup.pointer_up(centre(popup.entry_rect(0, 3)));
    EXPECT_TRUE(popup.is_open());
    const Point d3 = centre(popup.entry_rect(1, 2));
    popup.pointer_down(d3);
    popup.pointer_up(d3);
    ASSERT_NE(popup.chosen(), nullptr);
    EXPECT_EQ(popup.chosen()->id, u"D3");
  }
  PopupMenu popup(plain_look(), sample(), {20, 20}, HAlignment::left, VAlignment::top, screen_area);
  EXPECT_TRUE(popup.pointer_down({230, 310}));
  EXPECT_EQ(popup.state(), PopupMenu::State::dismissed);
  EXPECT_TRUE(popup.bounds().empty());
}

TEST(PopupMenuStylus, APassingMouseSelectsInTheDeepestLevelOnly) {
  PopupMenu popup(plain_look(), sample(), {0, 0}, HAlignment::left, VAlignment::top, screen_area);
  popup.key_down(Key::end);
  popup.key_down(Key::up);
  popup.key_down(Key::right);  // D's submenu is open
  ASSERT_EQ(popup.depth(), 2u);
  // Over the first level on the way to the submenu: nothing changes.
  EXPECT_FALSE(popup.pointer_move(centre(popup.entry_rect(0, 4))));
  EXPECT_EQ(popup.depth(), 2u);
  EXPECT_TRUE(popup.pointer_move(centre(popup.entry_rect(1, 2))));
  EXPECT_EQ(popup.selected(1), 2);
}

TEST(PopupMenuStylus, SubmenuOwnersRefillEveryTimeTheyOpen) {
  Owner owner;
  owner.fill = [](int n) { return std::vector<MenuEntry>{entry(u"Fill " + std::u16string(1, u'0' + n))}; };
  MenuEntry tools = entry(u"Tools", {entry(u"stale")});
  tools.owner = &owner;
  Owner silent;  // answers false: the given children stay
  MenuEntry fixed = entry(u"Fixed", {entry(u"kept")});
  fixed.owner = &silent;
  PopupMenu popup(plain_look(), {tools, fixed}, {0, 0}, HAlignment::left, VAlignment::top, screen_area);
  for (int opening = 1; opening <= 2; ++opening) {
    popup.pointer_down(centre(popup.entry_rect(0, 0)));
    ASSERT_EQ(popup.depth(), 2u);
    EXPECT_EQ(popup.entries(1).front().id, u"Fill " + std::u16string(1, u'0' + opening));
    popup.pointer_down(centre(popup.entry_rect(0, 1)));  // the other submenu closes this one
  }
  EXPECT_EQ(owner.popups, 2);
  EXPECT_EQ(popup.entries(1).front().id, u"kept");
  EXPECT_EQ(silent.popups, 2);
}

TEST(PopupMenuScrolling, AMenuLongerThanTheAreaScrollsAndKeepsTheSelectionInSight) {
  std::vector<MenuEntry> many;
  for (int i = 0; i < 100; ++i) many.push_back(entry(u"Entry " + std::u16string(1, u'A' + i % 26)));
  const PixelRect area{0, 0, 240, 294};
  PopupMenu popup(plain_look(), many, {0, 294}, HAlignment::left, VAlignment::bottom, area);
  ASSERT_TRUE(popup.scrolls(0));
  EXPECT_EQ(popup.level_rect(0), (PixelRect{popup.level_rect(0).left, 0, popup.level_rect(0).right, 294}));
  EXPECT_TRUE(popup.entry_rect(0, 99).empty());
  popup.key_down(Key::end);
  EXPECT_EQ(popup.selected(0), 99);
  EXPECT_TRUE(inside(popup.entry_rect(0, 99), area));
  EXPECT_TRUE(popup.entry_rect(0, 0).empty());
  popup.key_down(Key::down);  // wraps to the top, which comes back into sight
  EXPECT_EQ(popup.first_shown(0), 0);
  // The wheel and the strips scroll by entries, within the list.
  EXPECT_TRUE(popup.wheel(centre(popup.level_rect(0)), -3));
  EXPECT_EQ(popup.first_shown(0), 3);
  EXPECT_TRUE(popup.wheel(centre(popup.level_rect(0)), 10));
  EXPECT_EQ(popup.first_shown(0), 0);
  EXPECT_FALSE(popup.wheel(centre(popup.level_rect(0)), 1));
  EXPECT_TRUE(popup.pointer_down({centre(popup.level_rect(0)).x, popup.level_rect(0).bottom - 2}));  // lower strip
  EXPECT_EQ(popup.first_shown(0), 1);
  EXPECT_TRUE(popup.is_open());
  // Every row shown lies inside the level.
  for (int i = 0; i < 100; ++i) {
    const PixelRect row = popup.entry_rect(0, i);
    if (!row.empty()) {
      EXPECT_TRUE(inside(row, popup.level_rect(0))) << i;
    }
  }
}

TEST(PopupMenuScrolling, MenusDeeperThanTheScreenIsWideStayOnIt) {
  // Nine levels, each opened by Right from its only entry.
  MenuEntry deepest = entry(u"Last");
  for (int level = 8; level >= 1; --level)
    deepest = entry(u"Level " + std::u16string(1, u'0' + level) + u" with a long text", {deepest});
  PopupMenu popup(plain_look(), {deepest}, {0, 0}, HAlignment::left, VAlignment::top, screen_area);
  popup.key_down(Key::down);
  for (int i = 0; i < 8; ++i) popup.key_down(Key::right);
  ASSERT_EQ(popup.depth(), 9u);
  for (std::size_t l = 0; l < popup.depth(); ++l) EXPECT_TRUE(inside(popup.level_rect(l), screen_area)) << l;
  popup.key_down(Key::enter);
  ASSERT_NE(popup.chosen(), nullptr);
  EXPECT_EQ(popup.chosen()->id, u"Last");
}

// Paints the menu into a screen of a sentinel colour and answers whether any pixel
// outside `allowed` changed.
bool paints_outside(const PopupMenu& popup, const PixelRect& allowed) {
  skinner::Bitmap screen(240, 320, 0xFF123456u);
  skinner::CanvasImpl canvas(screen, {0, 0}, {240, 320});
  popup.paint(canvas);
  for (int y = 0; y < 320; ++y)
    for (int x = 0; x < 240; ++x) {
      const bool in = x >= allowed.left && x < allowed.right && y >= allowed.top && y < allowed.bottom;
      if (!in && screen.pixel(x, y) != 0xFF123456u) return true;
    }
  return false;
}

TEST(PopupMenuLook, AbsurdSizesGiveAMenuThatFitsAndPaintsOnlyItself) {
  skinner::MenuLook look;
  look.font = test_font();
  look.item_height = -5;
  look.separator_height = 1000000;
  look.min_width = 2000000000;
  look.border_min = {-3, 30000};
  look.border_max = {30000, -30000};
  look.finish(test_font(), 1, {240, 320});
  EXPECT_GT(look.item_height, look.text_height);
  EXPECT_LE(look.separator_height, 320 / 8);
  EXPECT_EQ(look.min_width, 0);
  EXPECT_EQ(look.border_min, (Point{0, 30}));
  EXPECT_EQ(look.border_max, (Point{30, 0}));

  look.min_width = 100000;  // asked for after finish: the area still wins
  PopupMenu popup(look, sample(), {200, 200}, HAlignment::left, VAlignment::top, {0, 0, 240, 294});
  ASSERT_TRUE(popup.is_open());
  EXPECT_TRUE(inside(popup.level_rect(0), {0, 0, 240, 294}));
  popup.key_down(Key::end);
  popup.key_down(Key::up);
  popup.key_down(Key::right);
  for (std::size_t l = 0; l < popup.depth(); ++l) EXPECT_TRUE(inside(popup.level_rect(l), {0, 0, 240, 294}));
  EXPECT_FALSE(paints_outside(popup, popup.bounds()));

  // A font without a face falls back; an empty screen gives the smallest sane sizes.
  skinner::MenuLook faceless;
  faceless.item_height = 7;
  faceless.finish(test_font(), 9, {0, 0});
  EXPECT_TRUE(faceless.font.has_rep());
  EXPECT_GE(faceless.item_height, 1);
}

TEST(PopupMenuLook, APaintedMenuShowsItsSelectionAndGrayedText) {
  skinner::MenuLook look = plain_look();
  PopupMenu popup(look, sample(), {10, 10}, HAlignment::left, VAlignment::top, screen_area);
  popup.key_down(Key::down);
  skinner::Bitmap screen(240, 320, 0xFF000000u);
  skinner::CanvasImpl canvas(screen, {0, 0}, {240, 320});
  popup.paint(canvas);
  const PixelRect a = popup.entry_rect(0, 0), b = popup.entry_rect(0, 1);
  EXPECT_EQ(screen.pixel(a.right - 2, a.top + 1), look.highlight_fill.argb());
  EXPECT_EQ(screen.pixel(b.right - 2, b.top + 1), look.fill.argb());
  bool grayed_text = false, black_text = false;
  for (int y = b.top; y < b.bottom; ++y)
    for (int x = b.left; x < b.right; ++x) grayed_text |= screen.pixel(x, y) == look.disabled_text.argb();
  const PixelRect c = popup.entry_rect(0, 2);
  for (int y = c.top; y < c.bottom; ++y)
    for (int x = c.left; x < c.right; ++x) black_text |= screen.pixel(x, y) == look.text.argb();
  EXPECT_TRUE(grayed_text);
  EXPECT_TRUE(black_text);
  // The frame: the menu's edge in the frame colour, the screen untouched beside it.
  EXPECT_EQ(screen.pixel(popup.level_rect(0).left, popup.level_rect(0).top + 5), look.frame.argb());
  EXPECT_EQ(screen.pixel(popup.level_rect(0).left - 1, popup.level_rect(0).top + 5), 0xFF000000u);
}

}  // namespace
