// The screenshot writer: its PNG files decode back to the same pixels (with our decoder
// and with libpng), and its zlib streams inflate with zlib, for flat art, noise and runs
// longer than a match.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <random>

#include "platform/display/png_writer.h"
#include "skinner/graphics/png_decoder.h"

namespace display_png_test {

// Fills a row-major picture of 0xAARRGGBB words, all with alpha 0xFF. Kind 0 is one colour. Kind 1
// alternates two colours in 7 by 5 blocks. Any other kind is noise from a generator seeded with
// the kind, so each kind gives the same picture on every run.
std::vector<std::uint32_t> image(int width, int height, int kind) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
  std::mt19937 random(kind);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      std::uint32_t& p = pixels[static_cast<std::size_t>(y) * width + x];
      switch (kind) {
        case 0: p = 0xFF0A246Au; break;                                        // one colour
        case 1: p = (x / 7 + y / 5) % 2 ? 0xFF00FFFFu : 0xFF102030u; break;   // blocks
        default: p = 0xFF000000u | (random() & 0xFFFFFFu); break;              // noise
      }
    }
  return pixels;
}

// Reads the file with libpng's simplified API. It returns an empty vector on any failure, leaving
// width and height untouched. PNG_IMAGE_SIZE counts bytes, so it is divided by 4 to count words.
// The row stride of 0 asks for tightly packed rows.
std::vector<std::uint32_t> decode_with_libpng(const std::vector<std::uint8_t>& file, int& width, int& height) {
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&img, file.data(), file.size())) return {};
  img.format = PNG_FORMAT_BGRA;
  std::vector<std::uint32_t> pixels(PNG_IMAGE_SIZE(img) / 4);
  if (!png_image_finish_read(&img, nullptr, pixels.data(), 0, nullptr)) return {};
  width = static_cast<int>(img.width);
  height = static_cast<int>(img.height);
  return pixels;  // little-endian BGRA bytes are 0xAARRGGBB words
}

// Every kind at every size, including 1 by 1 and the odd 97 by 13, must decode to exactly the
// input words through both decoders.
TEST(DisplayPng, ScreenshotsDecodeToTheSamePixels) {
  for (int kind = 0; kind < 3; ++kind) {
    for (const auto& [w, h] : {std::pair{1, 1}, {240, 320}, {97, 13}}) {
      const std::vector<std::uint32_t> pixels = image(w, h, kind);
      const std::vector<std::uint8_t> png = platform::encode_png(pixels.data(), w, h, w);
      std::string error;
      const skinner::Bitmap ours = skinner::PngDecoder::decode(png, &error);
      ASSERT_EQ(ours.width(), w) << error;
      EXPECT_EQ(ours.pixels(), pixels) << "kind " << kind << " " << w << "x" << h;
      int lw = 0, lh = 0;
      EXPECT_EQ(decode_with_libpng(png, lw, lh), pixels);
      // Only the flat 240 by 320 picture (76800 pixels) has its file size bounded.
      if (kind == 0 && w == 240) {
        EXPECT_LT(png.size(), 4000u);  // flat art shrinks
      }
    }
  }
  // A stride wider than the row, and the alpha byte dropped.
  const std::vector<std::uint32_t> padded = {0x11FF0000u, 0x2200FF00u, 0xDEADBEEFu, 0x330000FFu, 0x44FFFFFFu, 0xDEADBEEFu};
  // With width 2 and stride 3, words 2 and 5 are padding, so the decoded pixels must be words 0,
  // 1, 3 and 4.
  const skinner::Bitmap two = skinner::PngDecoder::decode(platform::encode_png(padded.data(), 2, 2, 3));
  EXPECT_EQ(two.pixels(), (std::vector<std::uint32_t>{0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu}));
  // A zero width, or a width larger than the stride, yields an empty vector instead of a file.
  EXPECT_TRUE(platform::encode_png(padded.data(), 0, 2, 3).empty());
  EXPECT_TRUE(platform::encode_png(padded.data(), 4, 2, 3).empty());
}

TEST(DisplayPng, ZlibStreamsInflate) {
  std::mt19937 random(5);
  // The inputs are empty, one byte, a 100000-byte run, and 200000 bytes alternating 500 random
  // bytes with 500 bytes of the repeating "abc" pattern.
  std::vector<std::vector<std::uint8_t>> inputs = {{}, {42}, std::vector<std::uint8_t>(100000, 7)};
  std::vector<std::uint8_t> mixed;
  for (int i = 0; i < 200000; ++i) mixed.push_back(i % 1000 < 500 ? static_cast<std::uint8_t>(random()) : 'a' + i % 3);
  inputs.push_back(mixed);
  for (const std::vector<std::uint8_t>& input : inputs) {
    const std::vector<std::uint8_t> packed = platform::zlib_compress_fixed(input);
    // One spare byte keeps the buffer non-empty for the empty input, and lets an output one byte
    // too long show up in the comparison.
    std::vector<std::uint8_t> back(input.size() + 1);
    uLongf size = back.size();
    // uncompress also checks the zlib header and the Adler-32 trailer, so Z_OK vouches for the
    // whole stream.
    ASSERT_EQ(uncompress(back.data(), &size, packed.data(), packed.size()), Z_OK);
    back.resize(size);
    EXPECT_EQ(back, input);
  }
}

}  // namespace
