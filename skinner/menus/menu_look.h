#pragma once
// How popup menus look: read from the skin's kind "Menu" when the skin has one, else a
// plain default drawn with the form's default font. Every size is checked against the
// screen, so a skin with missing, negative or oversized values still gives a menu that
// fits and can be read.
//
// Skin keys of the kind "Menu" (sizes are design pixels, scaled like all skin sizes):
//   "Normal"       picture: the menu's background (nine-part); font: the entries' text;
//                  colour: the entries' text
//   "Highlighted"  picture: behind the selected entry; colour: its text
//   "Disabled"     colour: the text of grayed entries
//   "Separator"    picture: a separator (stretched across); colour: the separator line
//   "Check"        picture: the check mark of checked entries
//   "Fill"         colour: the background where "Normal" has no picture
//   "HighlightFill" colour: behind the selected entry where "Highlighted" has no picture
//   "Frame"        colour: the one-pixel frame drawn where "Normal" has no picture
//   "ItemHeight", "SeparatorHeight", "MinWidth"  integers
//   "BorderMin", "BorderMax"  points: the entries' inset from the left/top and from the
//                  right/bottom edges of the menu
//
// Threads: main thread only.
#include <cstdint>

#include "skinner/graphics/color.h"
#include "skinner/graphics/font.h"
#include "skinner/graphics/picture.h"
#include "skinner/graphics/point.h"

namespace skinner {

class Properties;

struct MenuLook {
  Font font;
  Picture background;
  Picture highlight;
  Picture separator;
  Picture check;
  Color text{0x00, 0x00, 0x00, 0};
  Color highlighted_text{0xFF, 0xFF, 0xFF, 0};
  Color disabled_text{0x8C, 0x8C, 0x8C, 0};
  Color fill{0xFF, 0xFF, 0xFF, 0};
  Color highlight_fill{0x31, 0x6A, 0xC5, 0};
  Color frame{0x40, 0x40, 0x40, 0};
  Color separator_line{0xB0, 0xB0, 0xB0, 0};

  // Sizes in screen pixels, all checked (finish()).
  std::int32_t item_height = 0;
  std::int32_t separator_height = 0;
  std::int32_t min_width = 0;
  Point border_min;
  Point border_max;
  // Derived by finish(): the text's line height, the columns of the check mark and of a
  // submenu's arrow, the gap before a shortcut, the height of a scroll strip, the line
  // width (the skin's scale).
  std::int32_t text_height = 0;
  std::int32_t check_width = 0;
  std::int32_t arrow_width = 0;
  std::int32_t shortcut_gap = 0;
  std::int32_t scroll_height = 0;
  std::int32_t line = 1;

  // The default look at the skin's scale with the given font.
  static MenuLook plain(const Font& font, int scale, Point screen);
  // The skin's kind "Menu" over the default look; the default look without it.
  static MenuLook from_skin(Properties& properties, const Font& default_font, Point screen);

  // Replaces sizes that are missing or absurd for the screen and derives the rest.
  // `fallback_font` serves when `font` has no face or its lines are taller than a quarter
  // of the screen.
  void finish(const Font& fallback_font, int scale, Point screen);
};

}  // namespace skinner
