/*
 * Holds one line of cleaned UTF-16 text with a caret and an anchor, and keeps both on character
 * boundaries. Incoming text passes through clean and is cut by whole_prefix to fit max_length or
 * room(). Positions passed in go through valid_position, which clamps them and steps back off the
 * middle of a surrogate pair. The character and word movers build on valid_position. The deletions
 * widen an empty selection by one character and then reuse replace_selection.
 */
#include "skinner/controls/control_edit_buffer.h"

#include <algorithm>

namespace skinner {
namespace {

bool is_high(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool is_low(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The longest prefix of at most `units` units that does not end inside a surrogate pair.
std::size_t whole_prefix(std::u16string_view text, std::size_t units) {
  // Asking for the whole text or more returns all of it, so text[units] below is read only when
  // units is below the size.
  if (units >= text.size()) return text.size();
  // For "a" followed by a high and a low unit (size 3) and units 2, the cut would split the pair,
  // so it moves back to 1 and drops the pair whole.
  if (units > 0 && is_high(text[units - 1]) && is_low(text[units])) --units;
  return units;
}

}  // namespace

std::u16string ControlEditBuffer::clean(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'\r' || c == u'\n' || c == u'\t' || c == u'\v' || c == u'\f' || c == 0x2028 || c == 0x2029) {
      // CR LF is one line break: the LF is skipped so the pair yields a single space.
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      out += u' ';
    } else if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xFFFE || c == 0xFFFF) {
      // dropped
    } else if (is_high(c) && i + 1 < text.size() && is_low(text[i + 1])) {
      // A valid pair is copied as both units, and the ++i consumes the low half so it is not met
      // again as a lone one.
      out += c;
      out += text[++i];
    } else if (is_high(c) || is_low(c)) {
      // Reached by a high unit with no low after it, or a low unit with no high before it.
      out += u'\uFFFD';
    } else {
      out += c;
    }
  }
  return out;
}

bool ControlEditBuffer::is_word_unit(char16_t c) {
  if ((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) return true;
  // Below U+00C0 only the ASCII letters and digits above count, so Latin-1 punctuation is out; the
  // multiplication and division signs are cut from the Latin-1 letters.
  if (c < 0xC0 || c == 0xD7 || c == 0xF7) return false;
  if (c >= 0x2000 && c <= 0x2BFF) return false;  // punctuation, symbols, arrows, shapes
  if (c >= 0x3000 && c <= 0x303F) return false;  // CJK punctuation
  if (c >= 0xFE30 && c <= 0xFE6F) return false;  // compatibility and small forms
  if (c >= 0xFF00 && c <= 0xFF0F) return false;  // full-width punctuation
  if ((c >= 0xFF1A && c <= 0xFF20) || (c >= 0xFF3B && c <= 0xFF40) || (c >= 0xFF5B && c <= 0xFF65)) return false;
  // Everything else from U+00C0 up counts, surrogate halves included, but not the replacement
  // character that clean puts for lone surrogates.
  return c != 0xFFFD;
}

std::u16string_view ControlEditBuffer::selected_text() const {
  return std::u16string_view(text_).substr(static_cast<std::size_t>(selection_start()),
                                           static_cast<std::size_t>(selection_end() - selection_start()));
}

// Selected units will be replaced, so they count as free: with a 100-unit text and 10 units
// selected, room is 32767 - 90 = 32677.
std::int32_t ControlEditBuffer::room() const { return max_length - (length() - (selection_end() - selection_start())); }

bool ControlEditBuffer::set_text(std::u16string_view text) {
  std::u16string cleaned = clean(text);
  // The cut happens before the comparison, so setting the same over-long text twice reports no
  // change the second time.
  cleaned.resize(whole_prefix(cleaned, max_length));
  if (cleaned == text_) return false;
  text_ = std::move(cleaned);
  // Anchor 0 and caret at the end select the whole text.
  anchor_ = 0;
  caret_ = length();
  return true;
}

std::int32_t ControlEditBuffer::valid_position(std::int32_t position) const {
  position = std::clamp(position, 0, length());
  // A position between the halves of a pair moves back before the pair: in "a", high, low,
  // position 2 becomes 1.
  if (position > 0 && position < length() && is_high(text_[position - 1]) && is_low(text_[position])) --position;
  return position;
}

std::int32_t ControlEditBuffer::next_char(std::int32_t position) const {
  position = valid_position(position);
  if (position >= length()) return length();
  // If position + 1 maps back to position, it fell inside a pair, so the step covers both units:
  // from 1 in the example above the next character is at 3.
  return valid_position(position + 1) == position ? position + 2 : position + 1;
}

std::int32_t ControlEditBuffer::previous_char(std::int32_t position) const {
  position = valid_position(position);
  return position <= 0 ? 0 : valid_position(position - 1);
}

// From inside a word this ends at the next word's start; from a separator the first loop does
// nothing; at the end it returns length.
std::int32_t ControlEditBuffer::next_word(std::int32_t position) const {
  std::int32_t p = valid_position(position);
  while (p < length() && is_word_unit(text_[p])) ++p;
  while (p < length() && !is_word_unit(text_[p])) ++p;
  return p;
}

std::int32_t ControlEditBuffer::previous_word(std::int32_t position) const {
  std::int32_t p = valid_position(position);
  while (p > 0 && !is_word_unit(text_[p - 1])) --p;
  while (p > 0 && is_word_unit(text_[p - 1])) --p;
  return p;
}

void ControlEditBuffer::move_to(std::int32_t position, bool extend) {
  caret_ = valid_position(position);
  if (!extend) anchor_ = caret_;
}

void ControlEditBuffer::select(std::int32_t anchor, std::int32_t caret) {
  anchor_ = valid_position(anchor);
  caret_ = valid_position(caret);
}

void ControlEditBuffer::select_word(std::int32_t position) {
  // For "foo bar" at position 1, start goes back to 0 and end runs to 3 and then over the space to
  // 4, selecting "foo ".
  std::int32_t start = valid_position(position), end = start;
  while (start > 0 && is_word_unit(text_[start - 1])) --start;
  while (end < length() && is_word_unit(text_[end])) ++end;
  while (end < length() && !is_word_unit(text_[end])) ++end;
  select(start, end);
}

bool ControlEditBuffer::replace_selection(std::u16string_view text) {
  std::u16string inserted = clean(text);
  // A negative room counts as zero so the cast cannot wrap; the cut keeps pairs whole, so the
  // insert may be one unit shorter than room.
  inserted.resize(whole_prefix(inserted, static_cast<std::size_t>(std::max(room(), 0))));
  const std::int32_t start = selection_start();
  // Compared before the replace, so typing the selected text over itself reports no change.
  const bool changed = selected_text() != inserted;
  text_.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(selection_end() - start), inserted);
  caret_ = anchor_ = start + static_cast<std::int32_t>(inserted.size());
  return changed;
}

bool ControlEditBuffer::delete_backward() {
  if (!has_selection()) {
    if (caret_ == 0) return false;
    // The character before the caret becomes the selection, which replace_selection then removes.
    anchor_ = caret_;
    caret_ = previous_char(caret_);
  }
  return replace_selection(u"");
}

bool ControlEditBuffer::delete_forward() {
  if (!has_selection()) {
    if (caret_ == length()) return false;
    // The character after the caret becomes the selection, which replace_selection then removes.
    anchor_ = caret_;
    caret_ = next_char(caret_);
  }
  return replace_selection(u"");
}

}  // namespace skinner
