#include "skinner/graphics/bitmap_rep.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/file.h"
#include "foundation/log.h"
#include "foundation/paths.h"
#include "foundation/text.h"
#include "foundation/zip_file.h"
#include "platform/image_decoder/image_decoder.h"
#include "skinner/graphics/png_decoder.h"
#include "skinner/graphics/zipped_image.h"

namespace skinner {

namespace {

enum class Outcome {
  found,
  absent,  // this source has nothing: try the next one
  failed,  // the source exists but cannot be decoded: the search ends without a bitmap
};

Outcome from_platform(const std::vector<std::uint8_t>& bytes, std::u16string_view what, Bitmap& out) {
  platform::image::Image image;
  std::string reason;
  switch (platform::image::decode(bytes.data(), bytes.size(), image, reason)) {
    case platform::image::DecodeStatus::ok: {
      Bitmap bitmap(image.width, image.height, std::move(image.pixels));
      if (bitmap.empty()) return Outcome::failed;
      out = std::move(bitmap);
      return Outcome::found;
    }
    case platform::image::DecodeStatus::not_recognised:
      return Outcome::absent;
    case platform::image::DecodeStatus::error:
      break;
  }
  liba::log() << u"picture: " << what << u" - " << std::string_view(reason) << u"\n";
  return Outcome::failed;
}

// Our PNG decoder; an empty bitmap when the bytes are not a PNG of a supported form. The
// PNG's alpha does not make the picture transparent (only "_1" and "_8" masks do), so
// every pixel is made opaque.
Bitmap decode_png(const std::vector<std::uint8_t>& bytes) {
  Bitmap bitmap = PngDecoder::decode(bytes);
  for (std::uint32_t& p : bitmap.pixels()) p |= 0xFF000000u;
  return bitmap;
}

// Where the sources of one picture live: the archive and the folder beside it.
class PictureSources {
 public:
  explicit PictureSources(std::u16string_view archive_path)
      : zip_(archive_path), folder_(os::path_directory(archive_path)) {}

  // The first source that yields a bitmap for the base name, in the fixed order: archive
  // GIF, archive BMP (platform decoder, then our own reader), loose PNG, BMP, GIF, JPEG.
  Outcome find(const std::u16string& base, Bitmap& out) {
    std::vector<std::uint8_t> bytes;
    const std::u16string gif = base + u".gif";
    const std::u16string bmp = base + u".bmp";
    if (Outcome o = read_entry(gif, bytes); o != Outcome::found) {
      if (o == Outcome::failed) return o;
    } else if (Outcome d = from_platform(bytes, gif, out); d != Outcome::absent) {
      return d;
    }
    if (Outcome o = read_entry(bmp, bytes); o != Outcome::found) {
      if (o == Outcome::failed) return o;
    } else {
      if (Outcome d = from_platform(bytes, bmp, out); d != Outcome::absent) return d;
      if (!zip_.seek(0)) return Outcome::failed;
      out = load_zipped_image(zip_, bmp);
      if (!out.empty()) return Outcome::found;
    }
    const std::u16string png = base + u".png";
    if (Outcome o = read_file(png, bytes); o != Outcome::absent) {
      if (o == Outcome::failed) return o;
      out = decode_png(bytes);
      if (!out.empty()) return Outcome::found;
    }
    for (const char16_t* ext : {u".bmp", u".gif", u".jpg"}) {
      const std::u16string file = base + ext;
      if (Outcome o = read_file(file, bytes); o != Outcome::found) {
        if (o == Outcome::failed) return o;
        continue;
      }
      return from_platform(bytes, file, out);
    }
    return Outcome::absent;
  }

 private:
  Outcome read_entry(const std::u16string& name, std::vector<std::uint8_t>& bytes) {
    if (!zip_.find(name)) return Outcome::absent;
    bytes.resize(static_cast<std::size_t>(std::max(0, zip_.size())));
    if (zip_.read(bytes.data(), static_cast<std::int32_t>(bytes.size())) != static_cast<std::int32_t>(bytes.size())) {
      liba::log() << u"picture: " << name << u" - archive entry truncated\n";
      return Outcome::failed;
    }
    return Outcome::found;
  }

  Outcome read_file(const std::u16string& name, std::vector<std::uint8_t>& bytes) {
    os::File file(os::path_join(folder_, name), os::Read);
    if (!file.is_ok()) return Outcome::absent;
    const std::int32_t size = file.size();
    bytes.resize(static_cast<std::size_t>(std::max(0, size)));
    if (!file.is_ok() || file.read(bytes.data(), size) != size) {
      liba::log() << u"picture: " << name << u" - short read\n";
      return Outcome::failed;
    }
    return Outcome::found;
  }

  liba::ZipFile zip_;
  std::u16string folder_;
};

struct Loaded {
  Bitmap colour;
  Bitmap mask;
  bool alpha = false;
};

// A colour image for the base name and, when there is one, its mask: "_1" first, then
// "_8". A mask whose size differs from the colour image's is not used.
bool load_base(PictureSources& sources, const std::u16string& base, Loaded& loaded) {
  if (sources.find(base, loaded.colour) != Outcome::found) return false;
  if (sources.find(base + u"_1", loaded.mask) != Outcome::found) {
    loaded.mask = {};
    loaded.alpha = sources.find(base + u"_8", loaded.mask) == Outcome::found;
    if (!loaded.alpha) loaded.mask = {};
  }
  if (!loaded.mask.empty() &&
      (loaded.mask.width() != loaded.colour.width() || loaded.mask.height() != loaded.colour.height())) {
    liba::log() << u"picture: " << base << u" - mask size differs from the picture, drawn opaque\n";
    loaded.mask = {};
    loaded.alpha = false;
  }
  return true;
}

}  // namespace

BitmapRep::BitmapRep(Bitmap colour, Bitmap mask, bool alpha, int scale)
    : colour_(std::move(colour)), mask_(std::move(mask)), alpha_(alpha && !mask_.empty()), scale_(scale) {}

std::shared_ptr<BitmapRep> BitmapRep::load(std::u16string_view archive_path, std::u16string_view name, int scale) {
  PictureSources sources(archive_path);
  const std::u16string base(name);
  Loaded loaded;
  if (scale != 1 && load_base(sources, base + u"_x" + liba::to_u16(scale), loaded))
    return std::make_shared<BitmapRep>(std::move(loaded.colour), std::move(loaded.mask), loaded.alpha, scale);

  loaded = Loaded{};
  if (!load_base(sources, base, loaded)) return std::make_shared<BitmapRep>(Bitmap{}, Bitmap{}, false, scale);
  if (scale > 1) {
    liba::log() << u"bmp: Width=" << loaded.colour.width() << u" Height=" << loaded.colour.height()
                << u" bmBitsPixel=32 bmPlanes=1\n";
    loaded.colour = loaded.colour.magnified(scale);
    if (!loaded.mask.empty()) {
      liba::log() << u"bitmap_info_a: bmBitsPixel=32 bmPlanes=1\n";
      loaded.mask = loaded.mask.magnified(scale);
    }
    if (loaded.colour.empty()) {
      liba::log() << u"picture: " << base << u" - too large to magnify\n";
      return std::make_shared<BitmapRep>(Bitmap{}, Bitmap{}, false, scale);
    }
  }
  return std::make_shared<BitmapRep>(std::move(loaded.colour), std::move(loaded.mask), loaded.alpha, scale);
}

}  // namespace skinner
