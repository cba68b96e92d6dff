#pragma once
// Lays a SkinModel out as a property blob (skin_blob.h).
//
// The bytes depend only on the model's content, never on the order it was built in:
// tables are sorted, search trees are balanced by name (the middle name of each range is
// its root), strings are pooled in sorted order, and every byte not written is zero. The
// layout is: header; the strings reached by 16-bit offsets (keys, string values,
// auto-control names and types), sorted and each stored once; the name area (picture
// names, then font descriptions, in list order); the node names not already pooled; then,
// 4-aligned, each kind node and each form node followed by its controls (trees in
// pre-order), every node followed by its own tables.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "skinner/skin/skin_model.h"

namespace skinner {

struct SkinWriteError {
  std::string reason;
  SourcePlace place;
};

// False with the reason when the model holds something the layout cannot: a name or value
// too long for its field, a 16-bit string beyond the first 65,536 bytes, an index outside
// its list, more than 32 design sizes, no form.
bool write_skin_blob(const SkinModel& model, std::vector<std::uint8_t>& blob, SkinWriteError& error);

// A name or value as an error line quotes it: its first 80 characters, then "..." when
// there are more, with control characters escaped ("\n", "\x01"), so that one line stays
// one readable line whatever a skin holds. The UTF-8 form takes text that is valid UTF-8.
std::string message_excerpt(std::u16string_view text);
std::string message_excerpt(std::string_view utf8);

}  // namespace skinner
