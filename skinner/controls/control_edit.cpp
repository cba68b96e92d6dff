/*
 * Implements the one-line edit field: ControlEdit owns a ControlEditBuffer holding text, caret and
 * selection, and a ControlEditImpl for the device that receives focus, pointer, hold, key, text
 * and timer events and edits back through the public operations. Every edit, caret move or box
 * change ends in caret_moved, which reads the cached x offsets of each position, adjusts the
 * horizontal scroll and repaints; a text change also drops the cache and raises on_text_changed.
 * paint draws the state's background, then up to three text runs and the caret clipped to the box
 * inside the borders. refresh_skin rebuilds looks and implementation while the buffer stays.
 */
#include "skinner/controls/control_edit.h"

#include <algorithm>

#include "skinner/controls/container.h"
#include "skinner/controls/control_edit_impl.h"
#include "skinner/controls/form_services.h"
#include "skinner/graphics/canvas_impl.h"
#include "skinner/skin/properties.h"

namespace skinner {
namespace {

// Clamps each coordinate to 0 on its own; {-3, 5} gives {0, 5}.
Point non_negative(Point p) { return {std::max(p.x, 0), std::max(p.y, 0)}; }

// A password character that can be drawn: the first code point of the text; control
// characters and lone surrogates give '*'.
char32_t password_char_of(std::u16string_view text) {
  // 0 means no password character.
  if (text.empty()) return 0;
  char32_t c = text[0];
  // A high surrogate followed by a low one forms one code point: 0xD83D then 0xDE00 gives 0x10000
  // + (0x3D << 10) + 0x200 = 0x1F600. Any other first unit, a lone surrogate included, is returned
  // as it is and left to drawable.
  if (c >= 0xD800 && c <= 0xDBFF && text.size() > 1 && text[1] >= 0xDC00 && text[1] <= 0xDFFF)
    return 0x10000 + ((c - 0xD800) << 10) + (text[1] - 0xDC00);
  return c;
}

char32_t drawable(char32_t c) {
  if (c == 0) return 0;
  // C0 and C1 control codes, surrogate values and values above 0x10FFFF become '*'; 0 passes
  // through as "no mask".
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return U'*';
  return c;
}

// 0 gives an empty string, a code point below 0x10000 one unit, any other a surrogate pair:
// 0x1F600 becomes 0xF600, then 0xD83D and 0xDE00.
std::u16string utf16_of(char32_t c) {
  if (c == 0) return {};
  if (c < 0x10000) return std::u16string(1, static_cast<char16_t>(c));
  c -= 0x10000;
  return {static_cast<char16_t>(0xD800 + (c >> 10)), static_cast<char16_t>(0xDC00 + (c & 0x3FF))};
}

// Offsets are kept below this, so sums of a few of them stay inside 32 bits.
constexpr std::int64_t offset_limit = std::int64_t{1} << 29;

}  // namespace

ControlEdit::ControlEdit(Container& parent, std::u16string_view name, SkinBinding binding)
    : Control(parent, name, binding) {
  // The skin values come first so that the implementation made below starts with the skin's
  // borders, input mode and read-only flag.
  read_edit_skin_values();
  // "Text" is read only here; a detached field starts empty.
  if (binding != SkinBinding::detached) buffer_.set_text(skin_text(u"Text", u""));
  make_implementation();
}

ControlEdit::~ControlEdit() {
  // The container forgets a focused control that goes without telling it: the input
  // panel and the caret's timer must go with the field.
  if (impl_ && is_focused()) impl_->on_focus_lost();
  impl_.reset();
}

void ControlEdit::on_focus_gained() {
  Control::on_focus_gained();
  if (impl_) impl_->on_focus_gained();
}

void ControlEdit::on_focus_lost(Control* new_focus, bool flag) {
  // The implementation is told before the base class, the reverse of the order in on_focus_gained.
  if (impl_) impl_->on_focus_lost();
  Control::on_focus_lost(new_focus, flag);
}

void ControlEdit::on_shown_changed(bool shown) {
  if (impl_) impl_->set_shown(shown);
}

bool ControlEdit::wants_gestures(Point /*point*/) const { return impl_ && impl_->wants_gestures(); }

void ControlEdit::paint(CanvasImpl& canvas, Point /*dirty_position*/, Point /*dirty_size*/) {
  canvas.draw_picture(background(state()), position(), size());
  const Point box_at = text_box_position(), box_size = text_box_size();
  // An empty box, such as borders wider than the rectangle, draws no text and no caret.
  if (box_size.x > 0 && box_size.y > 0) {
    // The clip keeps scrolled text and the selection bar off the borders.
    canvas.push_clip(box_at, box_size);
    paint_text(canvas, state_font(), box_at, box_size);
    canvas.pop_clip();
  }
  // The focus picture covers the whole rectangle and goes on top of the text.
  if (is_focused()) canvas.draw_picture(focus_picture(), position(), size());
}

Cursor ControlEdit::cursor() const {
  const Cursor own = Control::cursor();
  return own == Cursor::none ? Cursor::ibeam : own;
}

bool ControlEdit::contains(Point point) const {
  if (!Control::contains(point)) return false;
  const Picture& picture = background(state());
  // A background without a bitmap counts everywhere; with one, its transparent pixels let the
  // point fall through.
  return !picture.has_bitmap() || !picture.is_transparent_at(point, position(), size());
}

void ControlEdit::on_pointer_move(Point point) {
  if (impl_) impl_->on_pointer_move(point);
}

void ControlEdit::on_pointer_down(Point point, bool flag) {
  if (impl_) impl_->on_pointer_down(point, flag);
}

void ControlEdit::on_pointer_up(Point point, bool flag) {
  if (impl_) impl_->on_pointer_up(point, flag);
}

void ControlEdit::on_hold_up(Point point, bool /*flag*/) {
  // Holds are dropped while disabled; pointer down, move and up reach the implementation in any
  // state.
  if (impl_ && is_enabled()) impl_->on_hold(point);
}

// False without asking the implementation when there is none or the field is disabled.
bool ControlEdit::on_text(std::u16string_view text) { return impl_ && is_enabled() && impl_->on_text(text); }

bool ControlEdit::on_key_down(Key key) { return impl_ && is_enabled() && impl_->on_key_down(key); }

void ControlEdit::on_timer(std::int32_t /*id*/) {
  if (impl_) impl_->on_timer();
}

void ControlEdit::set_rect(Point position, Point size) {
  Control::set_rect(position, size);
  if (impl_) impl_->set_rect(position, size);
  // The box width may have changed, so the scroll is worked out again.
  caret_moved();
}

void ControlEdit::refresh_skin() {
  Control::refresh_skin();
  // The old implementation goes before the values are read again, and make_implementation gives
  // the new one the current text and focus.
  impl_.reset();
  read_edit_skin_values();
  make_implementation();
}

bool ControlEdit::raise_text_changed() { return on_text_changed(*this); }

void ControlEdit::set_text(std::u16string_view text) {
  // The buffer answers false when the text is the same; then neither the implementation nor the
  // listeners hear of it.
  if (!buffer_.set_text(text)) return;
  if (impl_) impl_->set_text(buffer_.text());
  text_changed();
}

void ControlEdit::set_read_only(bool flag) {
  if (flag == read_only_) return;
  read_only_ = flag;
  if (impl_) impl_->set_read_only(flag);
  caret_moved();
}

void ControlEdit::set_password_char(char32_t character) {
  // Passed through drawable, so a tab (0x09) becomes '*'.
  password_char_ = drawable(character);
  // Every width changes with the mask.
  forget_offsets();
  caret_moved();
}

void ControlEdit::set_input_mode(std::u16string_view mode) {
  input_mode_ = mode;
  if (impl_) impl_->set_input_mode(mode);
}

void ControlEdit::set_looks(const EditLooks& looks) {
  looks_ = looks;
  forget_offsets();
  caret_moved();
}

void ControlEdit::set_borders(Point border_min, Point border_max) {
  border_min_ = non_negative(border_min);
  border_max_ = non_negative(border_max);
  caret_moved();
}

bool ControlEdit::replace_selection(std::u16string_view text) {
  if (read_only_) return false;
  // When the text stays the same the caret is still brought into view and the field repainted, but
  // on_text_changed is not raised.
  if (!buffer_.replace_selection(text)) {
    caret_moved();
    return false;
  }
  text_changed();
  return true;
}

bool ControlEdit::delete_backward() {
  if (read_only_ || !buffer_.delete_backward()) return false;
  text_changed();
  return true;
}

bool ControlEdit::delete_forward() {
  if (read_only_ || !buffer_.delete_forward()) return false;
  text_changed();
  return true;
}

void ControlEdit::move_caret(std::int32_t position, bool extend) {
  // Caret moves and selections never change the text, so only caret_moved follows.
  buffer_.move_to(position, extend);
  caret_moved();
}

void ControlEdit::select(std::int32_t anchor, std::int32_t caret) {
  buffer_.select(anchor, caret);
  caret_moved();
}

void ControlEdit::select_word_at(std::int32_t position) {
  buffer_.select_word(position);
  caret_moved();
}

void ControlEdit::select_all() {
  buffer_.select_all();
  caret_moved();
}

void ControlEdit::invalidate_caret() {
  // A hidden field invalidates nothing.
  if (!is_shown()) return;
  const Point box_at = text_box_position(), box_size = text_box_size();
  const std::int32_t width = caret_width();
  // Clamped as in paint_text so the repainted strip is where the caret is drawn; the max keeps the
  // range valid when the box is narrower than the caret. Box at x 10, width 100, caret 2, no
  // scroll, caret offset 150: x becomes 108.
  const std::int32_t x = std::clamp(box_at.x - scroll_ + offset_of(buffer_.caret()), box_at.x,
                                    std::max(box_at.x, box_at.x + box_size.x - width));
  parent().services().invalidate({x, box_at.y}, {width, box_size.y});
}

std::int32_t ControlEdit::position_at(Point point) const {
  const std::vector<std::int32_t>& x = offsets();
  // 64 bits so the subtraction and the doubling below cannot overflow.
  const std::int64_t at = std::int64_t{point.x} - text_box_position().x + scroll_;
  const std::int32_t n = buffer_.length();
  for (std::int32_t p = 0; p < n;) {
    const std::int32_t next = buffer_.next_char(p);
    // Compared doubled to avoid halves: for a character from 10 to 20, at 14 gives 28 < 30 (before
    // it), at 16 gives 32 (after it). next_char steps over a whole surrogate pair.
    if (2 * at < std::int64_t{x[p]} + x[next]) return p;
    p = next;
  }
  return n;
}

Point ControlEdit::caret_point() const {
  const Point box_at = text_box_position(), box_size = text_box_size();
  // Unlike the caret itself, the caret width is not taken off the right edge.
  const std::int32_t x = std::clamp(box_at.x - scroll_ + offset_of(buffer_.caret()), box_at.x, box_at.x + box_size.x);
  return {x, box_at.y + box_size.y};
}

Point ControlEdit::text_box_position() const { return position() + border_min_; }

Point ControlEdit::text_box_size() const {
  const Point extent = size() - border_min_ - border_max_;
  return non_negative(extent);
}

std::int32_t ControlEdit::offset_of(std::int32_t position) const {
  const std::vector<std::int32_t>& x = offsets();
  return x[static_cast<std::size_t>(std::clamp(position, 0, buffer_.length()))];
}

// Follows the scale, kept within 1 to 4 pixels; scale 6 gives 4.
std::int32_t ControlEdit::caret_width() const { return std::clamp(properties().scale(), 1, 4); }

ControlEdit::State ControlEdit::state() const {
  // Read-only wins over disabled, and both over hot.
  if (read_only_) return State::read_only;
  if (!is_enabled()) return State::disabled;
  if (is_hot()) return State::hot;
  return State::normal;
}

const Picture& ControlEdit::background(State state) const {
  switch (state) {
    case State::read_only: return looks_.read_only_background;
    case State::disabled: return looks_.disabled_background;
    case State::hot: return looks_.hot_background;
    case State::normal: break;
  }
  return looks_.background;
}

// Fonts and colours have no hot entry; hot uses the normal ones.
const Font& ControlEdit::state_font() const {
  switch (state()) {
    case State::read_only: return font_or_default(looks_.read_only_font);
    case State::disabled: return font_or_default(looks_.disabled_font);
    case State::hot:
    case State::normal: break;
  }
  return font_or_default(looks_.font);
}

Color ControlEdit::state_colour() const {
  switch (state()) {
    case State::read_only: return looks_.read_only_colour;
    case State::disabled: return looks_.disabled_colour;
    case State::hot:
    case State::normal: break;
  }
  return looks_.colour;
}

void ControlEdit::read_edit_skin_values() {
  if (binding() == SkinBinding::detached) return;  // driven by code
  const Point border_min = skin_point(u"BorderMin", Point{});
  border_min_ = non_negative(border_min);
  // "BorderMax" defaults to "BorderMin" as the skin gave it, then is clamped.
  border_max_ = non_negative(skin_point(u"BorderMax", border_min));
  input_mode_ = skin_text(u"InputMode", input_mode_);
  looks_.background = skin_picture(u"Normal", Picture());
  looks_.hot_background = skin_picture(u"Highlighted", looks_.background);
  looks_.disabled_background = skin_picture(u"Disabled", looks_.background);
  looks_.read_only_background = skin_picture(u"Readonly", looks_.disabled_background);
  looks_.selection = skin_picture(u"Selection", Picture());
  // Without a skin font the default font follows the scale.
  looks_.font = skin_font(u"Normal", Font(properties().scale()));
  looks_.disabled_font = skin_font(u"Disabled", looks_.font);
  looks_.read_only_font = skin_font(u"Readonly", looks_.disabled_font);
  looks_.colour = skin_color(u"Normal", Color{});
  looks_.disabled_colour = skin_color(u"Disabled", looks_.colour);
  looks_.read_only_colour = skin_color(u"Readonly", looks_.disabled_colour);
  looks_.selection_colour = skin_color(u"Selection", looks_.colour);
  read_only_ = skin_int(u"Readonly", read_only_ ? 1 : 0) != 0;
  // The current mask, turned back into text, is the default, so a skin without "PasswordChar"
  // keeps it.
  password_char_ = drawable(password_char_of(skin_text(u"PasswordChar", utf16_of(password_char_))));
  // Font and mask may have changed, so every width is measured again.
  forget_offsets();
}

void ControlEdit::make_implementation() {
  impl_ = make_control_edit_impl(*this, properties().impl().device());
  impl_->set_rect(position(), size());
  impl_->set_input_mode(input_mode_);
  impl_->set_read_only(read_only_);
  impl_->set_text(buffer_.text());
  impl_->set_shown(is_shown());
  // A field that is focused at a refresh tells its new implementation, which could not hear the
  // earlier gain.
  if (is_focused()) impl_->on_focus_gained();
  caret_moved();
}

void ControlEdit::caret_moved() {
  const std::vector<std::int32_t>& x = offsets();
  // Box 100 wide with a 2-pixel caret gives room 98.
  const std::int32_t room = text_box_size().x - caret_width();
  const std::int32_t at = x[static_cast<std::size_t>(buffer_.caret())], total = x.back();
  std::int32_t scroll = scroll_;
  // Caret at 150 with scroll 0: 150 > 98, so scroll becomes 52; a caret then moved to 20 gives
  // scroll 20.
  if (at - scroll > room) scroll = at - room;
  if (at < scroll) scroll = at;
  // While scrolled, the end of the text stays at the right of the box.
  scroll = std::min(scroll, std::max(0, total - room));
  // Never negative, even when room exceeds the text width.
  scroll_ = std::max(scroll, 0);
  invalidate();
}

void ControlEdit::text_changed() {
  // The cache is dropped before caret_moved so the scroll uses the new widths, and listeners hear
  // last, when caret and scroll are settled.
  forget_offsets();
  caret_moved();
  raise_text_changed();
}

const std::vector<std::int32_t>& ControlEdit::offsets() const {
  const Font& font = state_font();
  // Keyed by the font as well, so a change of state to a different font measures again.
  if (offsets_valid_ && offsets_font_ == font.rep()) return offsets_;
  offsets_valid_ = true;
  offsets_font_ = font.rep();
  const std::u16string& text = buffer_.text();
  // One entry for each UTF-16 unit plus one for the end.
  offsets_.assign(text.size() + 1, 0);
  line_height_ = font.measure_text(u"").y;
  const std::int32_t password_width = password_char_ ? font.measure_text(utf16_of(password_char_)).x : 0;
  std::int64_t x = 0;
  for (std::int32_t p = 0; p < buffer_.length();) {
    const std::int32_t next = buffer_.next_char(p);
    const std::u16string_view character = std::u16string_view(text).substr(p, next - p);
    // Capped at offset_limit so the cast below keeps the value.
    x = std::min(x + (password_char_ ? password_width : font.measure_text(character).x), offset_limit);
    // The low surrogate's entry gets the pair's start: "a" 7 wide followed by a pair 12 wide gives
    // {0, 7, 7, 19}.
    for (std::int32_t q = p + 1; q < next; ++q) offsets_[q] = offsets_[p];  // inside a pair
    offsets_[next] = static_cast<std::int32_t>(x);
    p = next;
  }
  return offsets_;
}

std::u16string ControlEdit::shown_text(std::int32_t from, std::int32_t to) const {
  const std::u16string_view text = std::u16string_view(buffer_.text()).substr(from, to - from);
  if (!password_char_) return std::u16string(text);
  const std::u16string mask = utf16_of(password_char_);
  std::u16string shown;
  // One mask for each character, so a surrogate pair shows a single mask.
  for (std::int32_t p = from; p < to; p = buffer_.next_char(p)) shown += mask;
  return shown;
}

void ControlEdit::paint_text(CanvasImpl& canvas, const Font& font, Point box_at, Point box_size) {
  const std::vector<std::int32_t>& x = offsets();
  // Without a measured line height the line fills the box.
  const std::int32_t line = line_height_ > 0 ? line_height_ : box_size.y;
  // The line is centred vertically in the box.
  const std::int32_t top = box_at.y + (box_size.y - line) / 2;
  const std::int32_t left = box_at.x - scroll_;  // where position 0 lies
  const std::int32_t right = box_at.x + box_size.x;
  // Only the characters that reach into the box are drawn.
  const auto first_it = std::upper_bound(x.begin(), x.end(), scroll_);
  // first is the last position at or left of the scroll, so a character cut by the left edge is
  // still drawn. Offsets {0, 7, 14, 21}, scroll 10, box 8 wide: upper_bound finds index 2, so
  // first is 1.
  const std::int32_t first = buffer_.valid_position(static_cast<std::int32_t>(first_it - x.begin()) - 1);
  const auto last_it = std::lower_bound(x.begin(), x.end(), scroll_ + box_size.x);
  // In the same example lower_bound of 18 finds index 3, so last is 3.
  const std::int32_t last = buffer_.valid_position(static_cast<std::int32_t>(last_it - x.begin()));

  const Color colour = state_colour();
  const bool selecting = is_focused() && buffer_.has_selection();
  // Without a selection both bounds are last, so only the first run is drawn.
  const std::int32_t start = selecting ? std::clamp(buffer_.selection_start(), first, last) : last;
  const std::int32_t end = selecting ? std::clamp(buffer_.selection_end(), first, last) : last;
  Color selected_colour = looks_.selection_colour;
  if (selecting) {
    // The bar reaches at most one pixel past each side of the box; the clip cuts that off.
    const std::int32_t from = std::max(left + x[buffer_.selection_start()], box_at.x - 1);
    const std::int32_t to = std::min(left + x[buffer_.selection_end()], right + 1);
    if (looks_.selection.has_bitmap()) {
      canvas.draw_picture(looks_.selection, {from, top}, {to - from, line});
    } else {
      // Without a selection picture the selection is a bar of the text colour, and the
      // text on it takes the selection colour, or the opposite of the text colour.
      canvas.fill_rect({from, top}, {to - from, line}, colour);
      // Black (0, 0, 0) turns white (255, 255, 255); extra is kept.
      if (selected_colour == colour)
        selected_colour =
            Color{static_cast<std::uint8_t>(255 - colour.red), static_cast<std::uint8_t>(255 - colour.green),
                  static_cast<std::uint8_t>(255 - colour.blue), colour.extra};
    }
  }
  const auto draw = [&](std::int32_t from, std::int32_t to, Color c) {
    if (from >= to) return;
    // Each run starts at the x of its first position and may reach the right edge of the box.
    const std::int32_t at = left + x[from];
    canvas.draw_text(font, shown_text(from, to), c, {at, top}, {right - at, line}, 0, 0);
  };
  draw(first, start, colour);
  draw(start, end, selected_colour);
  draw(end, last, colour);

  // The implementation decides when the caret is shown.
  if (is_focused() && impl_ && impl_->caret_shown()) {
    const std::int32_t width = caret_width();
    const std::int32_t at = std::clamp(left + x[buffer_.caret()], box_at.x, std::max(box_at.x, right - width));
    canvas.fill_rect({at, top}, {width, line}, colour);
  }
}

}  // namespace skinner
