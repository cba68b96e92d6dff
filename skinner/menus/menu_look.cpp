#include "skinner/menus/menu_look.h"

#include <algorithm>

#include "skinner/skin/properties.h"

namespace skinner {
namespace {

constexpr std::u16string_view kind = u"Menu";

// A size the skin gave, or the default when it is missing (negative) or beyond `limit`.
std::int32_t checked(std::int32_t value, std::int32_t minimum, std::int32_t limit, std::int32_t fallback) {
  if (value < minimum || value > limit) return fallback;
  return value;
}

}  // namespace

MenuLook MenuLook::plain(const Font& font, int scale, Point screen) {
  MenuLook look;
  look.font = font;
  look.item_height = -1;
  look.separator_height = -1;
  look.border_min = {2 * scale, 2 * scale};
  look.border_max = look.border_min;
  look.finish(font, scale, screen);
  return look;
}

MenuLook MenuLook::from_skin(Properties& properties, const Font& default_font, Point screen) {
  const int scale = std::max(properties.scale(), 1);
  MenuLook look = plain(default_font, scale, screen);
  if (!properties.is_valid() || properties.impl().find_kind(kind) == 0) return look;
  auto picture = [&](std::u16string_view key) { return properties.get_picture(u"", kind, key, Picture()); };
  auto colour = [&](std::u16string_view key, Color fallback) { return properties.get_color(u"", kind, key, fallback); };
  look.background = picture(u"Normal");
  look.highlight = picture(u"Highlighted");
  look.separator = picture(u"Separator");
  look.check = picture(u"Check");
  look.font = properties.get_font(u"", kind, u"Normal", default_font);
  look.text = colour(u"Normal", look.text);
  look.highlighted_text = colour(u"Highlighted", look.highlighted_text);
  look.disabled_text = colour(u"Disabled", look.disabled_text);
  look.separator_line = colour(u"Separator", look.separator_line);
  look.fill = colour(u"Fill", look.fill);
  look.highlight_fill = colour(u"HighlightFill", look.highlight_fill);
  look.frame = colour(u"Frame", look.frame);
  look.item_height = properties.get_int(u"", kind, u"ItemHeight", -1);
  look.separator_height = properties.get_int(u"", kind, u"SeparatorHeight", -1);
  look.min_width = properties.get_int(u"", kind, u"MinWidth", 0);
  look.border_min = properties.get_point(u"", kind, u"BorderMin", look.border_min);
  look.border_max = properties.get_point(u"", kind, u"BorderMax", look.border_min);
  look.finish(default_font, scale, screen);
  return look;
}

void MenuLook::finish(const Font& fallback_font, int scale, Point screen) {
  scale = std::clamp(scale, 1, 4);
  const std::int32_t width = std::max(screen.x, 1), height = std::max(screen.y, 1);
  // A font without a face, or one whose lines would not fit an entry's largest height,
  // gives way to the fallback.
  if (!font.has_rep() || font.measure_text(u"Ag").y > height / 4) font = fallback_font;
  text_height = std::clamp(font.measure_text(u"Ag").y, 0, height / 4);
  line = scale;
  // An entry holds its text with a little air; a skin's height counts when it is at
  // least one pixel and at most a quarter of the screen.
  item_height = checked(item_height, 1, height / 4, std::max(text_height + 6 * scale, 8 * scale));
  separator_height = checked(separator_height, 1, height / 8, 7 * scale);
  min_width = checked(min_width, 0, width, 0);
  // Borders may take at most an eighth of the screen each.
  const std::int32_t border_limit = std::min(width, height) / 8;
  auto clamp_border = [&](Point p) {
    return Point{std::clamp(p.x, 0, border_limit), std::clamp(p.y, 0, border_limit)};
  };
  border_min = clamp_border(border_min);
  border_max = clamp_border(border_max);
  check_width = std::min(item_height, 24 * scale);
  arrow_width = std::max(item_height * 2 / 3, 8 * scale);
  shortcut_gap = 12 * scale;
  scroll_height = std::clamp(item_height / 2, 6 * scale, std::max(height / 8, 1));
}

}  // namespace skinner
