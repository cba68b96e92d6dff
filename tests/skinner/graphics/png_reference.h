#pragma once
// libpng as the reference for our PNG decoder: it writes the test images (every colour
// type, bit depth, filter and interlace) and decodes them into the same 0xAARRGGBB form
// that ours produces. Header-only so that the benchmark can use it too.
#include <png.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <random>
#include <span>
#include <vector>

#include "platform/bytes/byte_order.h"

namespace test::png {

// An image in PNG's own sample layout: rows packed at the bit depth, 16-bit samples big
// endian.
struct Image {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int depth = 8;
  int color_type = PNG_COLOR_TYPE_RGB;
  bool interlaced = false;
  std::vector<std::vector<std::uint8_t>> rows;
  std::vector<png_color> palette;
  std::vector<std::uint8_t> palette_alpha;  // tRNS of a palette image
  std::optional<png_color_16> key;          // tRNS of a grey or RGB image
};

struct WriteOptions {
  int filters = PNG_ALL_FILTERS;  // PNG_FILTER_NONE, _SUB, _UP, _AVG, _PAETH or a mix
  int level = 6;
  int strategy = -1;  // Z_DEFAULT_STRATEGY unless set
  bool ancillary = false;  // adds gAMA, tEXt and pHYs chunks
};

inline int channels_of(int color_type) {
  switch (color_type) {
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
    default: return 1;
  }
}

inline std::size_t row_bytes(const Image& image) {
  return (std::size_t{image.width} * channels_of(image.color_type) * image.depth + 7) / 8;
}

// Sets the sample of channel c of pixel x in a packed row.
inline void put_sample(std::vector<std::uint8_t>& row, int depth, int channels, std::uint32_t x, int c,
                       unsigned value) {
  const std::size_t index = std::size_t{x} * channels + c;
  if (depth == 16) {
    platform::store_be16(row.data() + 2 * index, static_cast<std::uint16_t>(value));
  } else if (depth == 8) {
    row[index] = static_cast<std::uint8_t>(value);
  } else {
    const std::size_t bit = index * depth;
    const int shift = 8 - depth - static_cast<int>(bit % 8);
    row[bit / 8] = static_cast<std::uint8_t>(row[bit / 8] | ((value & ((1u << depth) - 1)) << shift));
  }
}

// A picture-like image: smooth gradients, a few hard-edged shapes like glyphs, and noise,
// so that every filter and both short and long matches occur. `noise` is the noise
// amplitude in 8-bit steps.
inline Image make_image(std::uint32_t width, std::uint32_t height, int depth, int color_type, bool interlaced,
                        std::uint32_t seed, int noise = 12) {
  Image image;
  image.width = width;
  image.height = height;
  image.depth = depth;
  image.color_type = color_type;
  image.interlaced = interlaced;
  std::mt19937 rng(seed);
  const int channels = channels_of(color_type);
  const unsigned max = depth == 16 ? 0xFFFF : (1u << depth) - 1;
  if (color_type == PNG_COLOR_TYPE_PALETTE) {
    for (unsigned i = 0; i <= max; ++i)
      image.palette.push_back({static_cast<png_byte>(rng()), static_cast<png_byte>(i * 255 / max),
                               static_cast<png_byte>(rng())});
  }
  for (std::uint32_t y = 0; y < height; ++y) {
    std::vector<std::uint8_t> row(row_bytes(image), 0);
    for (std::uint32_t x = 0; x < width; ++x) {
      // Text-like strokes: thin bars on a grid of cells.
      const bool stroke = ((x / 3 + y / 5) % 7 == 0) && (y % 12 < 9) && (x % 40 < 30);
      for (int c = 0; c < channels; ++c) {
        const double level = stroke ? 0.05 : (0.5 + 0.45 * ((double)x / (width + 1) - (double)y / (height + 1)) * (c + 1) / channels);
        int v8 = static_cast<int>(level * 255) + static_cast<int>(rng() % (2 * noise + 1)) - noise;
        v8 = v8 < 0 ? 0 : v8 > 255 ? 255 : v8;
        unsigned v;
        if (depth == 16)
          v = (static_cast<unsigned>(v8) << 8) | (rng() & 0xFF);
        else
          v = static_cast<unsigned>(v8) * max / 255;
        put_sample(row, depth, channels, x, c, v);
      }
    }
    image.rows.push_back(std::move(row));
  }
  return image;
}

namespace detail {
inline void write_to_vector(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}
inline void flush_nothing(png_structp) {}

struct Source {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t pos;
};
inline void read_from_memory(png_structp png, png_bytep data, png_size_t length) {
  auto* src = static_cast<Source*>(png_get_io_ptr(png));
  if (src->size - src->pos < length) png_error(png, "read past end");
  std::memcpy(data, src->data + src->pos, length);
  src->pos += length;
}
inline void quiet(png_structp, png_const_charp) {}
}  // namespace detail

// The image written by libpng; empty when libpng refused it.
inline std::vector<std::uint8_t> encode(const Image& image, const WriteOptions& options = {}) {
  std::vector<std::uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, detail::quiet);
  png_infop info = png_create_info_struct(png);
  std::vector<png_bytep> rows;
  for (const auto& row : image.rows) rows.push_back(const_cast<png_bytep>(row.data()));
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, detail::write_to_vector, detail::flush_nothing);
  png_set_IHDR(png, info, image.width, image.height, image.depth, image.color_type,
               image.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (!image.palette.empty())
    png_set_PLTE(png, info, image.palette.data(), static_cast<int>(image.palette.size()));
  if (!image.palette_alpha.empty())
    png_set_tRNS(png, info, image.palette_alpha.data(), static_cast<int>(image.palette_alpha.size()), nullptr);
  if (image.key) {
    png_color_16 key = *image.key;
    png_set_tRNS(png, info, nullptr, 0, &key);
  }
  if (options.ancillary) {
    png_set_gAMA(png, info, 0.3);
    png_set_pHYs(png, info, 2835, 2835, PNG_RESOLUTION_METER);
    png_text text{};
    text.compression = PNG_TEXT_COMPRESSION_NONE;
    text.key = const_cast<png_charp>("Comment");
    text.text = const_cast<png_charp>("made for a test");
    png_set_text(png, info, &text, 1);
  }
  png_set_filter(png, PNG_FILTER_TYPE_BASE, options.filters);
  png_set_compression_level(png, options.level);
  if (options.strategy >= 0) png_set_compression_strategy(png, options.strategy);
  png_write_info(png, info);
  if (image.interlaced) png_set_interlace_handling(png);
  png_write_image(png, rows.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

struct Decoded {
  bool ok = false;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint32_t> pixels;  // 0xAARRGGBB, top-down
};

// libpng's reading of the file, brought to 8-bit B, G, R, A bytes: palettes and low
// grey depths expanded, tRNS turned into alpha, 16-bit samples cut to their high byte,
// grey made RGB, opaque alpha added where there is none.
inline Decoded decode_reference(std::span<const std::uint8_t> file) {
  Decoded result;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, detail::quiet, detail::quiet);
  png_infop info = png_create_info_struct(png);
  detail::Source source{file.data(), file.size(), 0};
  std::vector<png_bytep> rows;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return {};
  }
  png_set_read_fn(png, &source, detail::read_from_memory);
  png_set_user_limits(png, 10000, 10000);
  png_read_info(png, info);
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_set_bgr(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  result.width = png_get_image_width(png, info);
  result.height = png_get_image_height(png, info);
  result.pixels.assign(std::size_t{result.width} * result.height, 0);
  for (std::uint32_t y = 0; y < result.height; ++y)
    rows.push_back(reinterpret_cast<png_bytep>(result.pixels.data() + std::size_t{y} * result.width));
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  result.ok = true;
  return result;
}

}  // namespace test::png
