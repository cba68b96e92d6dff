// The GIF, BMP and JPEG decoder: what it decodes, what it does not recognise, and the
// headers it refuses before decoding.
#include "platform/image_decoder/image_decoder.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_support.h"

namespace image_decoder_test {

using platform::image::DecodeStatus;
using platform::image::Image;

// 1 x 1, global table (red, black), one image of index 0.
const std::string gif_red("GIF89a\x01\x00\x01\x00\x80\x00\x00\xFF\x00\x00\x00\x00\x00"
                          ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;",
                          35);

// Builds a 24-bit uncompressed BMP: a 14-byte file header whose pixel offset is 54, then a 40-byte
// info header. A negative height means rows stored top first. pixels cuts the 16 bytes of pixel
// data short, to make files whose rows are missing.
std::string bmp(std::int32_t width, std::int32_t height, std::uint32_t compression = 0, std::size_t pixels = 16) {
  std::string out = "BM";
  test::put_u32(out, 0);
  test::put_u32(out, 0);
  test::put_u32(out, 54);
  test::put_u32(out, 40);
  test::put_u32(out, static_cast<std::uint32_t>(width));
  test::put_u32(out, static_cast<std::uint32_t>(height));
  test::put_u16(out, 1);
  test::put_u16(out, 24);
  test::put_u32(out, compression);
  // The five remaining info-header fields are zero.
  for (int i = 0; i < 5; ++i) test::put_u32(out, 0);
  // Bottom row blue, top row green (2 x 2: 6 bytes and 2 of padding a row).
  out += std::string("\xFF\0\0\xFF\0\0\0\0\0\xFF\0\0\xFF\0\0\0", 16).substr(0, pixels);
  return out;
}

// Overwrites bytes from offset at onward; every value must land inside the string.
std::string patched(std::string bytes, std::size_t at, std::initializer_list<int> values) {
  for (int v : values) bytes[at++] = static_cast<char>(v);
  return bytes;
}

// Any result other than ok must come with a reason.
DecodeStatus decode(const std::string& bytes, Image& image) {
  std::string reason;
  const DecodeStatus status = platform::image::decode(bytes.data(), bytes.size(), image, reason);
  if (status != DecodeStatus::ok) {
    EXPECT_FALSE(reason.empty());
  }
  return status;
}

TEST(ImageDecoder, DecodesGifBmpAndJpegToOpaquePixels) {
  Image image;
  ASSERT_EQ(decode(gif_red, image), DecodeStatus::ok);
  EXPECT_EQ(image.width, 1);
  // The pixel holds alpha in its top byte, then red, green and blue.
  EXPECT_EQ(image.pixels, std::vector<std::uint32_t>{0xFFFF0000u});

  ASSERT_EQ(decode(bmp(2, 2), image), DecodeStatus::ok);
  // BMP stores the bottom row first, in blue-green-red byte order; the decoder returns the green
  // top row first.
  EXPECT_EQ(image.pixels, (std::vector<std::uint32_t>{0xFF00FF00u, 0xFF00FF00u, 0xFF0000FFu, 0xFF0000FFu}));

  ASSERT_EQ(decode(test::read_file(test::fixture("skinner/grey_8x8.jpg")), image), DecodeStatus::ok);
  EXPECT_EQ(image.width, 8);
  EXPECT_EQ(image.height, 8);
  EXPECT_EQ(image.pixels[0] >> 24, 0xFFu);
  // JPEG is lossy, so the grey is checked only to within 6 of 0x80.
  EXPECT_NEAR(static_cast<int>(image.pixels[0] & 0xFF), 0x80, 6);
}

TEST(ImageDecoder, OtherDataIsNotRecognised) {
  for (const std::string& bytes : {std::string(), std::string("B"), std::string("hello world"),
                                   std::string("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16), std::string("GIF90a")}) {
    Image image;
    EXPECT_EQ(decode(bytes, image), DecodeStatus::not_recognised);
    EXPECT_TRUE(image.pixels.empty());
  }
}

TEST(ImageDecoder, RefusesAbsurdOrBrokenHeadersBeforeDecoding) {
  const std::string jpeg = test::read_file(test::fixture("skinner/grey_8x8.jpg"));
  // FF C0 starts a baseline frame header. After its two-byte length and one-byte precision, sof +
  // 5 holds the two-byte height, followed by the width.
  const std::size_t sof = jpeg.find("\xFF\xC0");
  ASSERT_NE(sof, std::string::npos);
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"GIF screen 20000 wide", patched(gif_red, 6, {0x20, 0x4E})},
      {"GIF image 1 x 20000 on a small screen", patched(gif_red, 24, {0x20, 0x4E})},
      {"GIF image of height 0", patched(gif_red, 24, {0, 0})},
      {"GIF cut before its image", gif_red.substr(0, 19)},
      {"BMP 20000 wide", bmp(20000, 2)},
      {"BMP 20000 tall, top-down", bmp(2, -20000)},
      {"BMP of width 0", bmp(0, 2)},
      {"BMP rows missing", bmp(2, 2, 0, 10)},
      {"BMP 10000 x 10000 in 70 bytes", bmp(10000, 10000)},
      {"BMP header cut", bmp(2, 2).substr(0, 30)},
      {"JPEG 65535 x 65535", patched(jpeg, sof + 5, {0xFF, 0xFF, 0xFF, 0xFF})},
      {"JPEG of height 0", patched(jpeg, sof + 5, {0, 0})},
      {"JPEG cut before its frame header", jpeg.substr(0, sof)},
      {"JPEG cut inside its scan", jpeg.substr(0, jpeg.size() / 2 + 40)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Image image;
    // Each case must end in error, never in not_recognised, and leave no pixels behind.
    EXPECT_EQ(decode(c.bytes, image), DecodeStatus::error);
    EXPECT_TRUE(image.pixels.empty());
  }
}

// The last argument caps the pixel count. Both images are 2 x 2 = 4 pixels, so a cap of 3 is
// refused and 4 passes. The same Image is reused after the refusal.
TEST(ImageDecoder, RefusesMorePixelsThanTheCallerAllows) {
  // A GIF counts at the size of its image (2 x 2 here), not of its 1 x 1 screen.
  const std::string beyond_screen = patched(gif_red, 24, {2, 0, 2, 0});
  for (const std::string& bytes : {bmp(2, 2), beyond_screen}) {
    Image image;
    std::string reason;
    EXPECT_EQ(platform::image::decode(bytes.data(), bytes.size(), image, reason, 3), DecodeStatus::error);
    EXPECT_NE(reason.find("more than the 3 allowed"), std::string::npos) << reason;
    EXPECT_TRUE(image.pixels.empty());
    EXPECT_EQ(platform::image::decode(bytes.data(), bytes.size(), image, reason, 4), DecodeStatus::ok) << reason;
    EXPECT_EQ(image.pixels.size(), 4u);
  }
}

TEST(ImageDecoder, ProbeReadsTheClaimedSize) {
  int w = 0, h = 0;
  ASSERT_TRUE(platform::image::probe_size(gif_red.data(), gif_red.size(), w, h));
  EXPECT_EQ(w, 1);
  const std::string b = bmp(2, -2);
  ASSERT_TRUE(platform::image::probe_size(b.data(), b.size(), w, h));
  // A top-down BMP declares height -2, but its size is reported as a positive 2.
  EXPECT_EQ(h, 2);
  EXPECT_FALSE(platform::image::probe_size("xyz", 3, w, h));
  // A GIF is made at the size of its first image, whatever its logical screen says.
  const std::string beyond_screen = patched(gif_red, 24, {3, 0, 2, 0});
  ASSERT_TRUE(platform::image::probe_size(beyond_screen.data(), beyond_screen.size(), w, h));
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 2);
}

}  // namespace
