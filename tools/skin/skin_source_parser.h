#pragma once
// Reads a skin source (an XML file, see the skin source format) into a SkinModel and
// finds the picture files its declared pictures name.
#include <string>
#include <vector>

#include "skinner/skin/skin_model.h"

namespace skintool {

// A picture file of the source folder that goes with the compiled skin.
struct PictureFile {
  std::string name;       // file name, e.g. "main_x2_1.gif"
  std::string path;       // where it is read from
  bool in_archive = false;  // GIF and BMP go into the archive; PNG and JPEG beside it
};

struct ParsedSource {
  skinner::SkinModel model;
  std::vector<PictureFile> files;  // in declaration order, each file once
};

// False with "file:line: reason" (or "file: reason") in `error` when the source cannot be
// read, is not well-formed, or holds anything the skin format cannot: unknown elements or
// attributes, missing or malformed values, values out of their field's range, undeclared
// or duplicate names, a declared picture without any file.
bool parse_skin_source(const std::string& path, ParsedSource& out, std::string& error);

}  // namespace skintool
