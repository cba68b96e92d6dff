#pragma once
// A button with a checked state: each click flips it before the click is reported, and
// the checked state has its own looks ("CheckedNormal" ...) and text ("CheckedText").
//
// Threads: main thread only.
#include <string>

#include "skinner/controls/control_button_base.h"

namespace skinner {

class ControlCheckBox : public ControlButtonBase {
 public:
  ControlCheckBox(Container& parent, std::u16string_view name, SkinBinding binding);

  // Both texts become the text, and it is shown.
  void set_text(std::u16string_view text) override;
  // Flips the state, then clicks, so the listener sees the new state.
  bool click(const ClickInfo& info) override;
  // The checked looks while checked.
  const Looks& looks() const override;
  void refresh_skin() override;

  // Shows the text of the new state when the two texts differ. `flag` is passed on
  // unchanged for variants that care; nothing here reads it.
  virtual void set_checked(bool checked, bool flag);
  // Stores the text of one state, then shows the text of the current state.
  virtual void set_text_for(std::u16string_view text, bool for_checked);

  bool checked() const { return checked_; }
  const std::u16string& unchecked_text() const { return unchecked_text_; }
  const std::u16string& checked_text() const { return checked_text_; }

 private:
  // "Checked", the checked looks, "Text", "CheckedText"; the shown text stays as it is.
  void read_check_box_skin_values();
  void rebuild_variant();

  std::u16string unchecked_text_;
  std::u16string checked_text_;
  bool checked_ = false;
  Looks checked_looks_;
};

}  // namespace skinner
