#pragma once
// Reads an uncompressed bottom-up BMP from an archive entry without the platform decoder.
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/streams.h"
#include "skinner/graphics/bitmap.h"

namespace skinner {

// Reads the BMP held by `entry` from its current position, which must be the entry's
// start: the 14-byte file header, the information header, a palette for 8 bits or fewer,
// then height * stride bytes of rows from the header's pixel offset. Supported: 1, 4, 8,
// 16 (5-5-5), 24 and 32 bits, no compression, positive height.
//
// The entry is untrusted: every header field is checked against the entry's size, and
// width times height against `max_pixels`, before any pixel memory is taken. Any failure
// returns an empty bitmap, writes one line naming `name` to the log and, when `reason`
// is given, puts the reason there; on success the log gets "load_zipped_image: <name> -
// <bytes>".
Bitmap load_zipped_image(liba::ResourceReader& entry, std::u16string_view name,
                         std::int64_t max_pixels = std::int64_t{Bitmap::max_dimension} * Bitmap::max_dimension,
                         std::string* reason = nullptr);

}  // namespace skinner
