#pragma once
// Our own PNG decoder (ISO/IEC 15948), over our own inflate.
//
// Decodes every standard form: colour types 0 (grey, 1/2/4/8/16 bits), 2 (RGB, 8/16),
// 3 (palette, 1/2/4/8), 4 (grey + alpha, 8/16) and 6 (RGBA, 8/16), not interlaced or
// Adam7, all five filter types. 16-bit samples keep their high byte; grey below 8 bits
// is scaled to 0..255. The alpha byte comes from the alpha channel, or from tRNS: palette
// entries take its alpha values (255 past its end), and grey or RGB pixels equal to its
// colour (compared at full bit depth) get alpha 0. gAMA and every other ancillary chunk are
// skipped. A palette index past the end of PLTE gives opaque black.
//
// Strict about the container: every chunk's CRC, the IHDR fields, the chunk order,
// PLTE for palette images, the exact amount of image data, and the IEND chunk are
// checked, and any fault makes the decode fail. Images wider or taller than
// Bitmap::max_dimension, of more pixels than the caller allows, or larger than their
// compressed data could possibly hold, are refused before anything is allocated for them.
//
// Pure; safe on any thread.
#include <cstdint>
#include <span>
#include <string>

#include "skinner/graphics/bitmap.h"

namespace skinner {

class PngDecoder {
 public:
  static constexpr std::int64_t no_pixel_limit = std::int64_t{Bitmap::max_dimension} * Bitmap::max_dimension;

  // A whole PNG file held in memory, decoded into a top-down bitmap of 0xAARRGGBB
  // pixels. On any failure the bitmap is empty, and `error` (when given) gets a short
  // reason. An image of more than `max_pixels` pixels is a failure.
  static Bitmap decode(std::span<const std::uint8_t> file, std::string* error = nullptr,
                       std::int64_t max_pixels = no_pixel_limit);
};

}  // namespace skinner
