/*
 * Applies the picture-file naming rule to lists of bare file names. role_of splits a file name
 * that starts with the picture's name into a scale and a mask flag, and accepts it only when what
 * remains is a picture extension. picture_files_problem sorts the given files by that role. It
 * returns empty as soon as one of them is a colour image usable at the asked scale; otherwise it
 * returns a message naming the masks and other-scale images it found and the names that are
 * missing.
 */
#include "skinner/graphics/picture_files.h"

#include <vector>

#include "foundation/text.h"

namespace skinner {

namespace {

// What one file is to the picture: the scale it was drawn for (1 for N itself) and
// whether it is a mask.
struct Role {
  int scale = 1;
  bool mask = false;
};

bool is_picture_extension(std::u16string_view rest) {
  for (std::u16string_view ext : folder_picture_extensions)
    if (rest == ext) return true;
  return false;
}

// The file's role for picture `name`, or false when the loader never asks for it.
bool role_of(std::u16string_view name, std::u16string_view file, Role& role) {
  // This is a prefix test only: for the name "logo", the file "logos.png" leaves the rest "s.png",
  // which then fails the extension test.
  if (!file.starts_with(name)) return false;
  std::u16string_view rest = file.substr(name.size());
  role = {};
  // The size check requires a character after the digit. Suffixes such as "_x1" or "_x5" are not
  // stripped, so the remainder is then not an extension and the file is rejected.
  if (rest.size() > 3 && rest.starts_with(u"_x") && rest[2] >= u'2' && rest[2] <= u'4') {
    role.scale = rest[2] - u'0';
    rest.remove_prefix(3);
  }
  if (rest.starts_with(u"_1") || rest.starts_with(u"_8")) {
    role.mask = true;
    rest.remove_prefix(2);
  }
  // Only the folder extensions are tested, but they include both archive ones, so a name such as
  // logo_x2_8.gif is accepted from either place.
  return is_picture_extension(rest);
}

std::u16string joined(const std::vector<std::u16string>& names) {
  std::u16string out;
  for (const std::u16string& n : names) out += (out.empty() ? u"" : u", ") + n;
  return out;
}

}  // namespace

std::u16string picture_name_problem(std::u16string_view name) {
  if (name.empty()) return u"refused: the name is empty";
  for (char16_t c : name) {
    if (c == u'/' || c == u'\\') return u"refused: the name holds a separator";
    if (c < 0x20 || c == 0x7F) return u"refused: the name holds a control character";
  }
  if (name.find(u"..") != std::u16string_view::npos) return u"refused: the name holds \"..\"";
  return {};
}

std::u16string picture_variant_name(std::u16string_view name, int scale) {
  std::u16string out(name);
  if (scale != 1) out += u"_x" + liba::to_u16(scale);
  return out;
}

std::u16string picture_files_problem(std::u16string_view name, std::span<const std::u16string> files, int scale) {
  std::vector<std::u16string> masks, other_scales;
  for (const std::u16string& file : files) {
    Role role;
    if (!role_of(name, file, role)) continue;
    // A colour image at scale 1 serves every scale by magnification, so it ends the search at
    // once. For example, at scale 3 either logo_x3.png or logo.gif returns empty, while
    // logo_x2.png is only collected.
    if (!role.mask && (role.scale == 1 || role.scale == scale)) return {};
    (role.mask ? masks : other_scales).push_back(file);
  }
  std::u16string none = u"none of " + std::u16string(name) + u".gif, .bmp, .png or .jpg";
  if (scale != 1) none += u" nor " + picture_variant_name(name, scale) + u".gif, .bmp, .png or .jpg";
  if (masks.empty() && other_scales.empty()) return u"no file: " + none;
  std::u16string what;
  if (other_scales.empty())
    what = masks.size() == 1 ? u"a mask" : u"masks";
  else if (masks.empty())
    what = other_scales.size() == 1 ? u"an image drawn for another scale" : u"images drawn for other scales";
  else
    what = u"masks and images drawn for other scales";
  // Other-scale images are listed before masks, and each group keeps the order in which the files
  // were given.
  std::vector<std::u16string> all = other_scales;
  all.insert(all.end(), masks.begin(), masks.end());
  return u"only " + what + u" (" + joined(all) + u"), " + none;
}

}  // namespace skinner
