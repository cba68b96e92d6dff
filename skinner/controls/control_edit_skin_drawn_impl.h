#pragma once
// The Pocket PC edit field, edited the desktop way: typed text replaces the selection;
// Left, Right, Home and End move the caret (by words with Control, selecting with
// Shift); Backspace and Delete delete; Control+A, C, X and V select all, copy, cut and
// paste through the system clipboard. The stylus places the caret, drags a selection
// (Shift extends it) and selects a word with a double tap. A tap-and-hold or the Apps
// key opens the context menu (Cut, Copy, Paste, Delete, Select All; the entries that
// cannot act are grayed). The caret blinks on the control's timer while the field has
// the focus, and the input panel is raised then unless the field is read-only.
//
// Copying and cutting are refused while a password character hides the text; a
// read-only field still moves, selects and copies.
//
// Threads: main thread only.
#include <cstdint>
#include <string_view>

#include "skinner/controls/control_edit_impl.h"

namespace skinner {

class ControlEditSkinDrawnImpl final : public ControlEditImpl {
 public:
  // Half the caret's blink: it is shown for one tick, hidden for the next.
  static constexpr double blink_seconds = 0.53;

  // What the context menu and the Control keys do.
  enum class Command { cut, copy, paste, remove, select_all };

  explicit ControlEditSkinDrawnImpl(ControlEdit& edit);
  // Stops the blink.
  ~ControlEditSkinDrawnImpl() override;

  void set_read_only(bool flag) override;
  void on_focus_gained() override;
  void on_focus_lost() override;
  bool on_text(std::u16string_view text) override;
  bool on_key_down(Key key) override;
  void on_timer() override;
  void on_pointer_down(Point point, bool double_tap) override;
  void on_pointer_move(Point point) override;
  void on_pointer_up(Point point, bool double_tap) override;
  void on_hold(Point point) override;
  bool caret_shown() const override { return blink_ == 0; }
  bool wants_gestures() const override { return true; }

  // Whether the command would act now (the paste asks the clipboard).
  bool can(Command command) const;
  // Carries the command out when it can act; true when it did.
  bool run(Command command);
  // Shows the context menu at the point (form coordinates) and runs the chosen entry.
  void open_context_menu(Point point);

 private:
  // Shows the caret at once and starts a new blink period while focused.
  void restart_blink();
  void show_input_panel(bool read_only);

  std::int32_t blink_ = 0;  // 0: the caret is shown
  bool dragging_ = false;
};

}  // namespace skinner
