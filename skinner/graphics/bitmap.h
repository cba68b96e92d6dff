#pragma once
// Our own 32-bit pixel buffer: top-down rows of 0xAARRGGBB pixels. The canvas draws into
// one; decoded pictures are held in them.
//
// Threads: one owner at a time.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace skinner {

// Skin values may be anything a 32-bit integer holds: geometry is summed in 64 bits and
// held to the 32-bit range when stored.
inline std::int32_t clamp32(std::int64_t v) {
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// A rectangle of pixels, right and bottom exclusive. Empty when right <= left or
// bottom <= top.
struct PixelRect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;

  friend constexpr bool operator==(const PixelRect&, const PixelRect&) = default;
  constexpr bool empty() const { return right <= left || bottom <= top; }
  constexpr std::int32_t width() const { return right - left; }
  constexpr std::int32_t height() const { return bottom - top; }
  // The common part; an empty result has right = left and bottom = top at the clipped
  // top-left corner.
  PixelRect intersect(const PixelRect& other) const;
  // (x, y, x + w, y + h) computed without overflow: coordinates are clamped to the 32-bit
  // range.
  static PixelRect from_position_size(std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h);
};

class Bitmap {
 public:
  // Pictures and canvases larger than this in either direction are refused by their
  // makers, so width * height always fits comfortably in memory arithmetic.
  static constexpr int max_dimension = 10000;

  Bitmap() = default;
  // Every pixel set to `fill`. Sizes outside 0..max_dimension make an empty bitmap.
  Bitmap(int width, int height, std::uint32_t fill = 0xFF000000u);
  // Takes the rows as they are; empty unless the vector holds exactly width * height
  // pixels and the sizes are in range.
  Bitmap(int width, int height, std::vector<std::uint32_t>&& pixels);

  int width() const { return width_; }
  int height() const { return height_; }
  bool empty() const { return width_ == 0 || height_ == 0; }
  PixelRect bounds() const { return {0, 0, width_, height_}; }
  bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

  std::uint32_t* row(int y) { return pixels_.data() + static_cast<std::size_t>(y) * width_; }
  const std::uint32_t* row(int y) const { return pixels_.data() + static_cast<std::size_t>(y) * width_; }
  std::uint32_t pixel(int x, int y) const { return row(y)[x]; }
  void set_pixel(int x, int y, std::uint32_t value) { row(y)[x] = value; }
  std::vector<std::uint32_t>& pixels() { return pixels_; }
  const std::vector<std::uint32_t>& pixels() const { return pixels_; }

  // Every pixel of the rectangle (clipped to the bitmap) set to the value.
  void fill(const PixelRect& rect, std::uint32_t value);

  // Nearest-neighbour enlargement by an integer factor (1 gives a copy). Empty when the
  // result would exceed max_dimension.
  Bitmap magnified(int factor) const;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint32_t> pixels_;
};

}  // namespace skinner
