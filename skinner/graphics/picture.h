#pragma once
// A region of a decoded skin bitmap, drawn as a nine-part image: corners unscaled, edges
// and middle tiled (fill mode 0) or stretched. Cheap to copy: the bitmap is shared through
// a process-wide cache keyed by (scale, archive path, picture name), which exists while
// any Picture does.
//
// Threads: main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>

#include "skinner/graphics/point.h"
#include "skinner/graphics/shared_cache.h"

namespace skinner {

class BitmapRep;
class CanvasImpl;

class Picture {
 public:
  // No bitmap: draws nothing, transparent everywhere.
  Picture();
  // Finds or loads the picture of that base name in the archive or beside it, magnified
  // by scale (1 to 4). P1 = P2 = (0, 0), P3 = P4 = the bitmap's size.
  Picture(std::u16string_view archive_path, std::u16string_view name, int fill_mode, int scale);

  bool has_bitmap() const;
  const std::u16string& name() const { return name_; }
  const std::u16string& archive_path() const { return archive_path_; }
  int scale() const { return scale_; }
  // Width and height of the whole bitmap; (0, 0) without one.
  Point bitmap_size() const;
  // P4 - P1.
  Point size() const { return p4_ - p1_; }

  Point p1() const { return p1_; }
  Point p2() const { return p2_; }
  Point p3() const { return p3_; }
  Point p4() const { return p4_; }
  int fill_mode() const { return fill_mode_; }
  void set_points(Point p1, Point p2, Point p3, Point p4);
  void set_fill_mode(int fill_mode) { fill_mode_ = fill_mode; }

  // Draws the nine-part image into the rectangle; nothing without a bitmap or when the
  // size is not positive in both directions.
  void draw_picture(CanvasImpl& canvas, Point position, Point size) const;
  // True outside the rectangle, where the mask is black, and everywhere without a bitmap;
  // false inside when the picture has no mask.
  bool is_transparent_at(Point point, Point position, Point size) const;

  const BitmapRep* rep() const { return rep_.get(); }

 private:
  using Cache = SharedCache<std::tuple<int, std::u16string, std::u16string>, BitmapRep>;

  Cache::User cache_user_;
  std::shared_ptr<BitmapRep> rep_;
  std::u16string archive_path_;
  std::u16string name_;
  int scale_ = 1;
  Point p1_, p2_, p3_, p4_;
  int fill_mode_ = 0;
};

}  // namespace skinner
