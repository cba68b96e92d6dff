/*
 * Decodes a PNG held whole in memory into a Bitmap of 0xAARRGGBB pixels. PngReader first walks
 * every chunk, checking each CRC and the chunk order, and keeps the header, palette, transparency
 * key and IDAT spans. decode_image then refuses too many pixels or too little compressed data
 * before it allocates anything. inflate_zlib streams the IDAT data into ImageSink, which gathers
 * each filtered row, unfilters it against the row above, and hands it to RowConverter to turn
 * samples into pixels. Interlaced images are decoded pass by pass, with each pass row scattered
 * into the bitmap.
 */
#include "skinner/graphics/png_decoder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "platform/bytes/byte_order.h"
#include "platform/bytes/checksum.h"
#include "skinner/graphics/inflate.h"
#include "skinner/graphics/png_unfilter.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace skinner {

namespace {

// read_chunks compares the first eight bytes of the file with these before looking at any chunk.
constexpr std::uint8_t kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};

// The most output one input byte of deflate data can give: a 258-byte match coded in a
// one-bit length code and a one-bit distance code is 2 bits for 258 bytes.
constexpr std::uint64_t kMaxInflateRatio = 1032;

using platform::load_be16;
using platform::load_be32;
using platform::load_le32;

// Each chunk type is held as the big-endian word of its four letters, so it can be compared with
// load_be32 of a chunk's type field.
constexpr std::uint32_t kIHDR = load_be32("IHDR");
constexpr std::uint32_t kPLTE = load_be32("PLTE");
constexpr std::uint32_t kTRNS = load_be32("tRNS");
constexpr std::uint32_t kIDAT = load_be32("IDAT");
constexpr std::uint32_t kIEND = load_be32("IEND");

struct Header {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  unsigned depth = 0;
  unsigned color_type = 0;
  bool interlaced = false;

  // Colour type 2 has three samples per pixel, type 4 has two and type 6 has four. Types 0 and 3
  // have one, and valid_depth refuses every other type.
  unsigned channels() const {
    switch (color_type) {
      case 2: return 3;
      case 4: return 2;
      case 6: return 4;
      default: return 1;
    }
  }
  unsigned bits_per_pixel() const { return channels() * depth; }
  // The distance in bytes between a byte and the one it is filtered against.
  unsigned filter_stride() const { return std::max(1u, bits_per_pixel() / 8); }
  std::uint64_t row_bytes(std::uint32_t pixels) const {
    // Rounds up to whole bytes: 5 pixels at 2 bits are 10 bits, and (10 + 7) / 8 = 2 bytes. The
    // 64-bit product cannot overflow for a 32-bit width at up to 64 bits per pixel.
    return (std::uint64_t{pixels} * bits_per_pixel() + 7) / 8;
  }
};

// Lists the depths each colour type allows. Together they keep bits_per_pixel() between 1 and 64,
// and keep palette and low-depth grey samples within the 256-entry table.
bool valid_depth(unsigned color_type, unsigned depth) {
  switch (color_type) {
    case 0: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2:
    case 4:
    case 6: return depth == 8 || depth == 16;
    default: return false;
  }
}

// One reduced image of the interlace (the whole image when not interlaced).
struct Pass {
  std::uint32_t x0, y0, dx, dy;
  std::uint32_t width, height;
};

std::vector<Pass> passes_of(const Header& h) {
  // Without interlace there is a single pass of step 1 covering the whole image.
  if (!h.interlaced) return {{0, 0, 1, 1, h.width, h.height}};
  static constexpr std::uint32_t kAdam7[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                                 {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
  std::vector<Pass> passes;
  for (const auto& p : kAdam7) {
    // A pass's columns run from its origin onward, one every step, rounded up; for example width
    // 10, origin 4 and step 8 give (10 - 4 + 7) / 8 = 1 column. A pass with no columns or no rows
    // is dropped, so a small image can have fewer passes and ImageSink never waits for rows of an
    // empty pass.
    const std::uint32_t w = h.width > p[0] ? (h.width - p[0] + p[2] - 1) / p[2] : 0;
    const std::uint32_t hh = h.height > p[1] ? (h.height - p[1] + p[3] - 1) / p[3] : 0;
    if (w > 0 && hh > 0) passes.push_back({p[0], p[1], p[2], p[3], w, hh});
  }
  return passes;
}

// Turns unfiltered rows of samples into 0xAARRGGBB pixels.
class RowConverter {
 public:
  RowConverter(const Header& h, const std::array<std::uint32_t, 256>& palette, bool has_key,
               const std::uint16_t (&key)[3])
      : h_(h), has_key_(has_key), key_{key[0], key[1], key[2]} {
    // Only palette and grey images use lut_. A palette image copies the palette, including any
    // tRNS alpha; a grey image maps each sample value to a grey level. The other colour types
    // leave lut_ zeroed and build each pixel directly.
    if (h.color_type == 3) {
      lut_ = palette;
    } else if (h.color_type == 0) {
      // Sample value at the image's depth (the high byte at 16 bits) to grey pixel.
      const unsigned depth = std::min(h.depth, 8u);
      const unsigned max = (1u << depth) - 1;
      for (unsigned v = 0; v <= max; ++v) {
        // Scales a sample to 0..255. At depth 2, max is 3 and the value 2 gives 2 × 255 / 3 = 170.
        const std::uint32_t g = v * 255 / max;
        // The key makes a level clear only up to 8 bits. At 16 bits the table is indexed by the
        // high byte, so grey16 compares the whole 16-bit key instead.
        const bool clear = has_key && h.depth <= 8 && v == key[0];
        lut_[v] = (clear ? 0u : 0xFF000000u) | (g << 16) | (g << 8) | g;
      }
    }
  }

  // row holds count packed samples of one unfiltered row, and dst receives count pixels.
  void convert(const std::uint8_t* row, std::uint32_t* dst, std::uint32_t count) const {
    switch (h_.color_type) {
      case 0:
        if (h_.depth == 16)
          grey16(row, dst, count);
        else
          indexed(row, dst, count);
        break;
      case 3: indexed(row, dst, count); break;
      case 2:
        if (h_.depth == 16)
          rgb16(row, dst, count);
        else
          rgb8(row, dst, count);
        break;
      case 4:
        if (h_.depth == 16) {
          // Grey-alpha at 16 bits keeps the high byte of each sample: byte 0 (grey) and byte 2
          // (alpha) of every 4. Multiplying by 0x010101 copies grey into red, green and blue.
          for (std::uint32_t i = 0; i < count; ++i, row += 4)
            dst[i] = (std::uint32_t{row[2]} << 24) | (std::uint32_t{row[0]} * 0x010101u);
        } else {
          for (std::uint32_t i = 0; i < count; ++i, row += 2)
            dst[i] = (std::uint32_t{row[1]} << 24) | (std::uint32_t{row[0]} * 0x010101u);
        }
        break;
      case 6:
        if (h_.depth == 16) {
          // RGBA at 16 bits keeps the high byte of each sample: bytes 0, 2, 4 and 6 of every 8 are
          // red, green, blue and alpha.
          for (std::uint32_t i = 0; i < count; ++i, row += 8)
            dst[i] = (std::uint32_t{row[6]} << 24) | (std::uint32_t{row[0]} << 16) | (std::uint32_t{row[2]} << 8) |
                     row[4];
        } else {
          rgba8(row, dst, count);
        }
        break;
    }
  }

 private:
  // Samples of 1, 2, 4 or 8 bits looked up in the table (grey levels or the palette).
  void indexed(const std::uint8_t* row, std::uint32_t* dst, std::uint32_t count) const {
    const std::uint32_t* lut = lut_.data();
    switch (h_.depth) {
      case 8:
        for (std::uint32_t i = 0; i < count; ++i) dst[i] = lut[row[i]];
        return;
      case 4:
        // Two samples per byte, high nibble first. With an odd count the final pixel is the high
        // nibble of the last byte.
        for (std::uint32_t i = 0; i + 1 < count; i += 2, ++row) {
          dst[i] = lut[*row >> 4];
          dst[i + 1] = lut[*row & 0x0F];
        }
        if (count & 1) dst[count - 1] = lut[*row >> 4];
        return;
      default: {
        const unsigned depth = h_.depth;
        const unsigned mask = (1u << depth) - 1;
        for (std::uint32_t i = 0; i < count; ++i) {
          const std::uint32_t bit = i * depth;
          // Samples are packed from the most significant bit. At depth 2, sample 5 starts at bit
          // 10, in byte 1, and is shifted right by 8 - 2 - 2 = 4.
          dst[i] = lut[(row[bit >> 3] >> (8 - depth - (bit & 7))) & mask];
        }
        return;
      }
    }
  }

  void grey16(const std::uint8_t* row, std::uint32_t* dst, std::uint32_t count) const {
    for (std::uint32_t i = 0; i < count; ++i, row += 2) {
      const bool clear = has_key_ && load_be16(row) == key_[0];
      // The colour comes from the table by the high byte, while the alpha comes from comparing the
      // full 16-bit sample with the key, replacing the table's alpha.
      dst[i] = (lut_[row[0]] & 0x00FFFFFFu) | (clear ? 0u : 0xFF000000u);
    }
  }

  void rgb8(const std::uint8_t* row, std::uint32_t* dst, std::uint32_t count) const {
    for (std::uint32_t i = 0; i < count; ++i, row += 3)
      dst[i] = 0xFF000000u | (std::uint32_t{row[0]} << 16) | (std::uint32_t{row[1]} << 8) | row[2];
    if (!has_key_) return;
    // Steps back to the row's start for a second pass. A pixel whose three bytes equal the key
    // loses only its alpha.
    row -= 3 * std::size_t{count};
    for (std::uint32_t i = 0; i < count; ++i, row += 3)
      if (row[0] == key_[0] && row[1] == key_[1] && row[2] == key_[2]) dst[i] &= 0x00FFFFFFu;
  }

  void rgb16(const std::uint8_t* row, std::uint32_t* dst, std::uint32_t count) const {
    for (std::uint32_t i = 0; i < count; ++i, row += 6) {
      const bool clear =
          has_key_ && load_be16(row) == key_[0] && load_be16(row + 2) == key_[1] && load_be16(row + 4) == key_[2];
      // Keeps the high byte of each 16-bit sample for colour, but matches the key on all 16 bits
      // of all three samples.
      dst[i] = (clear ? 0u : 0xFF000000u) | (std::uint32_t{row[0]} << 16) | (std::uint32_t{row[2]} << 8) | row[4];
    }
  }

  static void rgba8(const std::uint8_t* row, std::uint32_t* dst, std::uint32_t count) {
    // Bytes R G B A read as a little-endian word; swapping R and B gives A R G B.
    std::uint32_t i = 0;
#if defined(__SSE2__) && (!defined(__BYTE_ORDER__) || __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__)
    const __m128i green_alpha = _mm_set1_epi32(static_cast<int>(0xFF00FF00u));
    for (; i + 4 <= count; i += 4, row += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row));
      const __m128i red_blue = _mm_andnot_si128(green_alpha, v);
      // In each 32-bit lane red sits in bits 0-7 and blue in bits 16-23. Shifting by 16 each way
      // exchanges them, and because green and alpha were masked off, nothing lands on those bytes.
      const __m128i swapped = _mm_or_si128(_mm_srli_epi32(red_blue, 16), _mm_slli_epi32(red_blue, 16));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_or_si128(_mm_and_si128(green_alpha, v), swapped));
    }
#endif
    // Finishes the 0 to 3 pixels the vector loop left over, or the whole row when SSE2 is absent
    // or the target is big-endian.
    for (; i < count; ++i, row += 4) {
      const std::uint32_t v = load_le32(row);
      dst[i] = (v & 0xFF00FF00u) | ((v >> 16) & 0xFFu) | ((v & 0xFFu) << 16);
    }
  }

  // This is a reference, so the Header must outlive the converter; in decode_image both are locals
  // of the same call.
  const Header& h_;
  bool has_key_;
  std::uint16_t key_[3];
  std::array<std::uint32_t, 256> lut_{};
};

// Takes the inflated data of the image: gathers each filtered row, unfilters it against
// the row above and converts it into the bitmap, pass after pass.
class ImageSink final : public InflateSink {
 public:
  // rows must hold two buffers of row_capacity bytes each, used as cur_ and prev_. row_capacity
  // must cover the widest pass row plus its filter byte. For an interlaced image, pass_row must
  // hold the widest pass's pixels.
  ImageSink(const Header& header, const std::vector<Pass>& passes, const RowConverter& converter, Bitmap& image,
            std::uint8_t* rows, std::size_t row_capacity, std::uint32_t* pass_row)
      : header_(header), passes_(passes), converter_(converter), image_(image), cur_(rows),
        prev_(rows + row_capacity), pass_row_(pass_row), stride_(header.filter_stride()) {
    start_pass();
  }

  // Data may arrive in pieces of any size that cut rows anywhere. Bytes are copied into cur_ until
  // the row is full, and only then is the row finished. Any byte arriving after the last pass is
  // refused.
  bool write(std::span<const std::uint8_t> data) override {
    const std::uint8_t* p = data.data();
    std::size_t n = data.size();
    while (n > 0) {
      if (pass_ == passes_.size()) {
        error_ = "more data than expected";
        return false;
      }
      const std::size_t take = std::min(n, row_total_ - filled_);
      std::memcpy(cur_ + filled_, p, take);
      filled_ += take;
      p += take;
      n -= take;
      if (filled_ == row_total_ && !finish_row()) return false;
    }
    return true;
  }

  bool complete() const { return pass_ == passes_.size(); }
  const char* error() const { return error_; }

 private:
  void start_pass() {
    if (pass_ == passes_.size()) return;
    // A row is one filter byte plus the pass's packed row. prev_ is zeroed so that the first row
    // of each pass is unfiltered against zeros, which a pass's smaller width requires.
    row_total_ = 1 + static_cast<std::size_t>(header_.row_bytes(passes_[pass_].width));
    std::memset(prev_, 0, row_total_);
    filled_ = 0;
    y_ = 0;
  }

  bool finish_row() {
    const Pass& pass = passes_[pass_];
    std::uint8_t* row = cur_ + 1;
    // The filter type is passed separately, and the row above starts after prev_'s own filter
    // byte.
    if (!unfilter_row(cur_[0], row, prev_ + 1, row_total_ - 1, stride_)) {
      error_ = "bad filter type";
      return false;
    }
    if (!header_.interlaced) {
      converter_.convert(row, image_.row(static_cast<int>(y_)), pass.width);
    } else {
      converter_.convert(row, pass_row_, pass.width);
      // Pass row y lands on image row y0 + y × dy, and pixel i on column x0 + i × dx. For origin
      // (4, 0) and step (8, 8), row 1 pixel 2 goes to column 20 of row 8.
      std::uint32_t* dst = image_.row(static_cast<int>(pass.y0 + y_ * pass.dy)) + pass.x0;
      for (std::uint32_t i = 0; i < pass.width; ++i) dst[std::size_t{i} * pass.dx] = pass_row_[i];
    }
    // The row just unfiltered in place becomes the row above the next one, and the old buffer is
    // reused for gathering.
    std::swap(cur_, prev_);
    filled_ = 0;
    if (++y_ == pass.height) {
      ++pass_;
      start_pass();
    }
    return true;
  }

  const Header& header_;
  const std::vector<Pass>& passes_;
  const RowConverter& converter_;
  Bitmap& image_;
  std::uint8_t* cur_;   // the row being gathered: filter byte, then the row's bytes
  std::uint8_t* prev_;  // the row above, unfiltered (zeros above a pass's first row)
  std::uint32_t* pass_row_;
  const unsigned stride_;
  std::size_t pass_ = 0;
  std::uint32_t y_ = 0;
  std::size_t row_total_ = 0;
  std::size_t filled_ = 0;
  const char* error_ = nullptr;
};

// The chunks of one file, checked, and the image they describe.
class PngReader {
 public:
  // file_ is only a view, so the bytes must outlive the reader; the IDAT spans also point into
  // them.
  PngReader(std::span<const std::uint8_t> file, std::int64_t max_pixels) : file_(file), max_pixels_(max_pixels) {}

  // Null on success, else the reason.
  const char* read(Bitmap& out) {
    if (const char* why = read_chunks()) return why;
    return decode_image(out);
  }

 private:
  const char* read_chunks() {
    if (file_.size() < 8 || std::memcmp(file_.data(), kSignature, 8) != 0) return "not a PNG file";
    std::size_t pos = 8;
    bool have_header = false;
    bool have_palette = false;
    bool have_transparency = false;
    bool idat_ended = false;  // a chunk other than IDAT came after the first IDAT
    for (;;) {
      // Every chunk needs 12 bytes for its length, type and CRC. Subtracting from the size cannot
      // wrap because pos never passes the end.
      if (file_.size() - pos < 12) return "truncated file";
      const std::uint8_t* chunk = file_.data() + pos;
      const std::uint32_t length = load_be32(chunk);
      // Lengths above 2^31 - 1 are refused, which also keeps length + 4 in the CRC call within 32
      // bits.
      if (length > 0x7FFFFFFFu) return "bad chunk length";
      if (file_.size() - pos - 12 < length) return "truncated file";
      for (int i = 4; i < 8; ++i) {
        const std::uint8_t c = chunk[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return "bad chunk type";
      }
      const std::uint32_t type = load_be32(chunk + 4);
      const std::uint8_t* data = chunk + 8;
      // The CRC covers the type and the data, but not the length.
      if (platform::crc32(chunk + 4, length + 4) != load_be32(data + length)) return "bad chunk CRC";
      pos += 12 + std::size_t{length};

      // IHDR must be the first chunk, so every later check can rely on header_.
      if (!have_header) {
        if (type != kIHDR) return "missing IHDR";
        if (const char* why = read_header(data, length)) return why;
        have_header = true;
        continue;
      }
      if (type == kIDAT) {
        if (idat_ended) return "IDAT chunks not consecutive";
        // A palette image needs its PLTE before the first IDAT, because the palette is needed to
        // decode the data.
        if (header_.color_type == 3 && !have_palette) return "missing PLTE";
        idat_.push_back({data, length});
        idat_total_ += length;
        continue;
      }
      // Any other chunk after IDAT data ends the run of IDAT chunks.
      if (!idat_.empty()) idat_ended = true;
      if (type == kIEND) {
        // Reading stops at IEND, and bytes after it are never looked at.
        if (idat_.empty()) return "no image data";
        return nullptr;
      }
      if (type == kIHDR) return "second IHDR";
      if (type == kPLTE) {
        // Only palette images use it; a true-colour one may carry a suggested palette.
        if (header_.color_type != 3) continue;
        if (have_palette) return "second PLTE";  // also one after IDAT, which needed the first
        if (length == 0 || length % 3 != 0 || length > 3 * 256) return "bad PLTE length";
        // An index beyond this length, possible at depth 8, reads the opaque black left by
        // palette_'s initial fill.
        for (std::uint32_t i = 0; i < length / 3; ++i)
          palette_[i] = 0xFF000000u | (std::uint32_t{data[3 * i]} << 16) | (std::uint32_t{data[3 * i + 1]} << 8) |
                        data[3 * i + 2];
        palette_size_ = length / 3;
        have_palette = true;
        continue;
      }
      // Only the first valid tRNS before the image data is used. A malformed one leaves
      // have_transparency false, so a later tRNS may still be read.
      if (type == kTRNS && !have_transparency && idat_.empty()) {
        // A misplaced or malformed tRNS is ignored, as other decoders do.
        have_transparency = read_transparency(data, length, have_palette);
        continue;
      }
      // gAMA and every other chunk: skipped.
    }
  }

  const char* read_header(const std::uint8_t* data, std::uint32_t length) {
    if (length != 13) return "bad IHDR length";
    header_.width = load_be32(data);
    header_.height = load_be32(data + 4);
    header_.depth = data[8];
    header_.color_type = data[9];
    // Refuses, in order: a zero side or one over 2^31 - 1, a side beyond Bitmap::max_dimension,
    // more pixels than allowed, and an invalid depth, compression, filter or interlace value.
    if (header_.width == 0 || header_.height == 0 || header_.width > 0x7FFFFFFFu || header_.height > 0x7FFFFFFFu)
      return "bad image size";
    if (header_.width > static_cast<std::uint32_t>(Bitmap::max_dimension) ||
        header_.height > static_cast<std::uint32_t>(Bitmap::max_dimension))
      return "image too large";
    // Computed in 64 bits so the product cannot wrap.
    if (std::int64_t{header_.width} * header_.height > max_pixels_) return "more pixels than allowed";
    if (!valid_depth(header_.color_type, header_.depth)) return "bad colour type or bit depth";
    if (data[10] != 0) return "bad compression method";
    if (data[11] != 0) return "bad filter method";
    if (data[12] > 1) return "bad interlace method";
    header_.interlaced = data[12] == 1;
    return nullptr;
  }

  bool read_transparency(const std::uint8_t* data, std::uint32_t length, bool have_palette) {
    switch (header_.color_type) {
      case 3:
        // Each tRNS byte replaces the alpha of the palette entry with the same index, and entries
        // past the tRNS length stay opaque. A tRNS longer than the palette is ignored.
        if (!have_palette || length == 0 || length > palette_size_) return false;
        for (std::uint32_t i = 0; i < length; ++i) palette_[i] = (palette_[i] & 0x00FFFFFFu) | (std::uint32_t{data[i]} << 24);
        return true;
      case 0:
        if (length != 2) return false;
        // The grey key is one 16-bit sample; RowConverter compares it at the image's own depth.
        key_[0] = load_be16(data);
        has_key_ = true;
        return true;
      case 2:
        if (length != 6) return false;
        for (int i = 0; i < 3; ++i) key_[i] = load_be16(data + 2 * i);
        has_key_ = true;
        return true;
      default:
        return false;  // the image has an alpha channel already
    }
  }

  const char* decode_image(Bitmap& out) {
    const std::vector<Pass> passes = passes_of(header_);
    // The exact inflated size of all passes is summed before allocating anything. Each row is one
    // filter byte plus its packed bytes; for example, 100 × 50 RGB at 8 bits without interlace
    // needs 50 × (1 + 300) = 15050 bytes.
    std::uint64_t raw_size = 0;
    std::uint64_t widest_row = 0;
    for (const Pass& p : passes) {
      const std::uint64_t row = header_.row_bytes(p.width);
      raw_size += p.height * (1 + row);
      widest_row = std::max(widest_row, row);
    }
    // Refuse before allocating when even the densest deflate could not fill the image.
    if (raw_size > (std::uint64_t{idat_total_} + 1) * kMaxInflateRatio) return "too little image data";

    Bitmap image;
    std::vector<std::uint8_t> rows;
    std::vector<std::uint32_t> pass_row;
    try {
      image = Bitmap(static_cast<int>(header_.width), static_cast<int>(header_.height));
      // Two buffers, each the widest row plus its filter byte, serve as cur_ and prev_.
      rows.resize(2 * (widest_row + 1));
      if (header_.interlaced) pass_row.resize(header_.width);
    } catch (const std::bad_alloc&) {
      return "out of memory";
    }
    if (image.empty()) return "out of memory";
    const RowConverter converter(header_, palette_, has_key_, key_);
    ImageSink sink(header_, passes, converter, image, rows.data(), widest_row + 1, pass_row.data());
    const InflateResult inflated = inflate_zlib(idat_, sink);
    // The sink's reason is checked first, so that when the sink stopped the data, its reason is
    // reported rather than inflate's status.
    if (sink.error()) return sink.error();
    if (inflated.status != InflateStatus::ok) return to_string(inflated.status);
    // Inflate can end cleanly with rows still missing, which would leave the bitmap only partly
    // written, so the image is refused.
    if (!sink.complete()) return "too little image data";
    // out is changed only on success.
    out = std::move(image);
    return nullptr;
  }

  std::span<const std::uint8_t> file_;
  const std::int64_t max_pixels_;
  Header header_;
  std::array<std::uint32_t, 256> palette_ = [] {
    std::array<std::uint32_t, 256> black;
    black.fill(0xFF000000u);  // indices past the palette's end
    return black;
  }();
  std::uint32_t palette_size_ = 0;
  bool has_key_ = false;
  std::uint16_t key_[3] = {};
  std::vector<std::span<const std::uint8_t>> idat_;
  std::size_t idat_total_ = 0;
};

}  // namespace

Bitmap PngDecoder::decode(std::span<const std::uint8_t> file, std::string* error, std::int64_t max_pixels) {
  Bitmap image;
  PngReader reader(file, max_pixels);
  // On failure, the reason goes to error when one is given, and an empty Bitmap is returned.
  if (const char* why = reader.read(image)) {
    if (error) *error = why;
    return {};
  }
  return image;
}

}  // namespace skinner
