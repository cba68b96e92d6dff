#include "tools/skin/picture_files.h"

#include <fstream>
#include <iterator>

#include "foundation/text.h"
#include "platform/image_decoder/image_decoder.h"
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
  std::vector<std::string> others;  // masks and variants, when the picture has no image
  for (const char* size : size_suffixes)
    for (const char* mask : mask_suffixes)
      for (const char* extension : picture_extensions) {
        const std::string name = base + size + mask + extension;
        const std::filesystem::path file = folder / name;
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec)) continue;
        const std::string_view ext = extension;
        out.files.push_back({name, file.string(), ext == ".gif" || ext == ".bmp"});
        const bool own = *size == '\0' && *mask == '\0';
        if (own && out.image.empty()) {
          out.image = name;
          if (!image_size(out.files.back(), out.width, out.height)) {
            reason = "picture " + quoted(base) + ": " + skinner::message_excerpt(name) +
                     " is not an image the program can read";
            return false;
          }
        } else if (!own) {
          others.push_back(name);
        }
      }
  if (out.files.empty()) {
    reason = "picture " + quoted(base) + " has no file: none of " + skinner::message_excerpt(base) +
             ".gif, .bmp, .png or .jpg (or their _1, _8 and _x2 to _x4 forms) is in " +
             (folder.empty() ? std::string(".") : folder.string());
    return false;
  }
  if (out.image.empty()) {
    std::string list;
    for (const std::string& name : others) list += (list.empty() ? "" : ", ") + skinner::message_excerpt(name);
    reason = "picture " + quoted(base) + " has no image of its own (" + skinner::message_excerpt(base) +
             ".gif, .bmp, .png or .jpg); " + list + (others.size() == 1 ? " alone does not" : " alone do not") +
             " load, as the program needs the picture itself at scale 1";
    return false;
  }
  return true;
}

}  // namespace skintool
