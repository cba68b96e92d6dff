/*
 * Loads a named picture from an archive into a BitmapRep: a colour image, an optional mask, and a
 * charge against the archive's PixelBudget. For a scale other than 1 it first tries a variant file
 * named for that scale at its own size. Failing that, it falls back to the base picture magnified
 * by the scale. A picture that cannot be loaded becomes a rep with no bitmap and a logged problem
 * text. load_base() does the budget arithmetic and the mask search for one base name.
 */
#include "skinner/graphics/bitmap_rep.h"

#include <cstdint>
#include <string>
#include <utility>

#include "foundation/log.h"
#include "foundation/text.h"
#include "skinner/graphics/picture_files.h"
#include "skinner/graphics/picture_sources.h"

namespace skinner {

namespace {

using Outcome = PictureSources::Outcome;

struct Loaded {
  Bitmap colour;
  Bitmap mask;
  bool alpha = false;
};

// Multiplied in 64 bits so large dimensions cannot overflow int.
std::int64_t pixels_of(const Bitmap& b) { return std::int64_t{b.width()} * b.height(); }

// A colour image for `base` and, when there is one, its mask: "_1" first, then "_8",
// together no more than `allowance` pixels once magnified `magnify` times. A mask that
// cannot be used is logged and left out: the picture is drawn opaque.
Outcome load_base(PictureSources& sources, const std::u16string& picture, const std::u16string& base, int magnify,
                  std::int64_t allowance, Loaded& loaded, std::u16string& reason) {
  // The allowance is divided by magnify squared because the magnified pixels are what count: an
  // allowance of 1000000 at magnify 2 lets the source hold 250000 pixels.
  const std::int64_t area = std::int64_t{magnify} * magnify;
  if (Outcome o = sources.find(base, allowance / area, loaded.colour, reason); o != Outcome::found) return o;
  // For example, a 400x300 colour image at magnify 2 uses 480000 of the allowance, and the mask
  // must fit in the rest.
  allowance -= pixels_of(loaded.colour) * area;
  // "_1" is tried before "_8", and the first one found wins; only the "_8" mask counts as alpha.
  for (const auto& [suffix, alpha] : {std::pair{u"_1", false}, std::pair{u"_8", true}}) {
    std::u16string why;
    const Outcome o = sources.find(base + suffix, allowance / area, loaded.mask, why);
    if (o == Outcome::found) {
      loaded.alpha = alpha;
      break;
    }
    loaded.mask = {};
    // A missing mask file is silent; only a mask that was found but failed is logged.
    if (o == Outcome::failed) liba::log() << u"picture {" << picture << u"}: mask not used: " << why << u"\n";
  }
  // A mask whose size differs from the colour image cannot line up with it, so it is dropped and
  // the alpha flag goes with it.
  if (!loaded.mask.empty() &&
      (loaded.mask.width() != loaded.colour.width() || loaded.mask.height() != loaded.colour.height())) {
    liba::log() << u"picture {" << picture << u"}: mask size differs from the picture, drawn opaque\n";
    loaded.mask = {};
    loaded.alpha = false;
  }
  return Outcome::found;
}

}  // namespace

BitmapRep::BitmapRep(Bitmap colour, Bitmap mask, bool alpha, int scale, PixelBudget::Charge charge)
    : colour_(std::move(colour)),
      mask_(std::move(mask)),
      alpha_(alpha && !mask_.empty()),
      scale_(scale),
      charge_(std::move(charge)) {}

std::shared_ptr<BitmapRep> BitmapRep::without_bitmap(std::u16string_view name, int scale, std::u16string_view reason) {
  auto rep = std::make_shared<BitmapRep>(Bitmap{}, Bitmap{}, false, scale);
  rep->problem_ = u"picture {" + std::u16string(name) + u"} not loaded at scale " + liba::to_u16(scale) + u": " +
                  std::u16string(reason.empty() ? u"no usable image" : reason);
  liba::log() << u"picture: " << rep->problem_ << u"\n";
  return rep;
}

std::shared_ptr<BitmapRep> BitmapRep::load(std::u16string_view archive_path, std::u16string_view name, int scale) {
  // The name is checked before the archive is touched.
  if (std::u16string problem = picture_name_problem(name); !problem.empty()) return without_bitmap(name, scale, problem);
  const std::u16string picture(name);
  PictureSources sources(archive_path, name);
  std::shared_ptr<PixelBudget> budget = PixelBudget::of_archive(archive_path);
  auto made = [&](Loaded& loaded) {
    // Called after any magnification, so the charge counts the pixels of both bitmaps as they are
    // held.
    const std::int64_t pixels = pixels_of(loaded.colour) + pixels_of(loaded.mask);
    return std::make_shared<BitmapRep>(std::move(loaded.colour), std::move(loaded.mask), loaded.alpha, scale,
                                       PixelBudget::Charge(budget, pixels));
  };

  Loaded loaded;
  std::u16string variant_reason;
  if (scale != 1) {
    const std::u16string variant = picture_variant_name(name, scale);
    // The variant is taken at magnify 1, since it already has the scaled size.
    const Outcome o = load_base(sources, picture, variant, 1, budget->left(), loaded, variant_reason);
    if (o == Outcome::found) return made(loaded);
    if (o == Outcome::failed)
      liba::log() << u"picture {" << picture << u"}: " << variant_reason << u"; trying " << picture << u" magnified\n";
    // Reset so that nothing from the variant attempt, such as a mask, carries into the fallback.
    loaded = Loaded{};
  }

  std::u16string reason;
  // The base picture is charged at magnify `scale`; for scale 1 this is the only attempt.
  const Outcome o = load_base(sources, picture, picture, scale, budget->left(), loaded, reason);
  if (o != Outcome::found) {
    // The reason is chosen in order: a naming problem seen in the present files, then the first
    // note from the sources, then the variant's reason.
    if (o == Outcome::absent) reason = picture_files_problem(name, sources.present_files(), scale);
    // Files that exist but were each passed over break no naming rule: say why they were.
    if (reason.empty() && !sources.notes().empty()) reason = sources.notes().front();
    if (reason.empty()) reason = variant_reason;
    return without_bitmap(name, scale, reason);
  }
  if (scale > 1) {
    liba::log() << u"bmp: Width=" << loaded.colour.width() << u" Height=" << loaded.colour.height()
                << u" bmBitsPixel=32 bmPlanes=1\n";
    loaded.colour = loaded.colour.magnified(scale);
    if (!loaded.mask.empty()) {
      liba::log() << u"bitmap_info_a: bmBitsPixel=32 bmPlanes=1\n";
      loaded.mask = loaded.mask.magnified(scale);
    }
    // magnified() returns empty when the result would exceed max_dimension. The mask has the same
    // size as the colour image, so they overflow together.
    if (loaded.colour.empty()) return without_bitmap(name, scale, u"too large to magnify");
  }
  return made(loaded);
}

}  // namespace skinner
