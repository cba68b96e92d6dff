/*
 * Decodes an uncompressed BMP held in an archive entry into a top-down bitmap of opaque 0xAARRGGBB
 * pixels. The 54 bytes of file and information headers are read in one go, and every field is
 * checked against the entry size and the caller's pixel limit. The palette and the rows are then
 * read by seeking to their offsets. Rows are stored bottom-up, each padded to four bytes, so they
 * are flipped while each pixel is expanded. Every failure goes through refuse, which logs and
 * returns an empty bitmap.
 */
#include "skinner/graphics/zipped_image.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "foundation/log.h"
#include "platform/bytes/byte_order.h"

namespace skinner {

namespace {

constexpr std::int64_t file_header_size = 14;
constexpr std::int64_t info_header_size = 40;

using platform::load_le16;
using platform::load_le32;

Bitmap refuse(std::u16string_view name, const char* why, std::string* reason) {
  liba::log() << u"load_zipped_image: " << name << u" - refused: " << why << u"\n";
  if (reason) *reason = why;
  return {};
}

// Widens a 5-bit channel to 8 bits by repeating its top bits below it: 31 gives 255, 16 gives 132,
// 0 gives 0.
std::uint32_t expand5(std::uint32_t v) { return (v << 3) | (v >> 2); }

}  // namespace

Bitmap load_zipped_image(liba::ResourceReader& entry, std::u16string_view name, std::int64_t max_pixels,
                         std::string* reason) {
  const std::int64_t entry_size = entry.size();
  std::uint8_t headers[file_header_size + info_header_size];
  if (entry_size < file_header_size + info_header_size ||
      entry.read(headers, sizeof headers) != static_cast<std::int32_t>(sizeof headers))
    return refuse(name, "headers truncated", reason);

  const std::uint8_t* info = headers + file_header_size;
  const std::int64_t pixel_offset = load_le32(headers + 10);
  const std::int64_t info_size = load_le32(info);
  // Cast to signed first, so a negative (top-down) height stays negative and is refused below
  // rather than read as a huge count.
  const std::int64_t width = static_cast<std::int32_t>(load_le32(info + 4));
  const std::int64_t height = static_cast<std::int32_t>(load_le32(info + 8));
  const std::uint32_t bits = load_le16(info + 14);
  const std::uint32_t compression = load_le32(info + 16);

  if (info_size < info_header_size || info_size > entry_size - file_header_size)
    return refuse(name, "information header size", reason);
  if (width <= 0 || width > Bitmap::max_dimension) return refuse(name, "width out of range", reason);
  if (height <= 0 || height > Bitmap::max_dimension) return refuse(name, "height out of range or top-down", reason);
  if (width * height > max_pixels) return refuse(name, "more pixels than allowed", reason);
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
    return refuse(name, "bit count not supported", reason);
  if (compression != 0) return refuse(name, "compressed", reason);

  // Rows are padded to a multiple of four bytes: a 3-pixel 24-bit row is (72 + 31) / 32 * 4 = 12
  // bytes, not 9.
  const std::int64_t stride = ((bits * width + 31) / 32) * 4;
  const std::int64_t pixel_bytes = stride * height;
  if (pixel_offset < file_header_size + info_size || pixel_offset > entry_size)
    return refuse(name, "pixel offset outside the entry", reason);
  if (pixel_bytes > entry_size - pixel_offset) return refuse(name, "pixel data beyond the entry", reason);

  // The palette follows the information header, whatever its version. Entries the file
  // does not hold stay black.
  std::vector<std::uint32_t> palette;
  if (bits <= 8) {
    palette.assign(std::size_t{1} << bits, 0xFF000000u);
    if (!entry.seek(static_cast<std::int32_t>(file_header_size + info_size))) return refuse(name, "seek", reason);
    std::uint8_t raw[256 * 4] = {};
    const std::int64_t wanted = static_cast<std::int64_t>(palette.size()) * 4;
    const std::int64_t available = std::max<std::int64_t>(0, entry_size - file_header_size - info_size);
    const std::int32_t got = entry.read(raw, static_cast<std::int32_t>(std::min(wanted, available)));
    // Bytes are blue, green, red and an unused fourth, and alpha is forced to 255; a trailing
    // partial entry is dropped.
    for (std::int32_t i = 0; i + 4 <= got; i += 4)
      palette[i / 4] = 0xFF000000u | (std::uint32_t{raw[i + 2]} << 16) | (std::uint32_t{raw[i + 1]} << 8) | raw[i];
  }

  if (!entry.seek(static_cast<std::int32_t>(pixel_offset))) return refuse(name, "seek", reason);
  std::vector<std::uint8_t> rows(static_cast<std::size_t>(pixel_bytes));
  if (entry.read(rows.data(), static_cast<std::int32_t>(pixel_bytes)) != pixel_bytes)
    return refuse(name, "pixel data truncated", reason);

  Bitmap out(static_cast<int>(width), static_cast<int>(height));
  for (int y = 0; y < out.height(); ++y) {
    // BMP rows run bottom-up, so output row y reads stored row height - 1 - y.
    const std::uint8_t* in = rows.data() + static_cast<std::size_t>(out.height() - 1 - y) * stride;
    std::uint32_t* to = out.row(y);
    for (int x = 0; x < out.width(); ++x) {
      switch (bits) {
        // At one bit per pixel the leftmost pixel is the most significant bit; at four bits the
        // high nibble is the left pixel.
        case 1: to[x] = palette[(in[x >> 3] >> (7 - (x & 7))) & 1]; break;
        case 4: to[x] = palette[(in[x >> 1] >> ((x & 1) ? 0 : 4)) & 15]; break;
        case 8: to[x] = palette[in[x]]; break;
        case 16: {
          const std::uint32_t v = load_le16(in + 2 * x);
          to[x] = 0xFF000000u | (expand5((v >> 10) & 31) << 16) | (expand5((v >> 5) & 31) << 8) | expand5(v & 31);
          break;
        }
        case 24: to[x] = 0xFF000000u | (std::uint32_t{in[3 * x + 2]} << 16) | (in[3 * x + 1] << 8) | in[3 * x]; break;
        // At 32 bits the fourth byte of each pixel is ignored and alpha is forced to 255.
        default: to[x] = 0xFF000000u | (std::uint32_t{in[4 * x + 2]} << 16) | (in[4 * x + 1] << 8) | in[4 * x]; break;
      }
    }
  }
  liba::log() << u"load_zipped_image: " << name << u" - " << static_cast<std::int32_t>(pixel_bytes) << u"\n";
  return out;
}

}  // namespace skinner
