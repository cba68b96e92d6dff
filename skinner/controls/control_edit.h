#pragma once
// A one-line text field drawn with the skin's pictures, fonts and colours. The control
// keeps the text with its caret and selection, paints them (shifted left so that the
// caret stays in the box inside the borders), and raises on_text_changed whenever the
// text changes, once per change. Keys, typed text and the stylus go to its
// implementation for the device kind (control_edit_impl.h), which edits through the
// operations below; none of them changes the text while the field is read-only.
//
// Skin values (each state defaults to the one before it in its row): pictures "Normal",
// "Highlighted", "Disabled", "Readonly", "Selection"; fonts "Normal", "Disabled",
// "Readonly"; colours "Normal", "Disabled", "Readonly", "Selection"; points "BorderMin",
// "BorderMax" (negative values count as 0); "InputMode", "Readonly", "PasswordChar" (its
// first character hides every character of the text; the text itself stays in clear),
// and "Text", the text the field starts with.
//
// Threads: main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "skinner/controls/control.h"
#include "skinner/controls/control_edit_buffer.h"

namespace skinner {

class ControlEditImpl;
class FontRep;

// The looks of an edit field, for fields driven by code.
struct EditLooks {
  Picture background, hot_background, disabled_background, read_only_background, selection;
  Font font, disabled_font, read_only_font;
  Color colour, disabled_colour, read_only_colour, selection_colour;
};

class ControlEdit : public Control {
 public:
  ControlEdit(Container& parent, std::u16string_view name, SkinBinding binding);
  ~ControlEdit() override;

  // Tell the implementation (the skin-drawn field raises the input panel, blinks the
  // caret), then repaint.
  void on_focus_gained() override;
  void on_focus_lost(Control* new_focus, bool flag) override;
  void on_shown_changed(bool shown) override;
  bool wants_gestures(Point point) const override;
  void paint(CanvasImpl& canvas, Point dirty_position, Point dirty_size) override;
  // An I-beam unless the skin names a cursor.
  Cursor cursor() const override;
  // Inside the rectangle where the state's background is not transparent.
  bool contains(Point point) const override;
  void on_pointer_move(Point point) override;
  void on_pointer_down(Point point, bool flag) override;
  void on_pointer_up(Point point, bool flag) override;
  void on_hold_up(Point point, bool flag) override;
  bool on_text(std::u16string_view text) override;
  bool on_key_down(Key key) override;
  void on_timer(std::int32_t id) override;
  void set_rect(Point position, Point size) override;
  // Re-reads the skin values (not "Text": what the user typed stays) and makes a new
  // implementation.
  void refresh_skin() override;

  // Raises on_text_changed (this) up the listener chain.
  virtual bool raise_text_changed();

  // When the clean text differs from the field's: stores it, selects all of it, tells
  // the implementation and raises on_text_changed. Allowed while read-only.
  void set_text(std::u16string_view text);
  const std::u16string& text() const { return buffer_.text(); }

  // For fields driven by code; the skin's values replace these at a refresh.
  void set_read_only(bool flag);
  bool read_only() const { return read_only_; }
  // 0 shows the text; any other code point hides each character behind it.
  void set_password_char(char32_t character);
  char32_t password_char() const { return password_char_; }
  void set_input_mode(std::u16string_view mode);
  const std::u16string& input_mode() const { return input_mode_; }
  void set_looks(const EditLooks& looks);
  const EditLooks& looks() const { return looks_; }
  void set_borders(Point border_min, Point border_max);

  // Editing for the implementations. The edits are refused (false) while read-only and
  // answer whether the text changed; every change keeps the caret in view, repaints and
  // raises on_text_changed.
  const ControlEditBuffer& buffer() const { return buffer_; }
  bool replace_selection(std::u16string_view text);
  bool delete_backward();
  bool delete_forward();
  void move_caret(std::int32_t position, bool extend);
  void select(std::int32_t anchor, std::int32_t caret);
  void select_word_at(std::int32_t position);
  void select_all();
  // Repaints the caret alone (a blink).
  void invalidate_caret();

  // The caret position nearest to a point (form coordinates): before the first
  // character whose middle lies right of it, else at the end.
  std::int32_t position_at(Point point) const;
  // Where a menu for the caret opens: at the caret, below the text box.
  Point caret_point() const;
  // The box the text is drawn in: the rectangle less the borders, never negative.
  Point text_box_position() const;
  Point text_box_size() const;
  // How far the text is shifted left, in pixels.
  std::int32_t scroll_offset() const { return scroll_; }
  // The x of a position from the start of the text, with the state's font.
  std::int32_t offset_of(std::int32_t position) const;
  std::int32_t caret_width() const;

  ControlEditImpl* implementation() const { return impl_.get(); }

 private:
  enum class State { normal, hot, disabled, read_only };
  State state() const;
  const Picture& background(State state) const;
  const Font& state_font() const;
  Color state_colour() const;

  void read_edit_skin_values();
  void make_implementation();
  // After any change of text, caret or box: measure again when needed, keep the caret
  // inside the box, repaint.
  void caret_moved();
  void text_changed();
  // The x of every position with the state's font, measured again when the text, the
  // password character or the font changed.
  const std::vector<std::int32_t>& offsets() const;
  void forget_offsets() { offsets_valid_ = false; }
  // What is drawn for the units [from, to): the text, or a password character for each
  // of its characters.
  std::u16string shown_text(std::int32_t from, std::int32_t to) const;
  void paint_text(CanvasImpl& canvas, const Font& font, Point box_at, Point box_size);

  std::unique_ptr<ControlEditImpl> impl_;
  EditLooks looks_;
  std::u16string input_mode_;
  ControlEditBuffer buffer_;
  Point border_min_, border_max_;
  bool read_only_ = false;
  char32_t password_char_ = 0;
  std::int32_t scroll_ = 0;
  mutable std::vector<std::int32_t> offsets_;
  mutable const FontRep* offsets_font_ = nullptr;
  mutable bool offsets_valid_ = false;
  mutable std::int32_t line_height_ = 0;
};

}  // namespace skinner
