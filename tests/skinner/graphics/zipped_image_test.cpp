// Reading BMPs from archive entries ourselves: the supported forms, and hostile headers
// that must be refused before any pixel memory is taken.
#include "skinner/graphics/zipped_image.h"

#include <gtest/gtest.h>

#include "foundation/zip_file.h"
#include "tests/skinner/graphics/picture_fixtures.h"
#include "tests/support/test_support.h"

namespace zipped_image_test {

using platform::append_le16;
using platform::append_le32;

// Builds the bytes of a BMP file from its fields. The defaults give a 2 x 2, 24-bit, uncompressed
// picture with a 40-byte information header, and each hostile case sets one field out of range.
// Header fields are written as given, while the bytes actually written may differ from what they
// claim.
struct Bmp {
  std::int32_t width = 2;
  std::int32_t height = 2;
  std::uint32_t bits = 24;
  std::uint32_t compression = 0;
  std::uint32_t info_size = 40;
  std::int64_t offset = -1;  // -1: right after the headers and palette
  std::vector<std::uint32_t> palette{};
  std::string pixels{};  // as stored: bottom row first
  std::size_t cut = 0;  // bytes removed from the end

  // The file header is "BM", a zero size, a zero reserved word and the pixel offset. The
  // information header is its size, width, height, one plane, the bit count, the compression and
  // five zero words, which is 40 bytes before any padding.
  std::string bytes() const {
    std::string info;
    append_le32(info, info_size);
    append_le32(info, static_cast<std::uint32_t>(width));
    append_le32(info, static_cast<std::uint32_t>(height));
    append_le16(info, 1);
    append_le16(info, bits);
    append_le32(info, compression);
    for (int i = 0; i < 5; ++i) append_le32(info, 0);
    // Only a plausible larger size is padded out, so 124 gives 124 bytes. A size of 0 or
    // 0xFFFFFF00 still writes 40 bytes, leaving the header's claim false.
    if (info_size > 40 && info_size < 4096) info.resize(info_size, '\0');
    std::string pal;
    for (std::uint32_t c : palette) append_le32(pal, c);
    // With the defaults the offset is 14 + 40 + 0 = 54. A 256-entry palette adds 1024, which gives
    // 1078.
    const std::uint32_t at = offset >= 0 ? static_cast<std::uint32_t>(offset)
                                         : static_cast<std::uint32_t>(14 + info.size() + pal.size());
    std::string out = "BM";
    append_le32(out, 0);
    append_le32(out, 0);
    append_le32(out, at);
    out += info + pal;
    // An offset that is past the headers but under 4096 gets zero bytes up to it. A huge offset
    // such as 0xFFFFFFFF is written but never padded to.
    if (out.size() < at && at < 4096) out.resize(at, '\0');  // pad a gap, never to an absurd offset
    out += pixels;
    // The cut is clamped to the output's size. For example, cut 40 on the 54-byte file with no
    // pixels leaves only the 14-byte file header.
    out.resize(out.size() - std::min(cut, out.size()));
    return out;
  }
};

// Stores the entry as x.bmp in a zip in a fresh temporary directory, reopens it and decodes it. An
// empty bitmap means refusal, and `reason` is filled only when it is passed.
skinner::Bitmap load(const std::string& entry, std::int64_t max_pixels = 100'000'000, std::string* reason = nullptr) {
  test::TempDir dir;
  test::write_file(dir.file("a.zip"), test::pictures::make_zip({{"x.bmp", entry}}));
  liba::ZipFile zip(dir.wide("a.zip"));
  EXPECT_TRUE(zip.find(u"x.bmp"));
  return skinner::load_zipped_image(zip, u"x.bmp", max_pixels, reason);
}

std::vector<std::uint32_t> pixels_of(const skinner::Bitmap& b) { return b.pixels(); }

TEST(ZippedImage, ReadsEveryUncompressedDepthBottomUp) {
  struct Case {
    const char* what;
    Bmp bmp;
    // A 24-bit row of two pixels is 6 bytes, padded to 8, so the rows are stored bottom first. The
    // expected values list the top row first.
    std::vector<std::uint32_t> want;  // top-down
  } cases[] = {
      {"24 bits, padded rows",
       {.pixels = std::string("\x01\x02\x03\x04\x05\x06\0\0" "\x0A\x0B\x0C\x0D\x0E\x0F\0\0", 16)},
       {0xFF0C0B0A, 0xFF0F0E0D, 0xFF030201, 0xFF060504}},
      {"32 bits",
       {.width = 1, .bits = 32, .pixels = std::string("\x01\x02\x03\xFF\x04\x05\x06\x00", 8)},
       {0xFF060504, 0xFF030201}},
      {"16 bits 5-5-5",
       {.width = 1, .bits = 16, .pixels = std::string("\x1F\x00\0\0\x00\x7C\0\0", 8)},
       {0xFFFF0000, 0xFF0000FF}},
      {"8 bits with a palette",
       {.bits = 8, .palette = std::vector<std::uint32_t>(256, 0x00112233),
        .pixels = std::string("\x00\x05\0\0\x05\x00\0\0", 8)},
       {0xFF112233, 0xFF112233, 0xFF112233, 0xFF112233}},
      {"4 bits, two colours",
       {.bits = 4, .palette = {0x000000FF, 0x0000FF00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        .pixels = std::string("\x01\0\0\0\x10\0\0\0", 8)},
       {0xFF00FF00, 0xFF0000FF, 0xFF0000FF, 0xFF00FF00}},
      {"1 bit",
       {.width = 3, .height = 1, .bits = 1, .palette = {0x00000000, 0x00FFFFFF}, .pixels = std::string("\xA0\0\0\0", 4)},
       {0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF}},
      {"a palette shorter than the bit count asks for stays black past its end",
       {.width = 1, .height = 1, .bits = 8, .offset = 14 + 40 + 8, .palette = {0x00FF0000, 0x0000FF00},
        .pixels = std::string("\x01\0\0\0", 4)},
       {0xFF00FF00}},
      {"a larger information header",
       {.width = 1, .height = 1, .info_size = 124, .pixels = std::string("\x01\x02\x03\0", 4)},
       {0xFF030201}},
  };
  // Each supported case must decode to a bitmap with a non-empty result whose pixels match
  // exactly.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const skinner::Bitmap b = load(c.bmp.bytes());
    ASSERT_FALSE(b.empty());
    EXPECT_EQ(pixels_of(b), c.want);
  }
}

TEST(ZippedImage, RefusesHostileHeaders) {
  const std::string row24(8, '\0');
  struct Case {
    const char* what;
    Bmp bmp;
  } cases[] = {
      {"headers truncated", {.pixels = row24 + row24, .cut = 16 + 20}},
      {"no information header at all", {.pixels = "", .cut = 40}},
      {"pixels one byte short", {.pixels = row24 + row24, .cut = 1}},
      {"zero width", {.width = 0, .pixels = row24 + row24}},
      {"negative width", {.width = -2, .pixels = row24 + row24}},
      {"zero height", {.height = 0, .pixels = row24 + row24}},
      {"top-down", {.height = -2, .pixels = row24 + row24}},
      {"width beyond the limit", {.width = 10001, .pixels = row24 + row24}},
      {"absurd height", {.height = 0x7FFFFFFF, .pixels = row24 + row24}},
      {"stride times height beyond the entry", {.width = 10000, .height = 10000, .bits = 32, .pixels = row24}},
      {"bit count 0", {.bits = 0, .pixels = row24 + row24}},
      {"bit count 2", {.bits = 2, .pixels = row24 + row24}},
      {"bit count 64", {.bits = 64, .pixels = row24 + row24}},
      {"run-length compressed", {.bits = 8, .compression = 1, .palette = std::vector<std::uint32_t>(256), .pixels = row24}},
      {"bit fields", {.bits = 32, .compression = 3, .pixels = row24 + row24}},
      {"offset beyond the entry", {.offset = 1000000, .pixels = row24 + row24}},
      {"offset inside the headers", {.offset = 20, .pixels = row24 + row24}},
      {"offset at 4 GiB - 1", {.offset = 0xFFFFFFFF, .pixels = row24 + row24}},
      {"information header size 0", {.info_size = 0, .pixels = row24 + row24}},
      {"information header larger than the entry", {.info_size = 0xFFFFFF00, .pixels = row24 + row24}},
  };
  // Every hostile header must give an empty bitmap and also a non-empty reason, so a refusal is
  // never silent.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string reason;
    EXPECT_TRUE(load(c.bmp.bytes(), 100'000'000, &reason).empty());
    EXPECT_FALSE(reason.empty());
  }
  // 2 x 2 against a limit of three pixels: refused from the header.
  const Bmp four{.pixels = row24 + row24};
  // A 2 x 2 picture is four pixels. A limit of 4 admits it, a limit of 3 refuses it, and the
  // reason text is checked verbatim.
  EXPECT_FALSE(load(four.bytes(), 4).empty());
  std::string reason;
  EXPECT_TRUE(load(four.bytes(), 3, &reason).empty());
  EXPECT_EQ(reason, "more pixels than allowed");
}

}  // namespace
