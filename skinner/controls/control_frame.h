#pragma once
// A piece of text over an optional background picture (skin kind "Auto.Frame"): one line
// aligned in the frame, or broken into lines to fit its width ("Wrap") at spaces, line
// feeds and the two-character marker backslash-n (and between the characters of scripts
// written without spaces, such as Chinese), optionally ending in an ellipsis when it does
// not fit ("Ellipsis"). A frame never takes the focus and taps fall through it.
// Without a font of its own it measures and draws with the form's default font.
//
// Threads: main thread only.
#include <string>
#include <string_view>
#include <vector>

#include "skinner/controls/alignment.h"
#include "skinner/controls/control.h"

namespace skinner {

class ControlFrame : public Control {
 public:
  ControlFrame(Container& parent, std::u16string_view name, SkinBinding binding);

  void paint(CanvasImpl& canvas, Point dirty_position, Point dirty_size) override;
  // Never: taps reach whatever lies beneath.
  bool contains(Point point) const override;
  // Per axis the larger of the design size and the auto size.
  Point min_size() const override;
  // Breaks the text again when the width changed, so wrapped lines always fit the
  // rectangle the frame is painted in.
  void set_rect(Point position, Point size) override;
  void refresh_skin() override;

  // Rebuilds the lines and the auto size from the text, the flags and the current width.
  virtual void break_lines(std::u16string_view text);

  // Nothing when equal to the current text; else stores it, breaks it and repaints.
  void set_text(std::u16string_view text);
  const std::u16string& text() const { return text_; }
  const std::vector<std::u16string>& lines() const { return lines_; }
  // The text's extent plus the borders (only the borders without "AutoSize").
  Point auto_size() const { return {auto_width_, auto_height_}; }

  // For frames driven by code; each breaks the text again.
  void set_font(const Font& font);
  void set_colour(Color colour);
  void set_alignment(HAlignment horizontal, VAlignment vertical);
  void set_borders(Point border_min, Point border_max);
  void set_background(const Picture& picture);
  void set_flags(bool wrap, bool auto_size, bool ellipsis);

  // The frame's own font; one without a face leaves the text to the form's default font.
  const Font& font() const { return font_; }
  // The font the text is measured and drawn with.
  const Font& text_font() const;
  Color colour() const { return colour_; }
  bool wrap() const { return wrap_; }
  bool ellipsis() const { return ellipsis_; }

 private:
  void read_frame_skin_values();
  // The width lines must fit: the frame's width less both borders.
  std::int32_t available_width() const;

  Point border_min_, border_max_;
  Picture background_;
  Font font_;
  Color colour_;
  std::u16string text_;
  HAlignment horizontal_ = HAlignment::center;
  VAlignment vertical_ = VAlignment::vcenter;
  std::int32_t auto_width_ = 0;
  std::int32_t auto_height_ = 0;
  std::vector<std::u16string> lines_;
  std::vector<std::int32_t> line_heights_;  // scratch of paint: the lines' heights
  std::u16string marker_ = u"\\n";
  bool wrap_ = false;
  bool auto_size_ = false;
  bool ellipsis_ = false;
};

}  // namespace skinner
