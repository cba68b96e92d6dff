#pragma once
// The nine-part layout of a picture: corners copied 1:1, edges and middle tiled or
// stretched, one-skin-pixel strips painted as solid fills, and the hard-mask and alpha
// rules of copying. Works on our own bitmaps; Picture and CanvasImpl are its users.
//
// Threads: pure functions over the bitmaps passed in.
#include <cstdint>
#include <optional>

#include "skinner/graphics/bitmap.h"
#include "skinner/graphics/point.h"

namespace skinner {

// Corner widths of one axis made to fit a target length: when first + last exceeds it,
// the excess t is taken half from each (first loses t / 2, last (t + 1) / 2), and a
// corner driven below zero is set to 0 with the other reduced by the same amount.
// Widths are expected non-negative; length positive.
void reduce_corners(std::int64_t& first, std::int64_t& last, std::int64_t length);

// One picture as the layout sees it: source bitmaps, the four points P1 (outer top-left),
// P2 (inner top-left), P3 (inner bottom-right), P4 (outer bottom-right), and the fill mode
// (0 tiles, anything else stretches). A mask of another size than the colour's is
// ignored.
struct NinePartSource {
  const Bitmap* colour = nullptr;
  const Bitmap* mask = nullptr;
  bool alpha = false;
  Point p1, p2, p3, p4;
  int fill_mode = 0;
  int scale = 1;
};

// Draws the picture into the rectangle (position, size) of the target, touching only
// pixels inside `clip`. Source pixels the points place outside the source bitmap are not
// drawn.
void draw_nine_part(Bitmap& target, const PixelRect& clip, const NinePartSource& source, Point position, Point size);

// The source coordinate shown at `point` on one axis of a target span (start, length),
// using the unreduced corner widths; nullopt outside [start, start + length).
std::optional<std::int64_t> source_coordinate(std::int64_t point, std::int64_t start, std::int64_t length,
                                              std::int64_t p1, std::int64_t p2, std::int64_t p3, std::int64_t p4,
                                              bool stretch);

// The alpha blend of one pixel: target + (alpha * (source - target)) / 256 with an
// arithmetic shift, red and blue computed together under 0x00FF00FF and green alone;
// alpha is the source's top byte. The result is opaque.
std::uint32_t blend_alpha(std::uint32_t target, std::uint32_t source);

}  // namespace skinner
