/*
 * Runs a cascading popup as a stack of levels: the root entries, and for each open submenu a level
 * that points into its parent entry's children and remembers the parent's index. Key, pointer and
 * wheel events act on the levels and report whether anything changed, leaving the menu open,
 * chosen (with a pointer to the chosen entry) or dismissed. A level's rectangle is fixed when it
 * opens; its row rectangles are derived from its first visible index, so scrolling moves only that
 * index.
 */
#include "skinner/menus/popup_menu.h"

#include <algorithm>

#include "skinner/controls/listener.h"
#include "skinner/graphics/canvas_impl.h"
#include "skinner/menus/menu_filling.h"

namespace skinner {
namespace {

bool inside(const PixelRect& r, Point p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// Alignment 0 starts the box at the anchor, 1 centres it, 2 ends it there: anchor 100 and extent
// 40 give 100, 80 or 60.
std::int32_t place_axis(std::int32_t anchor, std::int32_t extent, int alignment) {
  if (alignment == 1) return anchor - extent / 2;
  if (alignment == 2) return anchor - extent;
  return anchor;
}

// Keeps [start, start + extent) inside [low, high) as far as it fits; a box larger than
// the range starts at its beginning.
std::int32_t keep_inside(std::int32_t start, std::int32_t extent, std::int32_t low, std::int32_t high) {
  // Example: start 90 and extent 40 in [0, 100) give 60; extent 150 gives 0, so an oversized box
  // overflows past high.
  return std::max(low, std::min(start, high - extent));
}

// A triangle pointing right (direction 0), up (1) or down (2), centred in the box.
void draw_triangle(CanvasImpl& canvas, Point position, Point size, int direction, Color colour) {
  // half is the number of pixel lines, line k being 2*(half-k)-1 long; a 12 by 12 box gives lines
  // of 7, 5, 3 and 1 pixels.
  const std::int32_t half = std::max(std::min(size.x, size.y) / 3, 2);
  const Point centre{position.x + size.x / 2, position.y + size.y / 2};
  for (std::int32_t k = 0; k < half; ++k) {
    const std::int32_t extent = 2 * (half - k) - 1;
    if (direction == 0)
      canvas.fill_rect({centre.x - half / 2 + k, centre.y - (extent / 2)}, {1, extent}, colour);
    else if (direction == 1)
      canvas.fill_rect({centre.x - extent / 2, centre.y + half / 2 - k}, {extent, 1}, colour);
    else
      canvas.fill_rect({centre.x - extent / 2, centre.y - half / 2 + k}, {extent, 1}, colour);
  }
}

// A check mark: a short stroke down to the right, then a long one up to the right.
void draw_tick(CanvasImpl& canvas, Point position, Point size, std::int32_t line, Color colour) {
  // c is the side of the square holding the tick; knee is where the short stroke ends and the long
  // one starts, each drawn column by column with a stroke of one and a half line widths, at least
  // 2.
  const std::int32_t c = std::max(std::min(size.x, size.y) / 2, 3);
  const Point origin{position.x + (size.x - c) / 2, position.y + (size.y - c) / 2};
  const std::int32_t stroke = std::max(line + line / 2, 2);
  const std::int32_t knee = c / 3;
  for (std::int32_t x = 0; x <= knee; ++x)
    canvas.fill_rect({origin.x + x, origin.y + c / 2 + x * (c / 2) / std::max(knee, 1) - stroke / 2}, {1, stroke},
                     colour);
  for (std::int32_t x = knee; x <= c; ++x)
    canvas.fill_rect({origin.x + x, origin.y + c - (x - knee) * c / std::max(c - knee, 1) - stroke / 2}, {1, stroke},
                     colour);
}

}  // namespace

PopupMenu::PopupMenu(const MenuLook& look, std::vector<MenuEntry> entries, Point anchor, HAlignment horizontal,
                     VAlignment vertical, const PixelRect& area)
    : look_(look), root_(std::move(entries)), area_(area) {
  // An empty entry list or area leaves the menu dismissed at once, with no level.
  if (root_.empty() || area_.empty()) {
    state_ = State::dismissed;
    return;
  }
  open_level(root_, anchor, horizontal, vertical, -1);
}

void PopupMenu::open_level(std::vector<MenuEntry>& entries, Point anchor, HAlignment horizontal, VAlignment vertical,
                           int parent) {
  Level level;
  // A level points into the vector it shows, so that vector must not be refilled while the level
  // is open; open_submenu closes deeper levels before refilling children.
  level.entries = &entries;
  level.parent = parent;
  level.texts.reserve(entries.size());
  std::int32_t text_width = 0, shortcut_width = 0;
  std::int64_t content = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    MenuText text = parse_menu_text(entries[i].text);
    // A shortcut after a tab in the text wins over the entry's shortcut_text.
    if (text.shortcut.empty() && entries[i].has_shortcut) text.shortcut = entries[i].shortcut_text;
    text_width = std::max(text_width, look_.font.measure_text(text.text).x);
    shortcut_width = std::max(shortcut_width, look_.font.measure_text(text.shortcut).x);
    level.texts.push_back(std::move(text));
  }
  for (int i = 0; i < static_cast<int>(entries.size()); ++i) content += row_height(level, i);

  // A text is drawn whole only in a box wider than itself: one pixel of air at least.
  std::int64_t width = std::int64_t{look_.border_min.x} + look_.check_width + text_width + look_.line +
                       (shortcut_width > 0 ? look_.shortcut_gap + shortcut_width : 0) + look_.arrow_width +
                       look_.border_max.x;
  width = std::clamp<std::int64_t>(std::max<std::int64_t>(width, look_.min_width), 1, area_.width());
  std::int64_t height = std::int64_t{look_.border_min.y} + content + look_.border_max.y;
  // A level taller than the area is cut to it and scrolls; its two scroll strips then take room
  // from the entries.
  if (height > area_.height()) {
    level.scrolls = true;
    height = area_.height();
  }
  const auto w = static_cast<std::int32_t>(width), h = static_cast<std::int32_t>(height);

  Point at{place_axis(anchor.x, w, static_cast<int>(horizontal)), place_axis(anchor.y, h, static_cast<int>(vertical))};
  // A submenu ignores the anchor and alignments and is placed from its parent, still the last
  // level pushed.
  if (parent >= 0) {
    // Beside the parent entry: to its right when there is room, else to its left.
    const Level& above = levels_.back();
    const PixelRect row = entry_rect(levels_.size() - 1, parent);
    const std::int32_t overlap = look_.line * 2;
    at.x = above.rect.right - overlap;
    if (at.x + w > area_.right) at.x = above.rect.left - w + overlap;
    // The first row lines up with the parent row, hence the subtracted top border; a parent row
    // scrolled out of view falls back to the parent's top.
    at.y = (row.empty() ? above.rect.top : row.top) - look_.border_min.y;
  }
  at.x = keep_inside(at.x, w, area_.left, area_.right);
  at.y = keep_inside(at.y, h, area_.top, area_.bottom);
  level.rect = PixelRect{at.x, at.y, at.x + w, at.y + h};
  levels_.push_back(std::move(level));
}

bool PopupMenu::open_submenu(std::size_t level_index, int index) {
  MenuEntry& entry = (*levels_[level_index].entries)[static_cast<std::size_t>(index)];
  if (!can_choose(entry) || entry.children.empty()) return false;
  // A submenu already open keeps its selection and scroll rather than being refilled.
  if (levels_.size() > level_index + 1 && levels_[level_index + 1].parent == index) return false;  // open already
  close_below(level_index);
  // An owned entry asks its owner for children at every opening; the owner works on a copy without
  // children, and only a true return replaces them. Nothing opens when no children result.
  if (entry.owner) {
    MenuEntry filled = entry;
    filled.children.clear();
    if (entry.owner->on_menu_popup(filled)) {
      entry.children = std::move(filled.children);
      adopt_children(entry);
    }
    if (entry.children.empty()) return false;
  }
  open_level(entry.children, {}, HAlignment::left, VAlignment::top, index);
  return true;
}

void PopupMenu::close_below(std::size_t level) {
  if (levels_.size() > level + 1) levels_.resize(level + 1);
}

void PopupMenu::choose(const MenuEntry& entry) {
  state_ = State::chosen;
  // chosen_ points at the entry inside the menu's own vectors rather than copying it.
  chosen_ = &entry;
  pressed_ = false;
}

void PopupMenu::dismiss() {
  if (state_ == State::open) state_ = State::dismissed;
  pressed_ = false;
}

bool PopupMenu::activate(std::size_t level, int index) {
  const MenuEntry& entry = (*levels_[level].entries)[static_cast<std::size_t>(index)];
  if (!can_choose(entry)) return false;
  if (entry.children.empty()) {
    choose(entry);
    return true;
  }
  // An entry with children is opened and entered rather than chosen.
  return enter_submenu(level, index);
}

bool PopupMenu::enter_submenu(std::size_t level, int index) {
  const MenuEntry& entry = (*levels_[level].entries)[static_cast<std::size_t>(index)];
  if (!can_choose(entry) || entry.children.empty()) return false;
  const bool open_already = levels_.size() > level + 1 && levels_[level + 1].parent == index;
  if (!open_already && !open_submenu(level, index)) return false;
  select_first();
  return true;
}

void PopupMenu::select_first() {
  if (!is_open()) return;
  Level& level = levels_.back();
  const auto& entries = *level.entries;
  for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
    if (!can_choose(entries[static_cast<std::size_t>(i)])) continue;
    level.selected = i;
    make_visible(level, i);
    return;
  }
}

bool PopupMenu::move_selection(int step) {
  Level& level = levels_.back();
  const int count = static_cast<int>(level.entries->size());
  // Without a selection the search starts just outside the list, so the first step lands on entry
  // 0 going down or the last entry going up.
  int i = level.selected >= 0 ? level.selected : (step > 0 ? -1 : count);
  for (int tries = 0; tries < count; ++tries) {
    // The double modulo wraps both ways: with 5 entries, index 0 and step -1 give 4, index 4 and
    // step 1 give 0.
    i = ((i + step) % count + count) % count;
    if (!can_choose((*level.entries)[static_cast<std::size_t>(i)])) continue;
    // Coming back to the selection means no other entry can be chosen, which counts as no change.
    if (i == level.selected) return false;
    level.selected = i;
    make_visible(level, i);
    return true;
  }
  return false;
}

bool PopupMenu::select_accelerator(char16_t letter) {
  const std::size_t deepest = levels_.size() - 1;
  Level& level = levels_[deepest];
  std::vector<int> matches;
  for (int i = 0; i < static_cast<int>(level.texts.size()); ++i)
    if (can_choose((*level.entries)[static_cast<std::size_t>(i)]) &&
        accelerator_of(level.texts[static_cast<std::size_t>(i)]) == letter)
      matches.push_back(i);
  if (matches.empty()) return false;
  // A letter owned by one usable entry activates it as Enter would; several sharing it are only
  // cycled through.
  if (matches.size() == 1) {
    level.selected = matches.front();
    make_visible(level, level.selected);
    activate(deepest, matches.front());
    return true;
  }
  // Several share the letter: the next one after the selection.
  const auto next = std::upper_bound(matches.begin(), matches.end(), level.selected);
  level.selected = next == matches.end() ? matches.front() : *next;
  make_visible(level, level.selected);
  return true;
}

bool PopupMenu::key_down(Key key) {
  if (!is_open()) return false;
  const std::size_t deepest = levels_.size() - 1;
  Level& level = levels_[deepest];
  switch (key) {
    case Key::down:
      return move_selection(1);
    case Key::up:
      return move_selection(-1);
    case Key::home:
    case Key::end: {
      const int before = level.selected;
      // Home and End start just outside the list and reuse move_selection; when nothing can be
      // chosen the old selection comes back, and a change is reported only when the selection
      // moved.
      level.selected = key == Key::home ? -1 : static_cast<int>(level.entries->size());
      if (!move_selection(key == Key::home ? 1 : -1)) level.selected = before;
      return level.selected != before;
    }
    case Key::right:
      if (level.selected < 0) return false;
      return enter_submenu(deepest, level.selected);
    case Key::left:
      if (deepest == 0) return false;
      close_below(deepest - 1);
      return true;
    case Key::escape:
    case Key::backspace:
      // Escape and Backspace close one level at a time and dismiss only from the root.
      if (deepest == 0) {
        dismiss();
      } else {
        close_below(deepest - 1);
      }
      return true;
    case Key::enter:
      if (level.selected < 0) return false;
      return activate(deepest, level.selected);
    default:
      break;
  }
  // These ranges rely on Key::a to Key::z and Key::digit_0 to Key::digit_9 being consecutive
  // values; the offset gives the upper-case letter or digit that accelerator_of returns.
  const auto code = static_cast<std::int32_t>(key);
  if (code >= static_cast<std::int32_t>(Key::a) && code <= static_cast<std::int32_t>(Key::z))
    return select_accelerator(static_cast<char16_t>(u'A' + (code - static_cast<std::int32_t>(Key::a))));
  if (code >= static_cast<std::int32_t>(Key::digit_0) && code <= static_cast<std::int32_t>(Key::digit_9))
    return select_accelerator(static_cast<char16_t>(u'0' + (code - static_cast<std::int32_t>(Key::digit_0))));
  return false;
}

PopupMenu::Hit PopupMenu::hit(Point point) const {
  // Levels are searched from the deepest down, since a submenu may overlap its parent.
  for (int l = static_cast<int>(levels_.size()) - 1; l >= 0; --l) {
    const Level& level = levels_[static_cast<std::size_t>(l)];
    if (!inside(level.rect, point)) continue;
    Hit h;
    h.level = l;
    // In a scrolling level the bands above and below the entries are the strips: -1 up, 1 down.
    if (level.scrolls && point.y < entries_top(level)) {
      h.strip = -1;
      return h;
    }
    if (level.scrolls && point.y >= entries_bottom(level)) {
      h.strip = 1;
      return h;
    }
    for (int i = level.first; i < static_cast<int>(level.entries->size()); ++i) {
      const PixelRect row = entry_rect(static_cast<std::size_t>(l), i);
      // The first empty row marks the end of what is visible.
      if (row.empty()) break;
      if (inside(row, point)) {
        h.entry = i;
        break;
      }
    }
    return h;
  }
  return {};
}

bool PopupMenu::pointer_down(Point point) {
  if (!is_open()) return false;
  const Hit h = hit(point);
  // A press outside every level dismisses the menu and counts as handled.
  if (h.level < 0) {
    dismiss();
    return true;
  }
  pressed_ = true;
  // A press on a strip scrolls by one row.
  if (h.strip != 0) return scroll(levels_[static_cast<std::size_t>(h.level)], h.strip);
  return track(h, true);
}

bool PopupMenu::pointer_move(Point point) {
  if (!is_open()) return false;
  const Hit h = hit(point);
  if (h.level < 0 || h.entry < 0) return false;
  // Without a press (a mouse passing over) only the deepest level follows, so that an
  // open submenu stays open while the pointer travels to it.
  if (!pressed_ && static_cast<std::size_t>(h.level) + 1 != levels_.size()) return false;
  return track(h, pressed_);
}

bool PopupMenu::track(const Hit& h, bool pressed) {
  const auto l = static_cast<std::size_t>(h.level);
  if (h.entry < 0) return false;
  bool changed = false;
  // Pointing at another entry of a level whose submenu is open closes that submenu.
  if (levels_.size() > l + 1 && levels_[l + 1].parent != h.entry) {
    close_below(l);
    changed = true;
  }
  const MenuEntry& entry = (*levels_[l].entries)[static_cast<std::size_t>(h.entry)];
  // An entry that can't be chosen clears the selection rather than leaving the old one
  // highlighted.
  const int wanted = can_choose(entry) ? h.entry : -1;
  if (levels_[l].selected != wanted) {
    levels_[l].selected = wanted;
    changed = true;
  }
  if (pressed && wanted >= 0 && !entry.children.empty()) changed = open_submenu(l, h.entry) || changed;
  return changed;
}

bool PopupMenu::pointer_up(Point point) {
  // A release counts only after a pointer_down that hit a level; choose and dismiss also clear the
  // press.
  if (!is_open() || !pressed_) return false;
  pressed_ = false;
  const Hit h = hit(point);
  if (h.level < 0 || h.entry < 0) return false;
  const MenuEntry& entry = (*levels_[static_cast<std::size_t>(h.level)].entries)[static_cast<std::size_t>(h.entry)];
  // Releasing over an entry with children chooses nothing; the submenu opened by the press stays
  // open.
  if (!can_choose(entry) || !entry.children.empty()) return false;
  choose(entry);
  return true;
}

bool PopupMenu::wheel(Point point, int steps) {
  if (!is_open() || steps == 0) return false;
  const Hit h = hit(point);
  // The level under the pointer scrolls, or the deepest one when the pointer is outside all
  // levels; positive steps scroll up.
  Level& level = levels_[h.level >= 0 ? static_cast<std::size_t>(h.level) : levels_.size() - 1];
  return scroll(level, -steps);
}

bool PopupMenu::scroll(Level& level, int rows) const {
  if (!level.scrolls) return false;
  // first stays between 0 and last_first, the lowest start from which the last entry still shows.
  const int first = std::clamp(level.first + rows, 0, last_first(level));
  if (first == level.first) return false;
  level.first = first;
  return true;
}

void PopupMenu::make_visible(Level& level, int index) const {
  if (!level.scrolls) return;
  // An entry above the window becomes the first row; one below advances first a row at a time
  // until it fits or the last possible start is reached.
  if (index < level.first) {
    level.first = index;
    return;
  }
  const int limit = last_first(level);
  // The level's index comes from its address, so level must be an element of levels_.
  const std::size_t l = static_cast<std::size_t>(&level - levels_.data());
  while (level.first < index && level.first < limit && entry_rect(l, index).empty()) ++level.first;
}

std::int32_t PopupMenu::entries_top(const Level& level) const {
  return level.rect.top + look_.border_min.y + (level.scrolls ? look_.scroll_height : 0);
}

std::int32_t PopupMenu::entries_bottom(const Level& level) const {
  return level.rect.bottom - look_.border_max.y - (level.scrolls ? look_.scroll_height : 0);
}

std::int32_t PopupMenu::row_height(const Level& level, int index) const {
  const auto& entries = *level.entries;
  const bool separator =
      entries[static_cast<std::size_t>(index)].separator_after && static_cast<std::size_t>(index) + 1 < entries.size();
  return look_.item_height + (separator ? look_.separator_height : 0);
}

int PopupMenu::last_first(const Level& level) const {
  const int count = static_cast<int>(level.entries->size());
  const std::int64_t room = std::int64_t{entries_bottom(level)} - entries_top(level);
  std::int64_t used = 0;
  int first = count;
  while (first > 0) {
    // The last entry's separator never counts, so the walk starts with a bare item height, then
    // adds earlier rows with their separators. Example: room 100, item height 20, 8 entries
    // without separators give first 3.
    const std::int64_t row = first == count ? look_.item_height : row_height(level, first - 1);
    if (used + row > room) break;
    used += row;
    --first;
  }
  // When not even one row fits, first is still count and is clamped to the last entry.
  return std::clamp(first, 0, std::max(count - 1, 0));
}

PixelRect PopupMenu::entry_rect(std::size_t l, int index) const {
  const Level& level = levels_.at(l);
  // Entries above first, and rows whose item would reach past the entries' bottom, get no
  // rectangle; a row covers the item only, not the separator below it.
  if (index < level.first || index >= static_cast<int>(level.entries->size())) return {};
  std::int64_t y = entries_top(level);
  for (int i = level.first; i < index; ++i) y += row_height(level, i);
  const std::int64_t bottom = y + look_.item_height;
  if (bottom > entries_bottom(level)) return {};
  return PixelRect{level.rect.left + look_.border_min.x, static_cast<std::int32_t>(y),
                   level.rect.right - look_.border_max.x, static_cast<std::int32_t>(bottom)};
}

PixelRect PopupMenu::bounds() const {
  PixelRect all;
  if (!is_open()) return all;
  for (const Level& level : levels_) {
    if (level.rect.empty()) continue;
    all = all.empty() ? level.rect
                      : PixelRect{std::min(all.left, level.rect.left), std::min(all.top, level.rect.top),
                                  std::max(all.right, level.rect.right), std::max(all.bottom, level.rect.bottom)};
  }
  return all;
}

void PopupMenu::paint(CanvasImpl& canvas) const {
  if (!is_open()) return;
  for (const Level& level : levels_) paint_level(canvas, level);
}

void PopupMenu::paint_level(CanvasImpl& canvas, const Level& level) const {
  const PixelRect r = level.rect;
  const Point position{r.left, r.top}, size{r.width(), r.height()};
  // Without a background picture the menu is a frame-coloured rectangle with a fill inset one line
  // width on each side.
  if (look_.background.has_bitmap()) {
    canvas.draw_picture(look_.background, position, size);
  } else {
    canvas.fill_rect(position, size, look_.frame);
    canvas.fill_rect(position + Point{look_.line, look_.line}, size - Point{2 * look_.line, 2 * look_.line},
                     look_.fill);
  }
  canvas.push_clip(position, size);
  const std::size_t l = static_cast<std::size_t>(&level - levels_.data());
  const auto& entries = *level.entries;
  const std::int32_t inner_left = r.left + look_.border_min.x, inner_right = r.right - look_.border_max.x;
  for (int i = level.first; i < static_cast<int>(entries.size()); ++i) {
    const PixelRect row = entry_rect(l, i);
    if (row.empty()) break;
    const MenuEntry& entry = entries[static_cast<std::size_t>(i)];
    const MenuText& text = level.texts[static_cast<std::size_t>(i)];
    const bool highlighted = i == level.selected && can_choose(entry);
    const Point row_position{row.left, row.top}, row_size{row.width(), row.height()};
    if (highlighted) {
      if (look_.highlight.has_bitmap())
        canvas.draw_picture(look_.highlight, row_position, row_size);
      else
        canvas.fill_rect(row_position, row_size, look_.highlight_fill);
    }
    const Color colour = !entry.enabled ? look_.disabled_text : highlighted ? look_.highlighted_text : look_.text;
    if (entry.checked) {
      const Point box{look_.check_width, look_.item_height};
      if (look_.check.has_bitmap()) {
        const Point picture = look_.check.size();
        // A check picture larger than its box is drawn at the box's size, otherwise at its own,
        // centred either way.
        const Point shown{std::min(picture.x, box.x), std::min(picture.y, box.y)};
        canvas.draw_picture(look_.check, row_position + Point{(box.x - shown.x) / 2, (box.y - shown.y) / 2}, shown);
      } else {
        draw_tick(canvas, row_position, box, look_.line, colour);
      }
    }
    const std::int32_t text_left = row.left + look_.check_width;
    const std::int32_t arrow_left = row.right - look_.arrow_width;
    const std::int32_t shortcut_width = text.shortcut.empty() ? 0 : look_.font.measure_text(text.shortcut).x;
    // The text gets what is left between the check and arrow columns after the shortcut and its
    // gap, never a negative width.
    const std::int32_t text_width =
        std::max(arrow_left - text_left - (shortcut_width > 0 ? shortcut_width + look_.shortcut_gap : 0), 0);
    canvas.draw_text_ellipsis(look_.font, text.text, colour, {text_left, row.top}, {text_width, look_.item_height}, 0,
                              1);
    if (text.accelerator >= 0) {
      const auto at = static_cast<std::size_t>(text.accelerator);
      const std::int32_t x = text_left + look_.font.measure_text(std::u16string_view(text.text).substr(0, at)).x;
      const std::int32_t w = look_.font.measure_text(std::u16string_view(text.text).substr(at, 1)).x;
      // The underline sits one line width above the bottom of the vertically centred text; one
      // that would pass the shown width, cut by the ellipsis, is not drawn.
      const std::int32_t y = row.top + (look_.item_height + look_.text_height) / 2 - look_.line;
      if (x + w <= text_left + text_width) canvas.fill_rect({x, y}, {w, look_.line}, colour);
    }
    if (shortcut_width > 0)
      canvas.draw_text(look_.font, text.shortcut, colour, {arrow_left - shortcut_width, row.top},
                       {shortcut_width, look_.item_height}, 0, 1);
    if (!entry.children.empty())
      draw_triangle(canvas, {arrow_left, row.top}, {look_.arrow_width, look_.item_height}, 0, colour);
    if (entry.separator_after && static_cast<std::size_t>(i) + 1 < entries.size()) {
      // The separator fills the separator_height band that row_height reserved below the row;
      // without a picture it is a line inset one line width and centred in the band.
      const Point at{inner_left, row.bottom}, extent{inner_right - inner_left, look_.separator_height};
      if (look_.separator.has_bitmap())
        canvas.draw_picture(look_.separator, at, extent);
      else
        canvas.fill_rect({at.x + look_.line, at.y + (extent.y - look_.line) / 2},
                         {extent.x - 2 * look_.line, look_.line}, look_.separator_line);
    }
  }
  if (level.scrolls) {
    const Point strip{inner_right - inner_left, look_.scroll_height};
    // Each strip's triangle uses the text colour while more can scroll that way and the disabled
    // colour at the end.
    const bool up = level.first > 0, down = level.first < last_first(level);
    draw_triangle(canvas, {inner_left, entries_top(level) - strip.y}, strip, 1, up ? look_.text : look_.disabled_text);
    draw_triangle(canvas, {inner_left, entries_bottom(level)}, strip, 2, down ? look_.text : look_.disabled_text);
  }
  canvas.pop_clip();
}

}  // namespace skinner
