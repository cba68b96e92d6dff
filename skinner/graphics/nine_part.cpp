/*
 * Draws a picture into a target bitmap as a three-by-three grid of cells, and maps a target point
 * back to the source pixel it shows. layout_axis splits each axis into two corners and a middle,
 * shrinking the corners with reduce_corners when they do not fit. layout hands each of the nine
 * cells to draw_cell, which copies corners one to one and tiles or stretches the middle.
 * draw_nine_part chooses a plain copy, a hard-mask copy, or a banded alpha pass that lays out
 * colour and mask into scratch bitmaps and blends them.
 */
#include "skinner/graphics/nine_part.h"

#include <algorithm>
#include <array>
#include <vector>

namespace skinner {

namespace {

// One third of an axis: the source span and where it goes on the target.
struct Span {
  std::int64_t src = 0;
  std::int64_t src_len = 0;
  std::int64_t dst = 0;
  std::int64_t dst_len = 0;
  bool middle = false;
};

// The last corner's source starts at p4 - last, so a reduced corner keeps its outer pixels.
// Example: points 0, 10, 20, 30 on a length of 15 give corners 10 and 10, reduced to 8 and 7; the
// middle gets target length 0 and the last corner copies source 23 to 29.
std::array<Span, 3> layout_axis(std::int64_t p1, std::int64_t p2, std::int64_t p3, std::int64_t p4,
                                std::int64_t start, std::int64_t length) {
  std::int64_t first = std::max<std::int64_t>(0, p2 - p1);
  std::int64_t last = std::max<std::int64_t>(0, p4 - p3);
  reduce_corners(first, last, length);
  return {Span{p1, first, start, first, false},
          Span{p2, std::max<std::int64_t>(0, p3 - p2), start + first, length - first - last, true},
          Span{p4 - last, last, start + length - last, last, false}};
}

std::int64_t map_coordinate(const Span& span, std::int64_t d, bool stretch) {
  if (!span.middle) return span.src + d;
  // Stretching truncates, e.g. a 10-pixel middle over 40 target pixels maps offset 25 to src + 6;
  // both lengths are positive here because draw_cell returns early otherwise.
  if (stretch) return span.src + d * span.src_len / span.dst_len;
  return span.src + d % span.src_len;
}

constexpr std::uint32_t rgb_mask = 0x00FFFFFFu;

// With a mask, the target keeps its pixels where the mask is black (a hard mask).
void draw_cell(Bitmap& target, const PixelRect& clip, const Bitmap& colour, const Bitmap* mask, const Span& sx,
               const Span& sy, bool stretch, int scale) {
  if (sx.dst_len <= 0 || sy.dst_len <= 0 || sx.src_len <= 0 || sy.src_len <= 0) return;
  const PixelRect rect = PixelRect::from_position_size(sx.dst, sy.dst, sx.dst_len, sy.dst_len).intersect(clip);
  if (rect.empty()) return;

  // A strip of one skin pixel (scale x scale source pixels) is a solid fill in the colour
  // of its first source pixel; under a hard mask it is skipped unless the mask is white.
  if ((sx.middle || sy.middle) && sx.src_len == scale && sy.src_len == scale) {
    if (sx.src < 0 || sy.src < 0 || sx.src >= colour.width() || sy.src >= colour.height()) return;
    const int x0 = static_cast<int>(sx.src), y0 = static_cast<int>(sy.src);
    if (mask && (mask->pixel(x0, y0) & rgb_mask) != rgb_mask) return;
    target.fill(rect, colour.pixel(x0, y0));
    return;
  }

  // Source columns are computed once per cell; -1 marks a column outside the colour bitmap, and
  // the target pixels under it stay as they were.
  std::vector<std::int32_t> xs(static_cast<std::size_t>(rect.width()));
  for (int x = rect.left; x < rect.right; ++x) {
    const std::int64_t s = map_coordinate(sx, x - sx.dst, stretch);
    xs[x - rect.left] = s >= 0 && s < colour.width() ? static_cast<std::int32_t>(s) : -1;
  }
  for (int y = rect.top; y < rect.bottom; ++y) {
    const std::int64_t s = map_coordinate(sy, y - sy.dst, stretch);
    if (s < 0 || s >= colour.height()) continue;
    const std::uint32_t* from = colour.row(static_cast<int>(s));
    std::uint32_t* to = target.row(y) + rect.left;
    if (mask) {
      // The mask is read at the colour's source row and columns, which is in range because
      // draw_nine_part passes a mask only when its size equals the colour's; any non-black mask
      // pixel lets the colour through.
      const std::uint32_t* m = mask->row(static_cast<int>(s));
      for (std::size_t i = 0; i < xs.size(); ++i)
        if (xs[i] >= 0 && (m[xs[i]] & rgb_mask) != 0) to[i] = from[xs[i]];
    } else {
      for (std::size_t i = 0; i < xs.size(); ++i)
        if (xs[i] >= 0) to[i] = from[xs[i]];
    }
  }
}

void layout(Bitmap& target, const PixelRect& clip, const Bitmap& colour, const Bitmap* mask,
            const NinePartSource& source, std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h) {
  const auto xs = layout_axis(source.p1.x, source.p2.x, source.p3.x, source.p4.x, x, w);
  const auto ys = layout_axis(source.p1.y, source.p2.y, source.p3.y, source.p4.y, y, h);
  const bool stretch = source.fill_mode != 0;
  for (const Span& sy : ys)
    for (const Span& sx : xs) draw_cell(target, clip, colour, mask, sx, sy, stretch, source.scale);
}

}  // namespace

// Example: corners 3 and 10 on a length of 4 leave an excess of 9; first becomes -1 and last 5,
// then the deficit moves to last, giving 0 and 4.
void reduce_corners(std::int64_t& first, std::int64_t& last, std::int64_t length) {
  if (first + last <= length) return;
  const std::int64_t t = first + last - length;
  first -= t / 2;
  last -= (t + 1) / 2;
  if (first < 0) {
    last += first;
    first = 0;
  } else if (last < 0) {
    first += last;
    last = 0;
  }
}

std::uint32_t blend_alpha(std::uint32_t target, std::uint32_t source) {
  // Red and blue share one product under the 0x00FF00FF mask. With alpha 128, red 0 moving towards
  // 255 becomes 0 + (128 * 255 >> 8) = 127.
  const std::int64_t alpha = source >> 24;
  const std::int64_t t_rb = target & 0x00FF00FFu, s_rb = source & 0x00FF00FFu;
  const std::int64_t t_g = target & 0x0000FF00u, s_g = source & 0x0000FF00u;
  // 64-bit products give the same low bits as the 32-bit arithmetic of the rule without
  // its signed overflow; the masks drop what differs above them.
  const std::uint32_t rb = static_cast<std::uint32_t>(t_rb + ((alpha * (s_rb - t_rb)) >> 8)) & 0x00FF00FFu;
  const std::uint32_t g = static_cast<std::uint32_t>(t_g + ((alpha * (s_g - t_g)) >> 8)) & 0x0000FF00u;
  return 0xFF000000u | rb | g;
}

void draw_nine_part(Bitmap& target, const PixelRect& clip, const NinePartSource& source, Point position, Point size) {
  // Nothing is drawn without a colour bitmap or a positive size; visible also drops whatever lies
  // outside the target, so the row pointers used below stay inside it.
  if (!source.colour || source.colour->empty() || size.x <= 0 || size.y <= 0) return;
  const PixelRect visible =
      PixelRect::from_position_size(position.x, position.y, size.x, size.y).intersect(clip).intersect(target.bounds());
  if (visible.empty()) return;

  const bool mask_fits = source.mask && source.mask->width() == source.colour->width() &&
                         source.mask->height() == source.colour->height();
  if (!mask_fits) {
    layout(target, visible, *source.colour, nullptr, source, position.x, position.y, size.x, size.y);
    return;
  }
  if (!source.alpha) {
    layout(target, visible, *source.colour, source.mask, source, position.x, position.y, size.x, size.y);
    return;
  }

  // Alpha: lay out colour and mask apart, then blend each pixel; a band of rows at a time,
  // so the scratch buffers stay small and warm whatever the picture's size.
  constexpr int band_rows = 32;
  Bitmap colour(visible.width(), std::min(band_rows, visible.height()), 0);
  Bitmap alpha(colour.width(), colour.height(), 0);
  for (int top = visible.top; top < visible.bottom; top += band_rows) {
    const int rows = std::min(band_rows, visible.bottom - top);
    const PixelRect band{0, 0, visible.width(), rows};
    // Each band is cleared because cells that draw nothing leave colour and alpha at 0, and
    // blending with alpha 0 keeps the target's colour, though the pixel becomes opaque.
    colour.fill(band, 0);
    alpha.fill(band, 0);
    // Shifting by the visible corner puts visible.left and the band's first row at (0, 0) of the
    // scratch bitmaps, e.g. position.y 10 and top 42 give y = -32; the band rectangle clips the
    // shorter last band.
    const std::int64_t x = std::int64_t{position.x} - visible.left, y = std::int64_t{position.y} - top;
    layout(colour, band, *source.colour, nullptr, source, x, y, size.x, size.y);
    layout(alpha, band, *source.mask, nullptr, source, x, y, size.x, size.y);
    for (int row = 0; row < rows; ++row) {
      const std::uint32_t* c = colour.row(row);
      const std::uint32_t* a = alpha.row(row);
      std::uint32_t* to = target.row(top + row) + visible.left;
      // Only the mask pixel's low byte survives the shift into the alpha byte, e.g. a mask pixel
      // of 0x00808080 gives alpha 0x80.
      for (int i = 0; i < visible.width(); ++i) to[i] = blend_alpha(to[i], (a[i] << 24) | (c[i] & rgb_mask));
    }
  }
}

// Uses the unreduced corners, so on a span too short for both corners it can differ from what is
// drawn. Example with points 0, 4, 12, 16, start 0, length 40: point 20 gives 4 + 16 % 8 = 4 when
// tiled and 4 + 16 * 8 / 32 = 8 when stretched; point 39 gives 15.
std::optional<std::int64_t> source_coordinate(std::int64_t point, std::int64_t start, std::int64_t length,
                                              std::int64_t p1, std::int64_t p2, std::int64_t p3, std::int64_t p4,
                                              bool stretch) {
  const std::int64_t end = start + length;
  if (point < start || point >= end) return std::nullopt;
  const std::int64_t offset = point - start;
  const std::int64_t first = p2 - p1, last = p4 - p3, middle = p3 - p2;
  if (offset <= first) return p1 + offset;
  if (offset >= length - last) return p4 - (end - point);
  // Reached only when first < offset < length - last, so the divisor is positive.
  if (stretch) return p2 + (offset - first) * middle / (length - last - first);
  return p2 + (middle > 0 ? (offset - first) % middle : 0);
}

}  // namespace skinner
