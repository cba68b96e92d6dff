#pragma once
// A popup menu drawn by the program itself (Linux has no native menus): the menu of a
// soft key, a toolbar drop-down or a context menu, with its submenus opening beside their
// entries. It lays its levels out inside a screen area it never leaves (a level longer
// than the area scrolls, with a strip at each end), paints them onto a canvas, and runs
// the input of an open menu:
//
//  - keys: Up and Down move to the next entry that can be chosen (grayed entries are
//    skipped; separators are not entries), wrapping around; Home and End go to the first
//    and the last; Right, or Return on a submenu entry, opens the submenu; Left closes
//    it; Escape (and Backspace, the Smartphone's Back) closes one level, the last one
//    dismisses the menu; Return chooses; the accelerator letter after "&" chooses its
//    entry (several entries with the same letter are visited in turn);
//  - stylus: a press outside every level dismisses the menu; a press or a drag on an
//    entry selects it and opens its submenu; lifting on an entry that can be chosen
//    chooses it; a lift without a press of its own (the end of the tap-and-hold that
//    opened a context menu) does nothing; the strips and the wheel scroll.
//
// Before a submenu opens, its entry's owner is offered on_menu_popup with an empty copy
// of the entry; when it answers true its children replace the entry's (those without an
// owner get the entry's).
//
// Coordinates are the screen's. The menu keeps its own copy of the entries; chosen()
// points into it.
//
// Threads: main thread only.
#include <cstdint>
#include <vector>

#include "skinner/controls/alignment.h"
#include "skinner/controls/key.h"
#include "skinner/controls/menu_entry.h"
#include "skinner/graphics/bitmap.h"
#include "skinner/graphics/point.h"
#include "skinner/menus/menu_look.h"
#include "skinner/menus/menu_text.h"

namespace skinner {

class CanvasImpl;

class PopupMenu {
 public:
  enum class State { open, chosen, dismissed };

  // Opens the first level at `anchor`: horizontally the menu starts there (left), is
  // centred on it or ends there (right); vertically likewise (top, vcenter, bottom).
  // Then it is moved inside `area`. An empty menu is dismissed at once.
  PopupMenu(const MenuLook& look, std::vector<MenuEntry> entries, Point anchor, HAlignment horizontal,
            VAlignment vertical, const PixelRect& area);
  PopupMenu(const PopupMenu&) = delete;
  PopupMenu& operator=(const PopupMenu&) = delete;

  State state() const { return state_; }
  bool is_open() const { return state_ == State::open; }
  // The chosen entry while the menu lives; null unless chosen.
  const MenuEntry* chosen() const { return chosen_; }
  void dismiss();

  // Input. Each answers whether what the menu shows changed.
  bool key_down(Key key);
  bool pointer_down(Point point);
  bool pointer_move(Point point);
  bool pointer_up(Point point);
  bool wheel(Point point, int steps);

  // Selects the first entry that can be chosen in the deepest level (menus opened by a
  // key start there).
  void select_first();

  // The area the open levels cover; empty once closed.
  PixelRect bounds() const;
  void paint(CanvasImpl& canvas) const;

  // What is open, for tests and tools.
  std::size_t depth() const { return is_open() ? levels_.size() : 0; }
  PixelRect level_rect(std::size_t level) const { return levels_.at(level).rect; }
  int selected(std::size_t level) const { return levels_.at(level).selected; }
  int first_shown(std::size_t level) const { return levels_.at(level).first; }
  bool scrolls(std::size_t level) const { return levels_.at(level).scrolls; }
  // The entry's row; empty when it is scrolled out of sight.
  PixelRect entry_rect(std::size_t level, int index) const;
  const std::vector<MenuEntry>& entries(std::size_t level) const { return *levels_.at(level).entries; }

 private:
  struct Level {
    std::vector<MenuEntry>* entries = nullptr;
    std::vector<MenuText> texts;
    PixelRect rect;
    int selected = -1;
    int first = 0;  // the first entry shown
    bool scrolls = false;
    int parent = -1;  // the entry of the level before that opened this one
  };
  // Where a point is: a level and an entry of it, or one of its scroll strips.
  struct Hit {
    int level = -1;
    int entry = -1;
    int strip = 0;  // -1 the upper strip, 1 the lower
  };

  void open_level(std::vector<MenuEntry>& entries, Point anchor, HAlignment horizontal, VAlignment vertical,
                  int parent);
  // Opens the submenu of the entry of a level, closing deeper ones; false when it has none.
  bool open_submenu(std::size_t level, int index);
  void close_below(std::size_t level);
  void choose(const MenuEntry& entry);
  // Return on the entry: opens its submenu or chooses it. False when it can do neither.
  bool activate(std::size_t level, int index);
  // Opens the entry's submenu (when not open yet) and selects its first entry.
  bool enter_submenu(std::size_t level, int index);
  bool move_selection(int step);
  bool select_accelerator(char16_t letter);
  bool scroll(Level& level, int rows) const;
  void make_visible(Level& level, int index) const;
  Hit hit(Point point) const;
  // The stylus (pressed) or a passing mouse over an entry: selects it, closes a submenu
  // of another entry, and with a press opens the entry's own.
  bool track(const Hit& hit, bool pressed);

  // Geometry of a level.
  std::int32_t entries_top(const Level& level) const;
  std::int32_t entries_bottom(const Level& level) const;
  std::int32_t row_height(const Level& level, int index) const;
  int last_first(const Level& level) const;
  void paint_level(CanvasImpl& canvas, const Level& level) const;

  MenuLook look_;
  std::vector<MenuEntry> root_;
  PixelRect area_;
  std::vector<Level> levels_;
  State state_ = State::open;
  const MenuEntry* chosen_ = nullptr;
  bool pressed_ = false;
};

// True when the entry can be chosen or opened.
inline bool can_choose(const MenuEntry& entry) { return entry.enabled; }

}  // namespace skinner
