#pragma once
// Writes screenshots as PNG files: 8-bit RGB, the zlib stream compressed with fixed
// Huffman codes after a plain LZ77 match search. Small and dependency-free; the pictures
// of a skin UI (flat areas, repeated rows) shrink well with it.
//
// Threads: any.
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Pixels 0xAARRGGBB, rows top-down, `stride` pixels apart; alpha is dropped. An empty
// result for sizes outside 1..32767.
std::vector<std::uint8_t> encode_png(const std::uint32_t* pixels, int width, int height, int stride);
// False when the file cannot be written; a failed write leaves no partial file.
bool write_png_file(const std::string& path, const std::uint32_t* pixels, int width, int height, int stride);

// The zlib stream (RFC 1950) of the bytes, deflated with fixed Huffman codes.
std::vector<std::uint8_t> zlib_compress_fixed(const std::vector<std::uint8_t>& bytes);

}  // namespace platform
