#pragma once
// The picture files of a skin source folder: which files belong to a declared picture,
// whether the program's loader can make a picture of them, and the picture's size.
//
// The loader finds a picture by its base name N. At scale 1 it loads only N's own image
// (N.gif or N.bmp from the archive, else N.png or N.jpg beside it), with N_1 or N_8 as
// its mask; at scale s it first tries the variant N_x<s> and falls back to N. A skin can
// always be shown at scale 1, so a picture without an image of its own is refused there,
// and with it the whole skin: masks and magnified variants alone make no picture. The
// files found are judged by the loader's own rule (skinner::picture_files_problem), so
// the compiler refuses exactly the sets the loader would.
#include <filesystem>
#include <string>
#include <vector>

namespace skintool {

// A picture file of the source folder that goes with the compiled skin.
struct PictureFile {
  std::string name;         // file name, e.g. "main_x2_1.gif"
  std::string path;         // where it is read from
  bool in_archive = false;  // GIF and BMP go into the archive; PNG and JPEG beside it
};

struct SourcePicture {
  std::vector<PictureFile> files;  // its own image, masks and variants, in search order
  std::string image;               // the file name of the image the loader uses at scale 1
  int width = 0;                   // that image's size in pixels
  int height = 0;
};

// Finds the files of the picture `base` in `folder`. False with a reason that names the
// picture (and the file at fault) when there is no file at all, when there are only masks
// or magnified variants, or when the image the loader would use at scale 1 is not one it
// can read: a GIF, BMP or JPEG whose header gives no size in 1..10000 (or, for a BMP,
// whose pixel rows are not all there), or a PNG that our decoder refuses.
bool find_source_picture(const std::filesystem::path& folder, const std::string& base, SourcePicture& out,
                         std::string& reason);

}  // namespace skintool
