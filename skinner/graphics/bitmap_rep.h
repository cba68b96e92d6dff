#pragma once
// The decoded bitmaps behind a Picture: the colour image, an optional mask and what kind
// of mask it is, already magnified for the skin's scale. One per (scale, archive path,
// picture name), shared by every Picture of that key.
//
// Threads: main thread only.
#include <memory>
#include <string>
#include <string_view>

#include "skinner/graphics/bitmap.h"
#include "skinner/graphics/pixel_budget.h"

namespace skinner {

class BitmapRep {
 public:
  BitmapRep(Bitmap colour, Bitmap mask, bool alpha, int scale, PixelBudget::Charge charge = {});

  // Finds the picture `name` in the archive `archive_path` or beside it, with its "_1"
  // hard mask or "_8" alpha mask, preferring a "_x<scale>" variant drawn for the scale,
  // and magnifies it by `scale` otherwise (picture_files.h has the naming rule). Its
  // pixels are charged to the archive's PixelBudget; an image whose header claims more
  // than is left is not decoded. Never null; without a colour image the rep has no
  // bitmap, and its problem(), also written to the log, says why.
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
  // Why there is no bitmap, naming the picture and the file or files at fault; empty
  // when there is one.
  const std::u16string& problem() const { return problem_; }

 private:
  // A rep without a bitmap whose problem names the picture, the scale and the reason; the
  // problem is also logged.
  static std::shared_ptr<BitmapRep> without_bitmap(std::u16string_view name, int scale, std::u16string_view reason);

  Bitmap colour_;
  Bitmap mask_;
  bool alpha_ = false;
  int scale_ = 1;
  PixelBudget::Charge charge_;
  std::u16string problem_;
};

}  // namespace skinner
