#pragma once
// Decodes GIF, BMP and JPEG images held in memory into 32-bit pixels, the stand-in for the
// handheld's image decompressor.
//
// The bytes are untrusted. The header of each format is read first and an image that
// claims no size, a size beyond max_dimension in either direction, more pixels than the
// caller allows, or (uncompressed BMP) more pixel bytes than the data holds is refused
// before any pixel memory is taken. For a GIF the size that counts is that of its first
// image, which is what the decoder makes, whatever its logical screen says.
//
// Threads: any thread; nothing is shared between calls.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform::image {

constexpr int max_dimension = 10000;
constexpr std::int64_t max_pixels = std::int64_t{max_dimension} * max_dimension;

// Top-down rows, pixels 0xFFRRGGBB: the decoder's alpha and a GIF's transparent colour
// are not kept, every pixel is opaque.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
};

enum class DecodeStatus {
  ok,
  not_recognised,  // not a GIF, BMP or JPEG: another decoder may try
  error,           // one of ours, but refused or broken
};

// On anything but ok, `image` is left empty and `reason` says why (for the log). An image
// of more than `pixel_limit` pixels is an error.
DecodeStatus decode(const void* data, std::size_t size, Image& image, std::string& reason,
                    std::int64_t pixel_limit = max_pixels);

// Width and height of the image that decode would make, as the header claims them,
// without decoding; false when the header is missing, truncated, out of range or not of
// a known format.
bool probe_size(const void* data, std::size_t size, int& width, int& height);

}  // namespace platform::image
