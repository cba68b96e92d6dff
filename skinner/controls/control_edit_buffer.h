#pragma once
// The text of a one-line edit field with its caret and selection anchor: positions are
// UTF-16 offsets between characters, 0 ... length, never inside a surrogate pair. The
// text is always one clean line of at most max_length units (see clean), whatever was
// typed, pasted or set. Knows nothing of fonts, skins or listeners.
//
// Threads: main thread only.
#include <cstdint>
#include <string>
#include <string_view>

namespace skinner {

class ControlEditBuffer {
 public:
  // The most units a field holds; longer text is cut at a character boundary.
  static constexpr std::int32_t max_length = 32767;

  // The text as one line: CR LF, CR, LF, tabs and the Unicode line and paragraph
  // separators become one space each, other control characters (C0, DEL, C1) and the
  // non-characters U+FFFE and U+FFFF are dropped, and lone surrogates become U+FFFD.
  static std::u16string clean(std::u16string_view text);
  // Letters and digits: ASCII ones, and every unit from U+00C0 up that is not in a
  // block of punctuation or symbols (surrogates count as letters).
  static bool is_word_unit(char16_t unit);

  const std::u16string& text() const { return text_; }
  std::int32_t length() const { return static_cast<std::int32_t>(text_.size()); }
  std::int32_t caret() const { return caret_; }
  std::int32_t anchor() const { return anchor_; }
  bool has_selection() const { return caret_ != anchor_; }
  std::int32_t selection_start() const { return caret_ < anchor_ ? caret_ : anchor_; }
  std::int32_t selection_end() const { return caret_ < anchor_ ? anchor_ : caret_; }
  std::u16string_view selected_text() const;
  // Units that can still be inserted in place of the selection.
  std::int32_t room() const;

  // When the clean text (cut to max_length) differs: stores it with the caret at the
  // end and the anchor at 0 (all selected), and answers true.
  bool set_text(std::u16string_view text);

  // The position clamped into the text and off the middle of a surrogate pair.
  std::int32_t valid_position(std::int32_t position) const;
  // One character, or one word, away from a position.
  std::int32_t next_char(std::int32_t position) const;
  std::int32_t previous_char(std::int32_t position) const;
  // The start of the next word: over the word characters, then over the separators.
  std::int32_t next_word(std::int32_t position) const;
  // The start of this word or the one before: back over separators, then word characters.
  std::int32_t previous_word(std::int32_t position) const;

  // Moves the caret; the anchor follows unless `extend` keeps it.
  void move_to(std::int32_t position, bool extend);
  void select(std::int32_t anchor, std::int32_t caret);
  void select_all() { select(0, length()); }
  // The word around the position with the separators after it.
  void select_word(std::int32_t position);

  // Replaces the selection by the clean text, cut to room() at a character boundary; the
  // caret ends after it, nothing selected. True when the text changed.
  bool replace_selection(std::u16string_view text);
  // The selection, else the character before (backward) or after (forward) the caret.
  // True when the text changed.
  bool delete_backward();
  bool delete_forward();

 private:
  std::u16string text_;
  std::int32_t caret_ = 0;
  std::int32_t anchor_ = 0;
};

}  // namespace skinner
