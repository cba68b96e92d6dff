#pragma once
// The Smartphone edit field, behaving as a phone's own edit does. In the text mode
// ("TextDefault", the default) the digit keys type letters by multi-tap: each press of
// the same key within multi_tap_seconds replaces the letter just typed by the next one
// of the key's cycle ("abc2" on 2, "pqrs7" on 7, " 0" on 0, ".,?!'-1" on 1; capitals
// while Shift is held); the letter stays selected until the time runs out or anything
// else happens. Other characters are typed as they come. In the "Numbers" mode only
// digits are taken. Left, Right, Home and End move the caret; Backspace deletes, and
// is left to the form (a phone goes back) when there is nothing to delete. A tap places
// the caret. The caret does not blink; there is no context menu and no clipboard.
//
// The typing comes through on_text: the display sends a key's character after the key,
// so on_key_down only claims the character keys (the form must not act on them).
//
// Threads: main thread only.
#include <cstdint>
#include <string_view>

#include "skinner/controls/control_edit_impl.h"

namespace skinner {

class ControlEditPhoneImpl final : public ControlEditImpl {
 public:
  static constexpr double multi_tap_seconds = 1.0;

  enum class Mode { text, numbers };

  explicit ControlEditPhoneImpl(ControlEdit& edit);
  // Stops the multi-tap timer.
  ~ControlEditPhoneImpl() override;

  // "Numbers" and "TextDefault" choose the mode; other texts change nothing.
  void set_input_mode(std::u16string_view mode) override;
  void set_text(std::u16string_view text) override;
  void set_read_only(bool flag) override;
  void set_shown(bool shown) override;
  void on_focus_lost() override;
  bool on_text(std::u16string_view text) override;
  bool on_key_down(Key key) override;
  void on_timer() override;
  void on_pointer_down(Point point, bool double_tap) override;
  bool caret_shown() const override { return true; }

  Mode mode() const { return mode_; }
  // The digit key whose letter waits for another press, or -1.
  std::int32_t pending_key() const { return pending_key_; }

 private:
  void multi_tap(std::int32_t digit);
  // Keeps the waiting letter and puts the caret after it.
  void commit();
  // Forgets the waiting letter, leaving text and selection as they are.
  void forget_pending();

  Mode mode_ = Mode::text;
  std::int32_t pending_key_ = -1;
  std::size_t pending_index_ = 0;
};

}  // namespace skinner
