#pragma once
// Builders of the files that picture tests load: stored ZIP archives, BMP and GIF images
// of our own pixels. Header-only, shared by the picture, canvas and benchmark code.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/zip_writer.h"
#include "platform/bytes/byte_order.h"
#include "skinner/graphics/bitmap.h"

namespace test::pictures {

using platform::append_le16;
using platform::append_le32;

struct ZipEntry {
  std::string name;
  std::string data;
};

// A ZIP of stored entries.
inline std::string make_zip(const std::vector<ZipEntry>& entries) {
  liba::ZipWriter writer;
  for (const ZipEntry& e : entries) writer.add(e.name, e.data);
  return writer.finish_string();
}

// A bottom-up 24-bit BMP of the bitmap's pixels.
inline std::string make_bmp24(const skinner::Bitmap& b) {
  const std::uint32_t stride = (static_cast<std::uint32_t>(b.width()) * 3 + 3) & ~3u;
  std::string out = "BM";
  append_le32(out, 54 + stride * b.height());
  append_le32(out, 0);
  append_le32(out, 54);
  append_le32(out, 40);
  append_le32(out, b.width());
  append_le32(out, b.height());
  append_le16(out, 1);
  append_le16(out, 24);
  append_le32(out, 0);
  append_le32(out, stride * b.height());
  append_le32(out, 2835);
  append_le32(out, 2835);
  append_le32(out, 0);
  append_le32(out, 0);
  for (int y = b.height() - 1; y >= 0; --y) {
    std::string row;
    for (int x = 0; x < b.width(); ++x) {
      const std::uint32_t p = b.pixel(x, y);
      row += static_cast<char>(p & 0xFF);
      row += static_cast<char>((p >> 8) & 0xFF);
      row += static_cast<char>((p >> 16) & 0xFF);
    }
    row.resize(stride, '\0');
    out += row;
  }
  return out;
}

// A GIF of the bitmap (at most 256 distinct colours), LZW-coded without compression:
// 9-bit codes, a clear code every 100 pixels so the code width never grows.
inline std::string make_gif(const skinner::Bitmap& b) {
  std::vector<std::uint32_t> palette;
  std::vector<std::uint8_t> indexes;
  for (std::uint32_t p : b.pixels()) {
    p &= 0xFFFFFF;
    std::size_t i = 0;
    while (i < palette.size() && palette[i] != p) ++i;
    if (i == palette.size()) palette.push_back(p);
    indexes.push_back(static_cast<std::uint8_t>(i));
  }
  palette.resize(256, 0);
  std::string out = "GIF89a";
  append_le16(out, b.width());
  append_le16(out, b.height());
  out += static_cast<char>(0xF7);  // global table of 256 entries
  out += '\0';
  out += '\0';
  for (std::uint32_t p : palette) {
    out += static_cast<char>((p >> 16) & 0xFF);
    out += static_cast<char>((p >> 8) & 0xFF);
    out += static_cast<char>(p & 0xFF);
  }
  out += ',';
  append_le16(out, 0);
  append_le16(out, 0);
  append_le16(out, b.width());
  append_le16(out, b.height());
  out += '\0';
  out += static_cast<char>(8);  // minimum code size
  std::string codes;
  std::uint32_t acc = 0;
  int bits = 0;
  auto emit = [&](std::uint32_t code) {
    acc |= code << bits;
    bits += 9;
    while (bits >= 8) {
      codes += static_cast<char>(acc & 0xFF);
      acc >>= 8;
      bits -= 8;
    }
  };
  for (std::size_t i = 0; i < indexes.size(); ++i) {
    if (i % 100 == 0) emit(256);
    emit(indexes[i]);
  }
  emit(257);
  if (bits > 0) codes += static_cast<char>(acc & 0xFF);
  for (std::size_t at = 0; at < codes.size(); at += 255) {
    const std::size_t n = std::min<std::size_t>(255, codes.size() - at);
    out += static_cast<char>(n);
    out += codes.substr(at, n);
  }
  out += '\0';
  out += ';';
  return out;
}

// A bottom-up 1-bit BMP of the size, every pixel black: a large picture in a small file
// (an eighth of a byte a pixel).
inline std::string make_bmp1(int width, int height) {
  const std::uint32_t stride = ((static_cast<std::uint32_t>(width) + 31) / 32) * 4;
  std::string out = "BM";
  append_le32(out, 62 + stride * height);
  append_le32(out, 0);
  append_le32(out, 62);
  append_le32(out, 40);
  append_le32(out, width);
  append_le32(out, height);
  append_le16(out, 1);
  append_le16(out, 1);
  for (int i = 0; i < 6; ++i) append_le32(out, 0);
  append_le32(out, 0x00000000);  // palette: black, white
  append_le32(out, 0x00FFFFFF);
  out.append(static_cast<std::size_t>(stride) * height, '\0');
  return out;
}

// A GIF whose logical screen is 1 x 1 and whose one image claims width x height, with a
// few bytes of image data: the decoder makes an image of the claimed size from it.
inline std::string make_gif_beyond_screen(int width, int height) {
  std::string out = "GIF89a";
  append_le16(out, 1);
  append_le16(out, 1);
  out += std::string("\x80\0\0\xFF\0\0\0\0\0", 9);  // global table: red, black
  out += ',';
  append_le16(out, 0);
  append_le16(out, 0);
  append_le16(out, width);
  append_le16(out, height);
  out += std::string("\0\x02\x02\x44\x01\0;", 7);
  return out;
}

}  // namespace test::pictures
