/*
 * Turns Smartphone key presses and typed characters into edits on the owning ControlEdit; in text
 * mode, digit presses go through multi-tap. A letter waiting for another press is tracked by
 * pending_key_ and pending_index_ and shown as a selected unit, and the control's timer ends the
 * wait. commit keeps the letter and collapses the selection after it. forget_pending only clears
 * the state and stops the timer. Caret moves, mode and read-only changes, hiding, focus loss and
 * taps commit first, so a waiting letter does not stay selected across them.
 */
#include "skinner/controls/control_edit_phone_impl.h"

#include <string>

#include "skinner/controls/container.h"
#include "skinner/controls/control_edit.h"
#include "skinner/controls/form_services.h"

namespace skinner {
namespace {

// What each digit key types, in the order of its presses.
constexpr std::u16string_view key_cycles[10] = {u" 0",   u".,?!'-1", u"abc2",  u"def3", u"ghi4",
                                                u"jkl5", u"mno6",    u"pqrs7", u"tuv8", u"wxyz9"};

bool is_digit(char16_t c) { return c >= u'0' && c <= u'9'; }

bool is_character_key(Key key) {
  // Any key whose value lies between Key::a and Key::digit_9, or space, counts as a character key.
  const auto k = static_cast<std::int32_t>(key);
  return key == Key::space || (k >= static_cast<std::int32_t>(Key::a) && k <= static_cast<std::int32_t>(Key::digit_9));
}

}  // namespace

ControlEditPhoneImpl::ControlEditPhoneImpl(ControlEdit& edit) : ControlEditImpl(edit) {}

// The timer belongs to the control, so a pending wait would otherwise leave it running.
ControlEditPhoneImpl::~ControlEditPhoneImpl() { edit().stop_timer(); }

void ControlEditPhoneImpl::set_input_mode(std::u16string_view mode) {
  if (mode == u"Numbers")
    mode_ = Mode::numbers;
  else if (mode == u"TextDefault")
    mode_ = Mode::text;
  else
    return;
  // A mode change, even to the current mode, keeps any waiting letter.
  commit();
}

// The wait is dropped; the text and caret stay as the control's new text left them.
void ControlEditPhoneImpl::set_text(std::u16string_view /*text*/) { forget_pending(); }

void ControlEditPhoneImpl::set_read_only(bool /*flag*/) { commit(); }

void ControlEditPhoneImpl::set_shown(bool shown) {
  if (!shown) commit();
}

void ControlEditPhoneImpl::on_focus_lost() { commit(); }

bool ControlEditPhoneImpl::on_text(std::u16string_view text) {
  if (edit().read_only()) return false;
  // Only a single digit is a multi-tap press; several characters at once are typed as they come
  // below.
  if (mode_ == Mode::text && text.size() == 1 && is_digit(text[0])) {
    multi_tap(text[0] - u'0');
    return true;
  }
  commit();
  if (mode_ == Mode::text) {
    edit().replace_selection(text);
    return true;
  }
  // Numbers mode keeps only the digits; text with none is refused, so the form may handle it.
  std::u16string digits;
  for (const char16_t c : text)
    if (is_digit(c)) digits += c;
  if (digits.empty()) return false;
  edit().replace_selection(digits);
  return true;
}

bool ControlEditPhoneImpl::on_key_down(Key key) {
  const ControlEditBuffer& buffer = edit().buffer();
  switch (key) {
    case Key::left:
      commit();
      edit().move_caret(buffer.previous_char(buffer.caret()), false);
      return true;
    case Key::right:
      commit();
      edit().move_caret(buffer.next_char(buffer.caret()), false);
      return true;
    case Key::home:
      commit();
      edit().move_caret(0, false);
      return true;
    case Key::end:
      commit();
      edit().move_caret(buffer.length(), false);
      return true;
    case Key::backspace:
      // Nothing to delete: the key is the form's (a phone goes back).
      if (edit().read_only() || (buffer.caret() == 0 && !buffer.has_selection())) return false;
      // A waiting letter is selected, so Backspace removes that letter.
      forget_pending();
      edit().delete_backward();
      return true;
    case Key::del:
      if (edit().read_only()) return false;
      forget_pending();
      edit().delete_forward();
      return true;
    default:
      // Character keys are claimed so the form does not act on them; their characters arrive
      // through on_text.
      return is_character_key(key) && !edit().read_only();
  }
}

void ControlEditPhoneImpl::on_timer() { commit(); }

void ControlEditPhoneImpl::on_pointer_down(Point point, bool /*double_tap*/) {
  commit();
  edit().move_caret(edit().position_at(point), false);
}

void ControlEditPhoneImpl::multi_tap(std::int32_t digit) {
  const std::u16string_view cycle = key_cycles[digit];
  if (pending_key_ == digit) {
    // A press of the same key wraps around the cycle: on 2 ("abc2") presses give a, b, c, 2, then
    // a again.
    pending_index_ = (pending_index_ + 1) % cycle.size();
  } else {
    // A different key keeps the previous key's letter before starting a new cycle.
    commit();
    pending_index_ = 0;
  }
  char16_t letter = cycle[pending_index_];
  // Shift changes only letters; digits and punctuation stay as they are, and 'b' - ('a' - 'A')
  // gives 'B'.
  if (letter >= u'a' && letter <= u'z' && edit().parent().services().key_state(Key::shift)) letter -= u'a' - u'A';
  // The waiting letter is selected, so the next letter of the cycle replaces it.
  const std::int32_t start = edit().buffer().selection_start();
  edit().replace_selection(std::u16string_view(&letter, 1));
  const std::int32_t caret = edit().buffer().caret();
  // With no room the letter was cut away and the caret stayed at start, so no wait begins.
  if (caret != start + 1) {  // the field is full
    forget_pending();
    return;
  }
  pending_key_ = digit;
  // Selecting the letter just typed lets the next press of the same key replace it.
  edit().select(caret - 1, caret);
  // Each press restarts the wait; on_timer commits when it runs out.
  edit().start_timer(multi_tap_seconds);
}

void ControlEditPhoneImpl::commit() {
  if (pending_key_ < 0) return;
  forget_pending();
  // Moving the caret onto itself without extend drops the anchor there, collapsing the selection
  // after the letter.
  edit().move_caret(edit().buffer().caret(), false);
}

void ControlEditPhoneImpl::forget_pending() {
  pending_key_ = -1;
  edit().stop_timer();
}

}  // namespace skinner
