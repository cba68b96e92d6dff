/*
 * Checks PngDecoder against libpng and against hand-built broken files. The first group of tests
 * has libpng write images in every colour type, bit depth, filter, interlace and compression
 * setting. Each one then passes through expect_same_as_libpng, which decodes it both ways and
 * compares sizes and every pixel. The second group uses a small chunk writer (be32, chunk, ihdr,
 * zlib_compress) to assemble files libpng would not write. Each must fail with an exact error
 * string, and every truncated prefix of a valid file must fail.
 */
#include "skinner/graphics/png_decoder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/bytes/byte_order.h"
#include "tests/skinner/graphics/png_reference.h"

namespace skinner {
namespace png_decoder_test {

using Bytes = std::vector<std::uint8_t>;

// An empty image marks failure; error then holds the decoder's message, which the hostile-file
// cases compare word for word.
struct Outcome {
  Bitmap image;
  std::string error;
};

// Calls decode with two arguments, so no pixel limit is passed, unlike
// RefusesMorePixelsThanTheCallerAllows.
Outcome decode(const Bytes& file) {
  Outcome o;
  o.image = PngDecoder::decode(file, &o.error);
  return o;
}

// Compares our decoding of the file with libpng's, pixel by pixel.
void expect_same_as_libpng(const Bytes& file) {
  // encode returns an empty vector when libpng's write hit an error, so this catches a bad test
  // image before blaming the decoder.
  ASSERT_FALSE(file.empty()) << "libpng could not write the image";
  const test::png::Decoded reference = test::png::decode_reference(file);
  ASSERT_TRUE(reference.ok);
  const Outcome ours = decode(file);
  ASSERT_FALSE(ours.image.empty()) << ours.error;
  ASSERT_EQ(ours.image.width(), static_cast<int>(reference.width));
  ASSERT_EQ(ours.image.height(), static_cast<int>(reference.height));
  // The reference is row-major, index y * width + x; widening to size_t keeps the product from
  // overflowing 32 bits.
  for (std::uint32_t y = 0; y < reference.height; ++y)
    for (std::uint32_t x = 0; x < reference.width; ++x)
      ASSERT_EQ(ours.image.pixel(static_cast<int>(x), static_cast<int>(y)),
                reference.pixels[std::size_t{y} * reference.width + x])
          << "pixel " << x << ", " << y;
}

struct Form {
  int color_type;
  int depth;
};

// The fifteen colour type and bit depth pairs PNG permits: grey 1 to 16, RGB 8 and 16, palette 1
// to 8, and grey or RGB with alpha at 8 and 16.
const Form kForms[] = {
    {PNG_COLOR_TYPE_GRAY, 1},       {PNG_COLOR_TYPE_GRAY, 2},       {PNG_COLOR_TYPE_GRAY, 4},
    {PNG_COLOR_TYPE_GRAY, 8},       {PNG_COLOR_TYPE_GRAY, 16},      {PNG_COLOR_TYPE_RGB, 8},
    {PNG_COLOR_TYPE_RGB, 16},       {PNG_COLOR_TYPE_PALETTE, 1},    {PNG_COLOR_TYPE_PALETTE, 2},
    {PNG_COLOR_TYPE_PALETTE, 4},    {PNG_COLOR_TYPE_PALETTE, 8},    {PNG_COLOR_TYPE_GRAY_ALPHA, 8},
    {PNG_COLOR_TYPE_GRAY_ALPHA, 16}, {PNG_COLOR_TYPE_RGB_ALPHA, 8}, {PNG_COLOR_TYPE_RGB_ALPHA, 16},
};

// 15 forms × 2 interlace modes × 4 sizes × 6 filter settings gives 720 images. Under Adam7, 1x1
// and 3x2 leave most passes empty, and 37x21 ends in partial 8x8 blocks.
TEST(PngDecoder, MatchesLibpngInEveryFormFilterAndInterlace) {
  struct Size {
    std::uint32_t width, height;
  };
  const Size sizes[] = {{1, 1}, {3, 2}, {7, 9}, {37, 21}};
  const int filters[] = {PNG_FILTER_NONE, PNG_FILTER_SUB, PNG_FILTER_UP, PNG_FILTER_AVG, PNG_FILTER_PAETH,
                         PNG_ALL_FILTERS};
  // Incremented per image, so no two images share noise.
  std::uint32_t seed = 1;
  for (const Form& form : kForms) {
    for (bool interlaced : {false, true}) {
      for (const Size& size : sizes) {
        for (int filters_used : filters) {
          SCOPED_TRACE("colour type " + std::to_string(form.color_type) + ", depth " + std::to_string(form.depth) +
                       (interlaced ? ", Adam7, " : ", ") + std::to_string(size.width) + "x" +
                       std::to_string(size.height) + ", filters " + std::to_string(filters_used));
          const auto image =
              test::png::make_image(size.width, size.height, form.depth, form.color_type, interlaced, seed++);
          // Brace initialisation sets only WriteOptions::filters, leaving level 6 and the default
          // strategy.
          expect_same_as_libpng(test::png::encode(image, {filters_used}));
        }
      }
    }
  }
}

TEST(PngDecoder, MatchesLibpngAtEveryCompressionLevelAndStrategy) {
  // Level 0 makes zlib emit stored blocks and Z_FIXED forces fixed Huffman codes, so the loop
  // covers several deflate block kinds in one 120x80 RGBA image.
  const auto image = test::png::make_image(120, 80, 8, PNG_COLOR_TYPE_RGB_ALPHA, false, 5);
  for (int level : {0, 1, 6, 9})
    for (int strategy : {Z_DEFAULT_STRATEGY, Z_FILTERED, Z_HUFFMAN_ONLY, Z_RLE, Z_FIXED}) {
      SCOPED_TRACE("level " + std::to_string(level) + ", strategy " + std::to_string(strategy));
      // Aggregate order is filters, level, strategy.
      expect_same_as_libpng(test::png::encode(image, {PNG_ALL_FILTERS, level, strategy}));
    }
}

TEST(PngDecoder, TurnsTransparencyIntoAlpha) {
  // Palette entries take the tRNS alpha, entries past its end stay opaque; grey and RGB
  // pixels equal to the tRNS colour, compared at full depth, become clear.
  std::uint32_t seed = 100;
  for (const Form& form : kForms) {
    // tRNS is not allowed for colour types that already carry alpha.
    if (form.color_type == PNG_COLOR_TYPE_GRAY_ALPHA || form.color_type == PNG_COLOR_TYPE_RGB_ALPHA) continue;
    for (bool interlaced : {false, true}) {
      SCOPED_TRACE("colour type " + std::to_string(form.color_type) + ", depth " + std::to_string(form.depth));
      // Noise amplitude 2 instead of the default 12.
      auto image = test::png::make_image(29, 13, form.depth, form.color_type, interlaced, seed++, 2);
      // The alpha of pixel (0, 0)'s entry, or the colour of pixel (0, 0), is made clear.
      const auto& row = image.rows[0];
      // Reads channel c of pixel 0 from the packed first row: big endian at byte 2c for 16 bits,
      // byte c for 8 bits. Below 8 bits only grey or palette occur, so only channel 0 exists. It
      // is then the top depth bits of byte 0, e.g. depth 2 with byte 0b10110000 gives 2.
      auto sample = [&](int c) -> png_uint_16 {
        if (form.depth == 16) return platform::load_be16(row.data() + 2 * c);
        if (form.depth == 8) return row[c];
        return static_cast<png_uint_16>(row[0] >> (8 - form.depth));
      };
      if (form.color_type == PNG_COLOR_TYPE_PALETTE) {
        // Builds one alpha entry fewer than the palette, but at least one, so the last palette
        // entry has no tRNS and must stay opaque. For depth 1, the two-entry palette gets alphas
        // {1}; at depth 8, i * 37 + 1 wraps through the cast.
        for (std::size_t i = 0; i + 1 < image.palette.size() || i == 0; ++i)
          image.palette_alpha.push_back(static_cast<std::uint8_t>(i * 37 + 1));
        // Makes pixel (0, 0)'s entry clear only when tRNS covers its index.
        if (sample(0) < image.palette_alpha.size()) image.palette_alpha[sample(0)] = 0;
      } else {
        // Zero-initialised so the fields not set below stay 0.
        png_color_16 key{};
        if (form.color_type == PNG_COLOR_TYPE_GRAY) {
          key.gray = sample(0);
        } else {
          key.red = sample(0);
          key.green = sample(1);
          key.blue = sample(2);
        }
        image.key = key;
      }
      const Bytes file = test::png::encode(image);
      expect_same_as_libpng(file);
      const Outcome ours = decode(file);
      ASSERT_FALSE(ours.image.empty());
      // palette_alpha has palette.size() - 1 entries, so index + 1 < palette.size() means pixel
      // (0, 0)'s entry was set to 0. Shifting by 24 isolates the alpha byte of 0xAARRGGBB.
      if (form.color_type != PNG_COLOR_TYPE_PALETTE || sample(0) + 1u < image.palette.size()) {
        EXPECT_EQ(ours.image.pixel(0, 0) >> 24, 0u);
      }
    }
  }
}

TEST(PngDecoder, SkipsAncillaryChunks) {
  // gAMA does not change pixel values; tEXt and pHYs are skipped.
  const auto image = test::png::make_image(40, 30, 8, PNG_COLOR_TYPE_RGB, false, 7);
  // Same image without and with gAMA, pHYs and tEXt; the pixels must be identical.
  const Outcome plain = decode(test::png::encode(image));
  test::png::WriteOptions options;
  options.ancillary = true;
  const Bytes with_chunks = test::png::encode(image, options);
  const Outcome decorated = decode(with_chunks);
  ASSERT_FALSE(plain.image.empty());
  ASSERT_FALSE(decorated.image.empty()) << decorated.error;
  EXPECT_EQ(plain.image.pixels(), decorated.image.pixels());
}

TEST(PngDecoder, DecodesScreenSizedImages) {
  for (int color_type : {PNG_COLOR_TYPE_RGB, PNG_COLOR_TYPE_RGB_ALPHA})
    for (bool interlaced : {false, true}) {
      SCOPED_TRACE(std::to_string(color_type) + (interlaced ? " Adam7" : ""));
      // 480 x 640 is 307,200 pixels per image.
      expect_same_as_libpng(test::png::encode(test::png::make_image(480, 640, 8, color_type, interlaced, 9)));
    }
}

// A small PNG writer for files libpng would not write: chunks with any content and CRC.
std::string be32(std::uint32_t v) {
  std::string s;
  platform::append_be32(s, v);
  return s;
}

// The CRC covers type and data, while the length field counts only data; crc_change is added to
// the stored CRC to corrupt it. chunk("IEND", "") is 12 bytes: length 0, type, CRC.
std::string chunk(const std::string& type, const std::string& data, int crc_change = 0) {
  const std::string body = type + data;
  const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
  return be32(static_cast<std::uint32_t>(data.size())) + body + be32(static_cast<std::uint32_t>(crc + crc_change));
}

std::string ihdr(std::uint32_t width, std::uint32_t height, int depth = 8, int color_type = 2, int compression = 0,
                 int filter = 0, int interlace = 0) {
  // IHDR's 13-byte payload; the defaults give 8-bit RGB (colour type 2), deflate, the standard
  // filter method and no interlace.
  return chunk("IHDR", be32(width) + be32(height) + std::string{static_cast<char>(depth), static_cast<char>(color_type),
                                                                static_cast<char>(compression), static_cast<char>(filter),
                                                                static_cast<char>(interlace)});
}

std::string zlib_compress(const std::string& raw, int level = 6) {
  // compressBound gives the worst-case output size; compress2 overwrites size with the real
  // length, and the buffer is then trimmed to it.
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
            static_cast<uLong>(raw.size()), level);
  out.resize(size);
  return out;
}

const std::string kSignature = "\x89PNG\r\n\x1a\n";
const std::string kIend = chunk("IEND", "");

// Filtered rows of a 4 x 3 RGB image: filter byte then 12 sample bytes per row.
std::string rows_4x3(char filter = 0) {
  std::string raw;
  for (int y = 0; y < 3; ++y) {
    raw += filter;
    // Sample i of row y is y * 40 + i * 7. With filter 0 the raw bytes are the samples, so pixel
    // (1, 2) is bytes 3 to 5 of row 2: 101, 108, 115.
    for (int i = 0; i < 12; ++i) raw += static_cast<char>(y * 40 + i * 7);
  }
  return raw;
}

// Three entries: red, green, blue.
const std::string kPalette = chunk("PLTE", std::string("\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF", 9));

Bytes bytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A 4x3 RGB file with one IDAT, unfiltered rows and defaults elsewhere.
Bytes valid_file() { return bytes(kSignature + ihdr(4, 3) + chunk("IDAT", zlib_compress(rows_4x3())) + kIend); }

TEST(PngDecoder, ReadsOurOwnWriterAndSplitIdat) {
  const Outcome o = decode(valid_file());
  ASSERT_FALSE(o.image.empty()) << o.error;
  // RGB has no alpha, so the decoder adds 0xFF.
  EXPECT_EQ(o.image.pixel(1, 2), 0xFF000000u | (101u << 16) | (108u << 8) | 115u);

  // The same stream in IDAT chunks of one byte, with an empty one among them.
  const std::string stream = zlib_compress(rows_4x3());
  // The leading empty IDAT and one-byte chunks check that the decoder joins the zlib stream across
  // chunk boundaries.
  std::string file = kSignature + ihdr(4, 3) + chunk("IDAT", "");
  for (char c : stream) file += chunk("IDAT", std::string(1, c));
  file += kIend;
  const Outcome split = decode(bytes(file));
  ASSERT_FALSE(split.image.empty()) << split.error;
  EXPECT_EQ(split.image.pixels(), o.image.pixels());
}

TEST(PngDecoder, RefusesMorePixelsThanTheCallerAllows) {
  // 4 x 3: twelve pixels.
  std::string error;
  // The third argument caps the pixel count: 12 equals 4 × 3 and passes, 11 fails.
  EXPECT_FALSE(PngDecoder::decode(valid_file(), &error, 12).empty());
  EXPECT_TRUE(PngDecoder::decode(valid_file(), &error, 11).empty());
  EXPECT_EQ(error, "more pixels than allowed");
}

TEST(PngDecoder, PaletteIndexPastThePaletteIsOpaqueBlack) {
  // Three palette entries at 8 bits; the rows use indices 0 to 5.
  std::string raw;
  // Each row is filter byte 0, then indices 0 to 5; indices 3 to 5 lie past the three palette
  // entries.
  for (int y = 0; y < 2; ++y) {
    raw += '\0';
    for (int x = 0; x < 6; ++x) raw += static_cast<char>(x);
  }
  const Bytes file = bytes(kSignature + ihdr(6, 2, 8, 3) + kPalette + chunk("IDAT", zlib_compress(raw)) + kIend);
  const Outcome o = decode(file);
  ASSERT_FALSE(o.image.empty()) << o.error;
  EXPECT_EQ(o.image.pixel(0, 0), 0xFFFF0000u);
  EXPECT_EQ(o.image.pixel(2, 1), 0xFF0000FFu);
  EXPECT_EQ(o.image.pixel(3, 0), 0xFF000000u);
  EXPECT_EQ(o.image.pixel(5, 1), 0xFF000000u);
  // libpng must agree that out-of-range indices read as opaque black.
  expect_same_as_libpng(file);
}

TEST(PngDecoder, RejectsHostileFiles) {
  const std::string good_idat = chunk("IDAT", zlib_compress(rows_4x3()));
  const std::string stream = zlib_compress(rows_4x3());
  std::string bad_adler = stream;
  // The last four bytes of a zlib stream are its Adler-32, so flipping one bit breaks only the
  // checksum.
  bad_adler.back() = static_cast<char>(bad_adler.back() ^ 1);
  std::string dictionary = stream;
  dictionary[1] = static_cast<char>(0xBB);  // FDICT set, header check still valid with 0x78
  // 13 zero bytes are exactly one more filtered row: a filter byte plus 12 samples.
  std::string extra_row = rows_4x3() + std::string(13, '\0');

  struct Case {
    const char* name;
    std::string file;
    const char* error;
  };
  const Case cases[] = {
      {"empty file", "", "not a PNG file"},
      {"bad signature", "\x89PNG\r\n\x1a\r" + ihdr(4, 3) + good_idat + kIend, "not a PNG file"},
      {"bad IHDR CRC", kSignature + chunk("IHDR", be32(4) + be32(3) + std::string("\x08\x02\0\0\0", 5), 1) + good_idat + kIend,
       "bad chunk CRC"},
      {"bad IDAT CRC", kSignature + ihdr(4, 3) + chunk("IDAT", stream, -1) + kIend, "bad chunk CRC"},
      {"bad CRC of a skipped chunk", kSignature + ihdr(4, 3) + chunk("tEXt", std::string("a\0b", 3), 7) + good_idat + kIend,
       "bad chunk CRC"},
      {"missing IHDR", kSignature + good_idat + kIend, "missing IHDR"},
      {"short IHDR", kSignature + chunk("IHDR", be32(4) + be32(3) + std::string("\x08\x02\0\0", 4)) + good_idat + kIend,
       "bad IHDR length"},
      {"second IHDR", kSignature + ihdr(4, 3) + ihdr(4, 3) + good_idat + kIend, "second IHDR"},
      {"zero width", kSignature + ihdr(0, 3) + good_idat + kIend, "bad image size"},
      {"height over 2^31", kSignature + ihdr(4, 0x80000000u) + good_idat + kIend, "bad image size"},
      {"width over the limit", kSignature + ihdr(10001, 1) + good_idat + kIend, "image too large"},
      {"huge image, little data", kSignature + ihdr(10000, 10000, 8, 6) + good_idat + kIend, "too little image data"},
      {"colour type 5", kSignature + ihdr(4, 3, 8, 5) + good_idat + kIend, "bad colour type or bit depth"},
      {"RGB at 4 bits", kSignature + ihdr(4, 3, 4, 2) + good_idat + kIend, "bad colour type or bit depth"},
      {"palette at 16 bits", kSignature + ihdr(4, 3, 16, 3) + kPalette + good_idat + kIend, "bad colour type or bit depth"},
      {"compression method 1", kSignature + ihdr(4, 3, 8, 2, 1) + good_idat + kIend, "bad compression method"},
      {"filter method 1", kSignature + ihdr(4, 3, 8, 2, 0, 1) + good_idat + kIend, "bad filter method"},
      {"interlace method 2", kSignature + ihdr(4, 3, 8, 2, 0, 0, 2) + good_idat + kIend, "bad interlace method"},
      {"missing PLTE", kSignature + ihdr(4, 3, 8, 3) + good_idat + kIend, "missing PLTE"},
      {"PLTE of 4 bytes", kSignature + ihdr(4, 3, 8, 3) + chunk("PLTE", "abcd") + good_idat + kIend, "bad PLTE length"},
      {"PLTE of 257 entries", kSignature + ihdr(4, 3, 8, 3) + chunk("PLTE", std::string(771, 'x')) + good_idat + kIend,
       "bad PLTE length"},
      {"second PLTE, after IDAT", kSignature + ihdr(4, 3, 8, 3) + kPalette + good_idat + kPalette + kIend, "second PLTE"},
      {"no IDAT", kSignature + ihdr(4, 3) + kIend, "no image data"},
      {"IDAT chunks apart", kSignature + ihdr(4, 3) + chunk("IDAT", stream.substr(0, 5)) + chunk("tEXt", "a") +
                                chunk("IDAT", stream.substr(5)) + kIend,
       "IDAT chunks not consecutive"},
      {"missing IEND", kSignature + ihdr(4, 3) + good_idat, "truncated file"},
      {"file cut inside IDAT", kSignature + ihdr(4, 3) + good_idat.substr(0, good_idat.size() - 6), "truncated file"},
      {"chunk length over 2^31", kSignature + ihdr(4, 3) + be32(0x80000000u) + "IDATxxxx", "bad chunk length"},
      {"chunk type not letters", kSignature + ihdr(4, 3) + chunk("ID@T", "x") + good_idat + kIend, "bad chunk type"},
      {"zlib stream cut short", kSignature + ihdr(4, 3) + chunk("IDAT", stream.substr(0, stream.size() - 7)) + kIend,
       "truncated stream"},
      {"not a zlib stream", kSignature + ihdr(4, 3) + chunk("IDAT", "\x78\x9Dxxxxxx") + kIend, "bad zlib header"},
      {"bad deflate data", kSignature + ihdr(4, 3) + chunk("IDAT", std::string("\x78\x01\x07\0\0\0\0", 7)) + kIend, "bad block type"},
      {"preset dictionary", kSignature + ihdr(4, 3) + chunk("IDAT", dictionary) + kIend, "preset dictionary"},
      {"Adler-32 mismatch", kSignature + ihdr(4, 3) + chunk("IDAT", bad_adler) + kIend, "Adler-32 mismatch"},
      {"a row too many", kSignature + ihdr(4, 3) + chunk("IDAT", zlib_compress(extra_row)) + kIend,
       "more data than expected"},
      {"a row too few", kSignature + ihdr(4, 3) + chunk("IDAT", zlib_compress(rows_4x3().substr(13))) + kIend,
       "too little image data"},
      {"filter type 5", kSignature + ihdr(4, 3) + chunk("IDAT", zlib_compress(rows_4x3(5))) + kIend, "bad filter type"},
  };
  // Each case expects one exact message, so the decoder's check order matters. For example,
  // "palette at 16 bits" includes a PLTE so the depth check fails, not the PLTE check. "bad IHDR
  // CRC" needs the CRC tested before the IHDR fields.
  for (const Case& c : cases) {
    const Outcome o = decode(bytes(c.file));
    EXPECT_TRUE(o.image.empty()) << c.name;
    EXPECT_EQ(o.error, c.error) << c.name;
  }
}

TEST(PngDecoder, EveryTruncationFails) {
  // 9x7 interlaced palette image with ancillary chunks, so cuts land inside gAMA, pHYs, tEXt,
  // PLTE, IDAT and IEND.
  const auto image = test::png::make_image(9, 7, 8, PNG_COLOR_TYPE_PALETTE, true, 3);
  test::png::WriteOptions options;
  options.ancillary = true;
  const Bytes file = test::png::encode(image, options);
  // Confirms the whole file decodes, so each failure below comes from the cut alone.
  ASSERT_FALSE(decode(file).image.empty());
  // Every prefix length from 0 to size - 1, including a file missing only IEND's last CRC byte.
  for (std::size_t n = 0; n < file.size(); ++n) {
    const Bytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n));
    EXPECT_TRUE(decode(cut).image.empty()) << n;
  }
}

}  // namespace
}  // namespace skinner
