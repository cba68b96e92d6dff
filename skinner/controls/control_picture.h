#pragma once
// A button that shows one picture ("Picture") instead of its looks and text, shrunk
// uniformly when the control is smaller than the picture, never enlarged, and aligned by
// "PictureHAlignment" and "PictureVAlignment" (skin kind "Auto.Picture"). It clicks like a
// button but does not take the focus until a skin refresh reads "WantFocus".
//
// Threads: main thread only.
#include "skinner/controls/control_button.h"

namespace skinner {

class ControlPicture : public ControlButton {
 public:
  ControlPicture(Container& parent, std::u16string_view name, SkinBinding binding);

  void paint(CanvasImpl& canvas, Point dirty_position, Point dirty_size) override;
  void refresh_skin() override;

  void set_picture(const Picture& picture);
  void set_picture_alignment(HAlignment horizontal, VAlignment vertical);
  const Picture& picture() const { return picture_; }
  // The rectangle the picture is drawn into; size (0, 0) when nothing is drawn.
  void drawn_rect(Point& position, Point& size) const;

 private:
  void read_picture_skin_values();

  Picture picture_;
  HAlignment picture_horizontal_ = HAlignment::center;
  VAlignment picture_vertical_ = VAlignment::vcenter;
};

}  // namespace skinner
