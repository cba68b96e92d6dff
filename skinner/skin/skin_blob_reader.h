#pragma once
// Reads a validated property blob back into a SkinModel, for the skin dumper.
#include "skinner/skin/skin_blob.h"
#include "skinner/skin/skin_model.h"

namespace skinner {

// The blob must have passed SkinBlob::validate(). Every tree node, table entry and list
// entry is read; the 4 bytes after each design size and the unused bytes of IntegerNode
// and FontNode entries are not, as the program never reads them either.
SkinModel read_skin_model(const blob::SkinBlob& blob);

}  // namespace skinner
