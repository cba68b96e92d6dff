/*
 * Finds and decodes one picture's files. The constructor scans the skin archive once for every
 * name the picture may use, records where each entry's data lies, and opens the archive for
 * reading only when one was found. find then tries the sources for one base name in a fixed order,
 * reading each whole under file_cap and passing the bytes to the platform decoder, the PNG decoder
 * or the zipped-image reader; notes_ collects why files were passed over. ArchiveEntry confines
 * reads to one entry's byte range in the shared archive file, and present_files lists which of the
 * picture's files exist.
 */
#include "skinner/graphics/picture_sources.h"

#include <algorithm>

#include "foundation/paths.h"
#include "foundation/text.h"
#include "foundation/zip_file.h"
#include "platform/image_decoder/image_decoder.h"
#include "skinner/graphics/picture_files.h"
#include "skinner/graphics/png_decoder.h"
#include "skinner/graphics/zipped_image.h"

namespace skinner {

namespace {

// The empty suffix comes first, so each colour image's name is built before its "_1" and "_8"
// masks.
constexpr std::u16string_view mask_suffixes[] = {u"", u"_1", u"_8"};

// One entry's data inside the archive file, found by the scan: reads stay inside it.
class ArchiveEntry final : public liba::ResourceReader {
 public:
  ArchiveEntry(os::File& archive, std::int32_t offset, std::int32_t size)
      : archive_(archive), offset_(offset), size_(size) {}

  // Reads at most what is left of the entry and seeks the archive before every read, because the
  // same file serves other entries too. With 10 bytes left, a request for 64 reads 10; at the end,
  // n is not positive and 0 is returned without touching the file.
  std::int32_t read(void* buffer, std::int32_t count) override {
    const std::int32_t n = std::min(count, size_ - position_);
    if (n <= 0 || !archive_.seek(offset_ + position_)) return 0;
    const std::int32_t got = archive_.read(buffer, n);
    // The position advances by what the file actually gave, so a short read leaves tell() at the
    // true place.
    position_ += got;
    return got;
  }
  std::int32_t skip(std::int32_t count) override {
    // The clamp keeps the position within 0..size_. For example, from position 5 of 20, skip(-9)
    // moves back 5 and returns -5.
    const std::int32_t n = std::clamp(count, -position_, size_ - position_);
    position_ += n;
    return n;
  }
  std::int32_t size() override { return size_; }
  bool seek(std::int32_t position) override {
    // Only a negative position is refused. A position past the end is kept, and read() then
    // returns 0 because n comes out negative.
    if (position < 0) return false;
    position_ = position;
    return true;
  }
  std::int32_t tell() override { return position_; }

 private:
  os::File& archive_;
  const std::int32_t offset_;  // the scan proved offset + size inside the file
  const std::int32_t size_;
  std::int32_t position_ = 0;
};

std::u16string u16(std::string_view ascii) { return liba::narrow_to_wide(ascii); }

// Maps the platform decoder's statuses onto Outcome. not_recognised becomes absent so the caller
// may try another reader. An error, or a decoded bitmap that Bitmap leaves empty, becomes failed,
// with the file named in reason.
PictureSources::Outcome from_platform(const std::vector<std::uint8_t>& bytes, std::u16string_view file,
                                      std::int64_t max_pixels, Bitmap& out, std::u16string& reason) {
  platform::image::Image image;
  std::string why;
  switch (platform::image::decode(bytes.data(), bytes.size(), image, why, max_pixels)) {
    case platform::image::DecodeStatus::ok: {
      Bitmap bitmap(image.width, image.height, std::move(image.pixels));
      if (bitmap.empty()) {
        reason = std::u16string(file) + u": decoded size out of range";
        return PictureSources::Outcome::failed;
      }
      out = std::move(bitmap);
      return PictureSources::Outcome::found;
    }
    case platform::image::DecodeStatus::not_recognised:
      return PictureSources::Outcome::absent;
    case platform::image::DecodeStatus::error:
      break;
  }
  reason = std::u16string(file) + u": " + u16(why);
  return PictureSources::Outcome::failed;
}

}  // namespace

// Builds every name the picture may use: scales 1 to 4, no mask or either mask, and both archive
// extensions, which is 4 × 3 × 2 = 24 names. They are keyed by os::normalise_path, so one pass
// over the archive picks out entries as the archive compares names.
PictureSources::PictureSources(std::u16string_view archive_path, std::u16string_view name)
    : folder_(os::path_directory(archive_path)), name_(name) {
  // Every name the picture may use, as the archive compares them.
  std::map<std::u16string, std::u16string> wanted;
  for (int scale = 1; scale <= 4; ++scale)
    for (std::u16string_view mask : mask_suffixes)
      for (std::u16string_view ext : archive_picture_extensions) {
        const std::u16string file = picture_variant_name(name, scale) + std::u16string(mask) + std::u16string(ext);
        // emplace keeps the first file name when two names normalise to the same key.
        wanted.emplace(os::normalise_path(file), file);
      }
  liba::ZipFile zip(archive_path);
  for (std::u16string entry = zip.next_entry(); !entry.empty(); entry = zip.next_entry()) {
    std::u16string key = os::normalise_path(entry);
    auto it = wanted.find(key);
    if (it == wanted.end() || entries_.contains(key)) continue;  // the first of a name counts
    // data_offset() and size() describe the entry just returned by next_entry(), so they are taken
    // before the loop advances.
    entries_.emplace(std::move(key), Entry{it->second, zip.data_offset(), zip.size()});
  }
  // When no entry matched, archive_ stays null and entry() finds nothing. read_entry and the
  // archive BMP path both dereference archive_, and they are reached only through a found entry.
  if (!entries_.empty()) archive_ = std::make_unique<os::File>(archive_path, os::Read);
}

const PictureSources::Entry* PictureSources::entry(std::u16string_view file_name) const {
  // Normalising the asked name yields the same key the scan stored, so the lookup matches names
  // the same way the archive does.
  auto it = entries_.find(os::normalise_path(file_name));
  return it == entries_.end() ? nullptr : &it->second;
}

PictureSources::Outcome PictureSources::read_entry(const Entry& entry, std::vector<std::uint8_t>& bytes,
                                                   std::u16string& reason) {
  ArchiveEntry source(*archive_, entry.offset, entry.size);
  // read_whole refuses an entry larger than file_cap. Any result other than ok becomes failed,
  // with read's description in reason.
  const liba::WholeRead read = liba::read_whole(source, file_cap, entry.name, bytes);
  if (read == liba::WholeRead::ok) return Outcome::found;
  reason = entry.name + u": archive entry " + std::u16string(liba::describe(read));
  return Outcome::failed;
}

std::u16string PictureSources::loose_path(std::u16string_view file_name) const {
  return os::path_join(folder_, file_name);
}

// Stops at the first source that either yields a bitmap or fails outright. An archive file the
// decoders cannot use is noted and passed over, but a read failure ends the search. bytes is
// reused from one source to the next.
PictureSources::Outcome PictureSources::find(std::u16string_view base, std::int64_t max_pixels, Bitmap& out,
                                             std::u16string& reason) {
  std::vector<std::uint8_t> bytes;
  const std::u16string gif = std::u16string(base) + u".gif";
  const std::u16string bmp = std::u16string(base) + u".bmp";
  if (const Entry* e = entry(gif)) {
    if (read_entry(*e, bytes, reason) == Outcome::failed) return Outcome::failed;
    if (Outcome o = from_platform(bytes, e->name, max_pixels, out, reason); o != Outcome::absent) return o;
    notes_.push_back(e->name + u": not a GIF, BMP or JPEG image");
  }
  if (const Entry* e = entry(bmp)) {
    if (read_entry(*e, bytes, reason) == Outcome::failed) return Outcome::failed;
    if (Outcome o = from_platform(bytes, e->name, max_pixels, out, reason); o != Outcome::absent) return o;
    // Not a BMP by its signature: our own reader takes the headers as they are.
    ArchiveEntry source(*archive_, e->offset, e->size);
    std::string why;
    out = load_zipped_image(source, e->name, max_pixels, &why);
    if (!out.empty()) return Outcome::found;
    // The zipped reader's failure is only a note; the loose files are still tried after it.
    notes_.push_back(e->name + u": " + u16(why));
  }
  const std::u16string png = std::u16string(base) + u".png";
  // Only missing means there is no loose PNG. Any other read result that is not ok ends the search
  // as failed.
  if (const liba::WholeRead read = liba::read_whole_file(loose_path(png), file_cap, bytes);
      read != liba::WholeRead::missing) {
    if (read != liba::WholeRead::ok) {
      reason = png + u": " + std::u16string(liba::describe(read));
      return Outcome::failed;
    }
    std::string why;
    out = PngDecoder::decode(bytes, &why, max_pixels);
    // The PNG's alpha does not make the picture transparent (only "_1" and "_8" masks
    // do), so every pixel is made opaque.
    for (std::uint32_t& p : out.pixels()) p |= 0xFF000000u;
    // An empty out means the PNG decode failed, in which case the opaque loop above touched no
    // pixels. The failure is noted and the remaining loose files are tried.
    if (!out.empty()) return Outcome::found;
    notes_.push_back(png + u": " + u16(why));
  }
  for (std::u16string_view ext : {u".bmp", u".gif", u".jpg"}) {
    const std::u16string file = std::u16string(base) + std::u16string(ext);
    const liba::WholeRead read = liba::read_whole_file(loose_path(file), file_cap, bytes);
    if (read == liba::WholeRead::missing) continue;
    if (read != liba::WholeRead::ok) {
      reason = file + u": " + std::u16string(liba::describe(read));
      return Outcome::failed;
    }
    // The first loose file of these three that exists decides, whatever it holds.
    const Outcome o = from_platform(bytes, file, max_pixels, out, reason);
    // An unrecognised loose file is a failure rather than absent, because no later source is tried
    // after it.
    if (o == Outcome::absent) reason = file + u": not a GIF, BMP or JPEG image";
    return o == Outcome::absent ? Outcome::failed : o;
  }
  // absent means either that no archive entry or loose file existed for base, or that every one
  // met was passed over with a note.
  return Outcome::absent;
}

// Archive entries come first, in key order. Loose files follow, found by opening each of the 4 × 3
// × 4 = 48 possible folder names. A name can appear twice when the file exists in both places.
std::vector<std::u16string> PictureSources::present_files() const {
  std::vector<std::u16string> files;
  for (const auto& [key, e] : entries_) files.push_back(e.name);
  for (int scale = 1; scale <= 4; ++scale)
    for (std::u16string_view mask : mask_suffixes)
      for (std::u16string_view ext : folder_picture_extensions) {
        const std::u16string file = picture_variant_name(name_, scale) + std::u16string(mask) + std::u16string(ext);
        if (os::File(loose_path(file), os::Read).is_ok()) files.push_back(file);
      }
  return files;
}

}  // namespace skinner
