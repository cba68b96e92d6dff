/*
 * Splits a menu entry's raw text into the shown text, the shortcut and the accelerator's position,
 * and turns an accelerator into an upper-case key letter.
 */
#include "skinner/menus/menu_text.h"

namespace skinner {
namespace {

char16_t key_letter(char16_t c) {
  if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - u'a' + u'A');
  if ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')) return c;
  return 0;
}

}  // namespace

MenuText parse_menu_text(std::u16string_view text) {
  MenuText out;
  // Only the first tab splits; any later tab stays inside the shortcut.
  const std::size_t tab = text.find(u'\t');
  if (tab != std::u16string_view::npos) {
    out.shortcut = std::u16string(text.substr(tab + 1));
    text = text.substr(0, tab);
  }
  out.text.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c != u'&') {
      out.text.push_back(c);
      continue;
    }
    if (i + 1 >= text.size()) break;  // a lone marker at the end
    ++i;
    // The index is taken before the letter is appended, so it points at that letter in the shown
    // text. Example: "Fi&le" gives "File" with accelerator 2; "A&&B" gives "A&B" and none.
    if (text[i] != u'&' && out.accelerator < 0) out.accelerator = static_cast<int>(out.text.size());
    out.text.push_back(text[i]);
  }
  return out;
}

std::u16string text_without_markers(std::u16string_view text) { return parse_menu_text(text).text; }

char16_t accelerator_of(const MenuText& text) {
  if (text.accelerator < 0 || static_cast<std::size_t>(text.accelerator) >= text.text.size()) return 0;
  return key_letter(text.text[static_cast<std::size_t>(text.accelerator)]);
}

}  // namespace skinner
