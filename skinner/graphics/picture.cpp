/*
 * Asks a shared cache for its bitmap under the key (scale, archive path, name), passing
 * BitmapRep::load as the way to make one, and starts with points covering the whole bitmap.
 * draw_picture packs the rep and the current points into a NinePartSource for draw_nine_part.
 * is_transparent_at maps a point back with source_coordinate and reads the mask there.
 */
#include "skinner/graphics/picture.h"

#include "skinner/graphics/bitmap_rep.h"
#include "skinner/graphics/canvas_impl.h"
#include "skinner/graphics/nine_part.h"

namespace skinner {

Picture::Picture() = default;

Picture::Picture(std::u16string_view archive_path, std::u16string_view name, int fill_mode, int scale)
    : archive_path_(archive_path), name_(name), scale_(scale < 1 ? 1 : scale), fill_mode_(fill_mode) {
  rep_ = cache_user_.find_or_make({scale_, archive_path_, name_},
                                  [&] { return BitmapRep::load(archive_path_, name_, scale_); });
  // Without a bitmap, bitmap_size is (0, 0), so P3 and P4 are (0, 0) as well.
  p3_ = p4_ = bitmap_size();
}

bool Picture::has_bitmap() const { return rep_ && rep_->has_bitmap(); }

Point Picture::bitmap_size() const {
  if (!has_bitmap()) return {};
  return {rep_->width(), rep_->height()};
}

void Picture::set_points(Point p1, Point p2, Point p3, Point p4) {
  p1_ = p1;
  p2_ = p2;
  p3_ = p3;
  p4_ = p4;
}

void Picture::draw_picture(CanvasImpl& canvas, Point position, Point size) const {
  if (!has_bitmap() || size.x <= 0 || size.y <= 0) return;
  NinePartSource source;
  source.colour = &rep_->colour();
  source.mask = rep_->mask();
  source.alpha = rep_->alpha();
  source.p1 = p1_;
  source.p2 = p2_;
  source.p3 = p3_;
  source.p4 = p4_;
  source.fill_mode = fill_mode_;
  // The scale comes from the rep; draw_cell compares strip lengths against it.
  source.scale = rep_->scale();
  draw_nine_part(canvas.bitmap(), canvas.clip(), source, position, size);
}

bool Picture::is_transparent_at(Point point, Point position, Point size) const {
  if (!has_bitmap()) return true;
  const bool stretch = fill_mode_ != 0;
  const auto x = source_coordinate(point.x, position.x, size.x, p1_.x, p2_.x, p3_.x, p4_.x, stretch);
  const auto y = source_coordinate(point.y, position.y, size.y, p1_.y, p2_.y, p3_.y, p4_.y, stretch);
  if (!x || !y) return true;
  const Bitmap* mask = rep_->mask();
  // A source point outside the mask counts as opaque; unlike drawing, this reads the mask whatever
  // its size.
  if (!mask || *x < 0 || *y < 0 || *x >= mask->width() || *y >= mask->height()) return false;
  return (mask->pixel(static_cast<int>(*x), static_cast<int>(*y)) & 0x00FFFFFFu) == 0;
}

}  // namespace skinner
