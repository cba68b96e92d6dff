#pragma once
// Reads a skin source (an XML file, see the skin source format) into a SkinModel and
// finds the picture files its declared pictures name.
#include <string>
#include <vector>

#include "skinner/skin/skin_model.h"
#include "tools/skin/picture_files.h"

namespace skintool {

struct ParsedSource {
  skinner::SkinModel model;
  std::vector<PictureFile> files;  // in declaration order, each file once
};

// False with "file:line: reason" (or "file: reason") in `error` when the source cannot be
// read, is not well-formed, or holds anything the skin format cannot or the program would
// refuse: unknown elements or attributes, missing or malformed values, values out of
// their field's range, undeclared or duplicate names, a declared picture the loader
// cannot make (see picture_files.h), a font description it cannot parse, a picture
// region that is inverted, whose inner rectangle leaves the outer one, or that reaches
// beyond the picture. A reason quotes at most 80 characters of any one value.
bool parse_skin_source(const std::string& path, ParsedSource& out, std::string& error);

}  // namespace skintool
