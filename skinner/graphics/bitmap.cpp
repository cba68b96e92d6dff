/*
 * Clips rectangles and builds them without overflow, and gives Bitmap checked construction,
 * clipped fills and nearest-neighbour magnification. Every size check keeps width * height within
 * max_dimension squared.
 */
#include "skinner/graphics/bitmap.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

namespace skinner {

PixelRect PixelRect::intersect(const PixelRect& other) const {
  PixelRect r{std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
              std::min(bottom, other.bottom)};
  // An empty result is pinned so width() and height() are never negative: {0,0,10,10} and
  // {20,5,30,15} give {20,5,10,10}, and then {20,5,20,10}.
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

PixelRect PixelRect::from_position_size(std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h) {
  return {clamp32(x), clamp32(y), clamp32(x + w), clamp32(y + h)};
}

Bitmap::Bitmap(int width, int height, std::uint32_t fill) {
  // Out-of-range sizes leave the default empty bitmap.
  if (width <= 0 || height <= 0 || width > max_dimension || height > max_dimension) return;
  width_ = width;
  height_ = height;
  pixels_.assign(static_cast<std::size_t>(width) * height, fill);
}

Bitmap::Bitmap(int width, int height, std::vector<std::uint32_t>&& pixels) {
  if (width <= 0 || height <= 0 || width > max_dimension || height > max_dimension ||
      pixels.size() != static_cast<std::size_t>(width) * height)
    return;
  width_ = width;
  height_ = height;
  pixels_ = std::move(pixels);
}

void Bitmap::fill(const PixelRect& rect, std::uint32_t value) {
  const PixelRect r = rect.intersect(bounds());
  // Clipping first keeps every row and column inside the buffer; an empty clip runs no rows.
  for (int y = r.top; y < r.bottom; ++y) std::fill(row(y) + r.left, row(y) + r.right, value);
}

Bitmap Bitmap::magnified(int factor) const {
  if (factor <= 1) return *this;
  // Dividing avoids overflowing the product: a width of 6000 with factor 2 exceeds 10000 / 2 =
  // 5000, so the result is empty.
  if (empty() || width_ > max_dimension / factor || height_ > max_dimension / factor) return {};
  Bitmap out(width_ * factor, height_ * factor);
  for (int y = 0; y < out.height_; ++y) {
    const std::uint32_t* from = row(y / factor);
    std::uint32_t* to = out.row(y);
    // Each output pixel maps back by integer division: with factor 3, outputs 0 to 2 all take
    // source pixel 0.
    for (int x = 0; x < out.width_; ++x) to[x] = from[x / factor];
  }
  return out;
}

}  // namespace skinner
