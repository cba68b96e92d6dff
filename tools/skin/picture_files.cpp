#include "tools/skin/picture_files.h"

#include <fstream>
#include <iterator>
#include <optional>

#include "foundation/text.h"
#include "platform/image_decoder/image_decoder.h"
#include "skinner/graphics/picture_files.h"
#include "skinner/graphics/png_decoder.h"
#include "skinner/skin/skin_blob_writer.h"

namespace skintool {
namespace {

// Magnification suffixes, then mask suffixes, as the picture loader forms its names; the
// extensions in the order the loader tries a compiled skin's files (GIF and BMP in the
// archive first, then PNG and JPEG beside it).
const char* const size_suffixes[] = {"", "_x2", "_x3", "_x4"};
const char* const mask_suffixes[] = {"", "_1", "_8"};
const char* const picture_extensions[] = {".gif", ".bmp", ".png", ".jpg"};

bool read_bytes(const std::filesystem::path& path, std::vector<std::uint8_t>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// The size of an image as the loader would read it; false when it cannot.
bool image_size(const PictureFile& file, int& width, int& height) {
  std::vector<std::uint8_t> bytes;
  if (!read_bytes(file.path, bytes)) return false;
  if (file.name.ends_with(".png")) {
    const skinner::Bitmap bitmap = skinner::PngDecoder::decode(bytes);
    width = bitmap.width();
    height = bitmap.height();
    return !bitmap.empty();
  }
  return platform::image::probe_size(bytes.data(), bytes.size(), width, height);
}

std::string quoted(const std::string& base) { return "{" + skinner::message_excerpt(base) + "}"; }

}  // namespace

bool find_source_picture(const std::filesystem::path& folder, const std::string& base, SourcePicture& out,
                         std::string& reason) {
  out = {};
  std::vector<std::u16string> names;  // the files found, as the loader will ask for them
  std::optional<std::size_t> own;     // the picture's own image, used at scale 1
  for (const char* size : size_suffixes)
    for (const char* mask : mask_suffixes)
      for (const char* extension : picture_extensions) {
        const std::string name = base + size + mask + extension;
        const std::filesystem::path file = folder / name;
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec)) continue;
        const std::string_view ext = extension;
        if (*size == '\0' && *mask == '\0' && !own) own = out.files.size();
        out.files.push_back({name, file.string(), ext == ".gif" || ext == ".bmp"});
        names.push_back(liba::utf8_to_utf16(name));
      }
  if (out.files.empty()) {
    reason = "picture " + quoted(base) + " has no file: none of " + skinner::message_excerpt(base) +
             ".gif, .bmp, .png or .jpg (or their _1, _8 and _x2 to _x4 forms) is in " +
             (folder.empty() ? std::string(".") : folder.string());
    return false;
  }
  // Whether these files make a picture is the loader's rule, asked at scale 1: a skin
  // must load there, and a picture usable at scale 1 is usable at every scale.
  const bool usable = skinner::picture_files_problem(liba::utf8_to_utf16(base), names, 1).empty();
  if (!usable || !own) {
    std::string list;
    for (const PictureFile& file : out.files) list += (list.empty() ? "" : ", ") + skinner::message_excerpt(file.name);
    reason = "picture " + quoted(base) + " has no image of its own (" + skinner::message_excerpt(base) +
             ".gif, .bmp, .png or .jpg); " + list + (out.files.size() == 1 ? " alone does not" : " alone do not") +
             " load, as the program needs the picture itself at scale 1";
    return false;
  }
  out.image = out.files[*own].name;
  if (!image_size(out.files[*own], out.width, out.height)) {
    reason = "picture " + quoted(base) + ": " + skinner::message_excerpt(out.image) +
             " is not an image the program can read";
    return false;
  }
  return true;
}

}  // namespace skintool
