#pragma once
// The notification interface through which controls report to their containers and
// forms. Every entry's default passes the call on to next_listener() (a control's
// container, a container's listener) and returns its answer; the end of the chain answers
// false. Any class on the way may override an entry to handle it.
//
// Threads: main thread only.
#include <cstdint>
#include <string_view>

#include "skinner/graphics/point.h"

namespace skinner {

class Control;
struct MenuEntry;

// Passed with every click: the stylus point for a stylus click, the control's centre
// otherwise.
struct ClickInfo {
  bool double_tap = false;
  Point point;
};

// A grid cell notification: the point inside the cell (relative to the cell's left edge
// and the row's top), the stylus point as the grid received it, and the flag of the
// stylus operation.
struct CellEvent {
  std::int32_t column = -1;
  std::int32_t row = -1;
  Point point_in_cell;
  Point received_point;
  bool flag = false;
};

// The grid's in-place editor closed.
struct EditResult {
  std::int32_t column = -1;
  std::int32_t row = -1;
  bool accepted = false;
};

class Listener {
 public:
  virtual ~Listener() = default;

  virtual bool on_click(Control& sender, const ClickInfo& info);
  virtual bool on_cell_clicked(Control& sender, const CellEvent& event);
  virtual bool on_cell_context(Control& sender, const CellEvent& event);
  virtual bool on_cell_edited(Control& sender, const EditResult& result);
  virtual bool on_scroll(Control& sender);
  // A command text (menu entries, panels); a button whose id equals it clicks instead.
  virtual bool on_action(std::u16string_view command);
  virtual bool on_value_changing(Control& sender, double value);
  virtual bool on_value_changed(Control& sender);
  virtual bool on_text_changed(Control& sender);
  virtual bool on_header_clicked(Control& sender, const CellEvent& event);
  virtual bool on_header_context(Control& sender, const CellEvent& event);
  virtual bool on_selection_changed(Control& sender);
  virtual bool on_highlight_changed(Control& sender);
  // Raised by take_focus: Control ignores it, Container passes it on, a panel takes the
  // focus in its own container and passes it on.
  virtual bool on_focus_request();
  // A submenu is about to open: its owner fills `entry.children` (emptied before).
  virtual bool on_menu_popup(MenuEntry& entry);

 protected:
  // Where the defaults pass notifications on; null ends the chain.
  virtual Listener* next_listener() = 0;

 private:
  // Calls `entry` on the next listener up the chain; false at its end.
  template <class... Params, class... Args>
  bool pass_on(bool (Listener::*entry)(Params...), Args&&... args);
};

}  // namespace skinner
