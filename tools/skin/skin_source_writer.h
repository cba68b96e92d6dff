#pragma once
// Writes a SkinModel as a skin source (XML), the form parse_skin_source reads, so that a
// dumped skin compiles back to the same blob.
#include <string>
#include <vector>

#include "skinner/skin/skin_model.h"

namespace skintool {

// The source text. What a source cannot express (a string that is not valid UTF-16, an
// auto-control entry naming no control of its form or naming one twice) is written as
// near as possible and described in `warnings`; such a skin does not compile back to the
// same bytes.
std::string write_skin_source(const skinner::SkinModel& model, std::vector<std::string>& warnings);

}  // namespace skintool
