#pragma once
// Progress bars: a fraction between 0 and 1 shown as a filled part over a background
// with a thumb ("track") at the boundary, growing in one of four directions. The bar is
// controlled: pressing or dragging only proposes a value (on_value_changing); the value
// changes when the owner calls set_value, which reports on_value_changed.
//
// Threads: main thread only.
#include <cstdint>

#include "skinner/controls/control.h"

namespace skinner {

// The value, the pictures common to all bars and the stylus handling.
class ControlProgressBase : public Control {
 public:
  ControlProgressBase(Container& parent, std::u16string_view name, SkinBinding binding);
  ~ControlProgressBase() override;

  // A press that is not a double tap starts a drag and proposes the value at the point;
  // each move while dragging proposes again, wherever the stylus is.
  void on_pointer_down(Point point, bool flag) override;
  void on_pointer_move(Point point) override;
  void on_pointer_up(Point point, bool flag) override;
  void refresh_skin() override;

  virtual void raise_value_changing(double value);
  virtual void raise_value_changed();
  // The value a stylus point stands for, 0.0 to 1.0.
  virtual double value_at(Point point) const = 0;

  // Clamped to 0.0 ... 1.0 (NaN counts as 0.0); reports only a change, and repaints only
  // a change that moves a pixel (looks_the_same).
  void set_value(double value);
  // (x - lo) / (hi - lo), or 0.0 when hi <= lo.
  void set_value_in_range(double x, double lo, double hi);
  double value() const { return value_; }
  bool dragging() const { return dragging_; }

  // For bars driven by code.
  void set_pictures(const Picture& background, const Picture& track, const Picture& track_disabled);
  const Picture& background() const { return background_; }
  const Picture& track() const { return track_; }
  const Picture& track_disabled() const { return track_disabled_; }

 protected:
  // True when the bar draws the two values alike, so a change between them needs no
  // repaint (a position bar moves by a pixel every few ticks of a long file). The base
  // cannot tell.
  virtual bool looks_the_same(double /*a*/, double /*b*/) const { return false; }

 private:
  void read_base_skin_values();

  Picture background_;
  Picture track_;
  Picture track_disabled_;
  double value_ = 0.0;
  bool dragging_ = false;
};

// The bar with its direction, fill picture ("Progress") and thumb length ("TrackSize").
class ControlProgress : public ControlProgressBase {
 public:
  ControlProgress(Container& parent, std::u16string_view name, SkinBinding binding);
  ~ControlProgress() override;

  void paint(CanvasImpl& canvas, Point dirty_position, Point dirty_size) override;
  void refresh_skin() override;
  double value_at(Point point) const override;

  // The thumb's rectangle for the current value; false (nothing drawn) for an
  // orientation outside the four.
  bool thumb_rect(Point& position, Point& size) const;
  // The free length D: the bar's length along its axis less the track size.
  std::int32_t free_length() const;

  std::int32_t orientation() const { return orientation_; }
  std::int32_t track_size() const { return track_size_; }
  // For bars driven by code.
  void set_orientation(std::int32_t orientation, std::int32_t track_size);
  void set_progress_picture(const Picture& progress);
  const Picture& progress_picture() const { return progress_; }

 protected:
  bool looks_the_same(double a, double b) const override;

 private:
  void read_progress_skin_values();

  Picture progress_;
  std::int32_t orientation_ = 3;
  std::int32_t track_size_ = 0;
};

}  // namespace skinner
