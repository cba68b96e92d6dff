#pragma once
// The text of a menu entry as menus show it. "&" marks the accelerator letter that follows
// it and is not shown ("&&" shows one "&"); a tab character starts a shortcut text shown
// right-aligned after the text.
//
// Threads: any.
#include <string>
#include <string_view>

namespace skinner {

struct MenuText {
  std::u16string text;
  std::u16string shortcut;
  // Index in `text` of the accelerator letter; -1 for none.
  int accelerator = -1;
};

// The first single "&" marks the accelerator (only a letter or a digit can be typed); a
// lone "&" at the end is dropped.
MenuText parse_menu_text(std::u16string_view text);
// The text without its markers, and without a shortcut part.
std::u16string text_without_markers(std::u16string_view text);
// The accelerator as a key letter or digit, upper-case ('A'..'Z', '0'..'9'); 0 for none.
char16_t accelerator_of(const MenuText& text);

}  // namespace skinner
