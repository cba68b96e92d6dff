/*
 * Breaks the frame's text into lines and paints it. The constructor, set_rect (only when the width
 * changes), refresh_skin and every setter that can change a line's width call break_lines; it
 * rebuilds lines_ and the auto size that min_size reports. paint only reads lines_, so the setters
 * for colour, alignment and background just repaint. Skin values are read before the first break,
 * so the first layout already uses the skin's flags, font and borders.
 */
#include "skinner/controls/control_frame.h"

#include <algorithm>

#include "platform/font/line_breaks.h"
#include "skinner/graphics/canvas_impl.h"

namespace skinner {

namespace {

// Drawn alone, as a line of its own, when wrapped lines run out of room.
constexpr char16_t ellipsis_text[] = u"\u2026";

}  // namespace

ControlFrame::ControlFrame(Container& parent, std::u16string_view name, SkinBinding binding)
    : Control(parent, name, binding) {
  // The frame never asks for the focus; the focus picture at the end of paint is still drawn if
  // the frame is focused some other way.
  set_want_focus(false);
  // Runs before break_lines, which reads wrap_, the font and the borders.
  read_frame_skin_values();
  break_lines(text_);
}

void ControlFrame::paint(CanvasImpl& canvas, Point /*dirty_position*/, Point /*dirty_size*/) {
  const Point at = position(), extent = size();
  const Font& font = text_font();
  canvas.draw_picture(background_, at, extent);
  // The horizontal alignment goes to the canvas as a plain int, for every line.
  const int h = static_cast<int>(horizontal_);
  if (lines_.size() == 1) {
    Point box_at = at + border_min_;
    Point box_size = extent - border_min_ - border_max_;
    if (vertical_ == VAlignment::vcenter) {
      // Centred text may use the smaller border on both sides.
      const std::int32_t m = std::min(border_min_.y, border_max_.y);
      box_at.y -= m;
      box_size.y += 2 * m;
    }
    if (ellipsis_)
      canvas.draw_text_ellipsis(font, lines_[0], colour_, box_at, box_size, h, static_cast<int>(vertical_));
    else
      canvas.draw_text(font, lines_[0], colour_, box_at, box_size, h, static_cast<int>(vertical_));
  } else {
    // A bottom-aligned block taller than the frame gets a negative offset and starts above the
    // frame; the clip cuts those top lines off.
    canvas.push_clip(at, extent);
    // Each line is measured once: the heights place the block, then each line in it.
    line_heights_.clear();
    std::int32_t total = 0;
    for (const std::u16string& line : lines_) {
      line_heights_.push_back(font.measure_text(line).y);
      total += line_heights_.back();
    }
    std::int32_t offset = border_min_.y;
    if (vertical_ == VAlignment::bottom)
      offset = extent.y - border_max_.y - total;
    else if (vertical_ == VAlignment::vcenter)
      offset = border_min_.y + std::max(0, (extent.y - total) / 2);
    Point box_at{at.x + border_min_.x, at.y + offset};
    // The box runs from the block's top to the lower border and shrinks by one line height per
    // drawn line.
    Point box_size{extent.x - border_min_.x - border_max_.x, extent.y - offset - border_max_.y};
    for (std::size_t k = 0; k < lines_.size(); ++k) {
      const std::u16string& line = lines_[k];
      const std::int32_t line_height = line_heights_[k];
      // The first line that no longer fits ends the loop, so later lines are never drawn.
      if (line_height > box_size.y) {
        if (ellipsis_) {
          // The ellipsis sits at the bottom of the room, one line height above the lower border.
          const Point mark_at{box_at.x, at.y + extent.y - border_max_.y - line_height};
          canvas.draw_text(font, ellipsis_text, colour_, mark_at, {box_size.x, line_height}, h, 0);
        }
        break;
      }
      if (ellipsis_)
        canvas.draw_text_ellipsis(font, line, colour_, box_at, box_size, h, 0);
      else
        canvas.draw_text(font, line, colour_, box_at, box_size, h, 0);
      box_at.y += line_height;
      box_size.y -= line_height;
    }
    canvas.pop_clip();
  }
  if (is_focused()) canvas.draw_picture(focus_picture(), at, extent);
}

// Always false, so pointer input passes through to what lies beneath.
bool ControlFrame::contains(Point /*point*/) const { return false; }

Point ControlFrame::min_size() const {
  const Point design = design_size();
  // auto_width_ and auto_height_ already include both borders.
  return {std::max(design.x, auto_width_), std::max(design.y, auto_height_)};
}

void ControlFrame::set_rect(Point position, Point size) {
  // The width is compared before the base class stores the new size; a change in height alone does
  // not break the text again.
  const bool width_changed = size.x != this->size().x;
  Control::set_rect(position, size);
  if (width_changed) break_lines(text_);
}

void ControlFrame::refresh_skin() {
  Control::refresh_skin();
  read_frame_skin_values();
  break_lines(text_);
}

void ControlFrame::break_lines(std::u16string_view text) {
  lines_.clear();
  if (!wrap_) {
    lines_.emplace_back(text);
  } else {
    // Signed and 64-bit, so a frame narrower than its borders gives a negative width instead of
    // wrapping around.
    const std::int64_t width = available_width();
    const Font& font = text_font();
    const std::size_t length = text.size();
    // Scripts without spaces (Chinese, Japanese, Thai) also break between characters.
    const std::vector<bool> between = platform::font::breaks_between_characters(text);
    std::size_t s = 0, b = 0;  // start of the current line, last break opportunity
    // False for a break between characters, where the character at b starts the next line instead
    // of being dropped.
    bool b_drops = true;       // whether the break at b is a character that is dropped
    // Wraps at most once per call: only when the text from s to i is too wide and a break lies
    // after s. A single word wider than the line stays whole. For "ab cd" where only "ab" fits,
    // the final calls emit "ab", move s to 3, then emit "cd".
    const auto close_line = [&](std::size_t i, bool forced) {
      const std::u16string_view candidate = s <= i ? text.substr(s, i - s) : std::u16string_view();
      if (font.measure_text(candidate).x > width && s != b) {
        // The break character itself is dropped.
        lines_.emplace_back(text.substr(s, b - s));
        // Skips the dropped space, or for a break between characters keeps the character at b.
        s = b = b + (b_drops ? 1 : 0);
        b_drops = true;
      } else if (forced) {
        lines_.emplace_back(candidate);
        // Skips the character at i, the line feed or the first marker character.
        s = b = i + 1;
      }
    };
    // A forced break first wraps the line at its last break opportunity when it is too
    // wide, then closes what is left, so the word before the break keeps its line.
    const auto force_break = [&](std::size_t i) {
      close_line(i, false);
      b = i;
      b_drops = true;
      close_line(i, true);
    };
    std::size_t i = 0;
    while (i < length) {
      const char16_t c = text[i];
      // Checked before the character's own case, so a character with a break before it can also be
      // a space or a line feed.
      if (between[i]) {
        close_line(i, false);
        b = i;
        b_drops = false;
      }
      if (c == u'\n') {
        force_break(i);
        ++i;
      } else if (c <= 32) {
        close_line(i, false);
        b = i;
        b_drops = true;
        ++i;
      } else if (text.substr(i, marker_.size()) == marker_) {
        force_break(i);
        i += marker_.size();
        // Overrides the i + 1 set by force_break, so both marker characters are dropped.
        s = b = i;
      } else {
        ++i;
      }
    }
    // Wraps the tail once if it is too wide, then emits whatever remains as the last line.
    close_line(length, false);
    close_line(length, true);
  }

  auto_width_ = auto_height_ = 0;
  if (auto_size_) {
    const Font& font = text_font();
    for (const std::u16string& line : lines_) {
      const Point extent = font.measure_text(line);
      auto_width_ = std::max(auto_width_, extent.x);
      auto_height_ += extent.y;
    }
  }
  // The borders are added even without AutoSize, so auto_size is never less than the borders.
  auto_width_ += border_min_.x + border_max_.x;
  auto_height_ += border_min_.y + border_max_.y;
}

void ControlFrame::set_text(std::u16string_view text) {
  if (text == text_) return;
  text_ = text;
  break_lines(text_);
  invalidate();
}

void ControlFrame::set_font(const Font& font) {
  font_ = font;
  break_lines(text_);
  invalidate();
}

void ControlFrame::set_colour(Color colour) {
  colour_ = colour;
  invalidate();
}

void ControlFrame::set_alignment(HAlignment horizontal, VAlignment vertical) {
  horizontal_ = horizontal;
  vertical_ = vertical;
  invalidate();
}

void ControlFrame::set_borders(Point border_min, Point border_max) {
  border_min_ = border_min;
  border_max_ = border_max;
  break_lines(text_);
  invalidate();
}

void ControlFrame::set_background(const Picture& picture) {
  background_ = picture;
  invalidate();
}

void ControlFrame::set_flags(bool wrap, bool auto_size, bool ellipsis) {
  wrap_ = wrap;
  auto_size_ = auto_size;
  ellipsis_ = ellipsis;
  break_lines(text_);
  invalidate();
}

void ControlFrame::read_frame_skin_values() {
  // Detached frames keep what their setters stored; the skin never overrides them.
  if (binding() == SkinBinding::detached) return;  // driven by code
  border_min_ = skin_point(u"BorderMin", Point{});
  // BorderMax defaults to BorderMin, so one skin value sets both sides.
  border_max_ = skin_point(u"BorderMax", border_min_);
  horizontal_ = horizontal_alignment_from_text(skin_text(u"HAlignment", u""), HAlignment::center);
  vertical_ = vertical_alignment_from_text(skin_text(u"VAlignment", u""), VAlignment::vcenter);
  background_ = skin_picture(u"Normal", background_);
  font_ = skin_font(u"Normal", font_);
  colour_ = skin_color(u"Normal", colour_);
  text_ = skin_text(u"Text", text_);
  // Skins that bind the frame reset Wrap, AutoSize and Ellipsis to off whenever those values are
  // missing.
  wrap_ = skin_int(u"Wrap", 0) != 0;
  auto_size_ = skin_int(u"AutoSize", 0) != 0;
  ellipsis_ = skin_int(u"Ellipsis", 0) != 0;
}

const Font& ControlFrame::text_font() const { return font_or_default(font_); }

std::int32_t ControlFrame::available_width() const { return size().x - border_min_.x - border_max_.x; }

}  // namespace skinner
