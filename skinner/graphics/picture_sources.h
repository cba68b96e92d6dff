#pragma once
// Where the files of one picture are found: entries of the skin archive, and files in the
// folder beside it. The archive is scanned once, when the object is made, for every name
// the picture may use (its variants "_x2".."_x4", its masks "_1", "_8"); each entry is
// read when it is asked for.
//
// Every file is read whole under the picture file cap before it is decoded, and every
// decoder refuses, from the header, an image of more pixels than the caller allows.
//
// Threads: one object is used by one thread at a time.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/file.h"
#include "foundation/whole_file.h"
#include "skinner/graphics/bitmap.h"
#include "skinner/graphics/pixel_budget.h"

namespace skinner {

class PictureSources {
 public:
  // 68 MiB: the largest picture the pixel budget lets in, as a 32-bit BMP (64 MiB), and
  // 4 MiB for headers, palettes, PNG filter bytes and uncompressed deflate blocks.
  static constexpr liba::FileCap file_cap{static_cast<std::int32_t>(4 * PixelBudget::skin_pixels + (4 << 20)),
                                          u"picture file"};

  enum class Outcome {
    found,
    absent,  // no source has an image for the name
    failed,  // a source exists but cannot be used: the search ends without a bitmap
  };

  // `name` is the picture's base name; it must have passed picture_name_problem.
  PictureSources(std::u16string_view archive_path, std::u16string_view name);

  // The first source that yields a bitmap for `base` (the picture's name or one of its
  // variant or mask names), in the fixed order: archive GIF, archive BMP (platform
  // decoder, then our own reader), loose PNG, BMP, GIF, JPEG. An image whose header
  // claims more than `max_pixels` is not decoded. On `failed`, `reason` says which file
  // and why; a file passed over on the way (a loose PNG that does not decode, say) leaves
  // its reason in notes().
  Outcome find(std::u16string_view base, std::int64_t max_pixels, Bitmap& out, std::u16string& reason);

  // Why files that exist were passed over, in the order met ("p.png: ...").
  const std::vector<std::u16string>& notes() const { return notes_; }

  // The names of this picture's files that exist in the archive or the folder.
  std::vector<std::u16string> present_files() const;

 private:
  struct Entry {
    std::u16string name;  // as the loader asks for it
    std::int32_t offset = 0;
    std::int32_t size = 0;
  };

  const Entry* entry(std::u16string_view file_name) const;
  Outcome read_entry(const Entry& entry, std::vector<std::uint8_t>& bytes, std::u16string& reason);
  std::u16string loose_path(std::u16string_view file_name) const;

  std::u16string folder_;
  std::u16string name_;
  std::unique_ptr<os::File> archive_;  // opened when the scan found an entry of the picture
  // Normalised entry name (as the archive compares names) -> the first entry of that name.
  std::map<std::u16string, Entry> entries_;
  std::vector<std::u16string> notes_;
};

}  // namespace skinner
