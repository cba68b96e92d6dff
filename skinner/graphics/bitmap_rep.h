#pragma once
// The decoded bitmaps behind a Picture: the colour image, an optional mask and what kind
// of mask it is, already magnified for the skin's scale. One per (scale, archive path,
// picture name), shared by every Picture of that key.
//
// Threads: main thread only.
#include <memory>
#include <string_view>

#include "skinner/graphics/bitmap.h"

namespace skinner {

class BitmapRep {
 public:
  BitmapRep(Bitmap colour, Bitmap mask, bool alpha, int scale);

  // Finds the picture `name` in the archive `archive_path` or beside it, with its "_1"
  // hard mask or "_8" alpha mask, preferring a "_x<scale>" variant drawn for the scale,
  // and magnifies it by `scale` otherwise. Never null; without a colour image the rep
  // has no bitmap.
  static std::shared_ptr<BitmapRep> load(std::u16string_view archive_path, std::u16string_view name, int scale);

  bool has_bitmap() const { return !colour_.empty(); }
  int width() const { return colour_.width(); }
  int height() const { return colour_.height(); }
  const Bitmap& colour() const { return colour_; }
  // Null when the picture has no mask.
  const Bitmap* mask() const { return mask_.empty() ? nullptr : &mask_; }
  // The mask is an 8-bit alpha mask (its blue value is the opacity) rather than a hard
  // one (white opaque, black transparent).
  bool alpha() const { return alpha_; }
  int scale() const { return scale_; }

 private:
  Bitmap colour_;
  Bitmap mask_;
  bool alpha_ = false;
  int scale_ = 1;
};

}  // namespace skinner
