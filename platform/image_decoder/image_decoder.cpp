/*
 * Recognises GIF, BMP and JPEG by their first bytes, walks each format's header to find the size
 * of the image SDL_image will make, and refuses out-of-range or truncated images before any
 * decoding. probe_size stops after that check. decode goes on to decode with SDL_image, checks the
 * decoded size again, converts to ARGB8888 and copies the rows into a packed vector of opaque
 * pixels. Every read of the data goes through Bytes::has first, so no offset taken from the file
 * reaches outside the buffer.
 */
#include "platform/image_decoder/image_decoder.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <string>

#include "platform/bytes/byte_order.h"

namespace platform::image {

namespace {

enum class Format { unknown, bmp, gif, jpeg };

struct Bytes {
  const std::uint8_t* data;
  std::size_t size;

  // Written so that no sum can wrap. With size 10, has(8, 4) tests 4 <= 2 and fails, whereas
  // offset + count could overflow for a huge offset read from the file.
  bool has(std::size_t offset, std::size_t count) const {
    return offset <= size && count <= size - offset;
  }
  std::uint32_t le16(std::size_t at) const { return load_le16(data + at); }
  std::uint32_t be16(std::size_t at) const { return load_be16(data + at); }
  std::uint32_t le32(std::size_t at) const { return load_le32(data + at); }
};

// Only the signature is tested here; bytes that merely start like a format are refused by that
// format's own check.
Format format_of(const Bytes& b) {
  if (b.has(0, 2) && b.data[0] == 'B' && b.data[1] == 'M') return Format::bmp;
  if (b.has(0, 6) && (std::memcmp(b.data, "GIF87a", 6) == 0 || std::memcmp(b.data, "GIF89a", 6) == 0))
    return Format::gif;
  if (b.has(0, 3) && b.data[0] == 0xFF && b.data[1] == 0xD8 && b.data[2] == 0xFF) return Format::jpeg;
  return Format::unknown;
}

bool sane(long long width, long long height) {
  return width > 0 && height > 0 && width <= max_dimension && height <= max_dimension;
}

// The header of a BMP, checked against the bytes that follow it.
bool check_bmp(const Bytes& b, int& width, int& height, std::string& reason) {
  if (!b.has(0, 18)) return reason = "BMP header truncated", false;
  // The info header starts at 14, and its first field is its own size, which picks the layout. 12
  // has 16-bit width, height and bit count. 40 to 124 have signed 32-bit width and height, then
  // the bit count and compression.
  const std::uint32_t info_size = b.le32(14);
  long long w = 0, h = 0;
  std::uint32_t bits = 0, compression = 0;
  if (info_size == 12) {
    if (!b.has(14, 12)) return reason = "BMP header truncated", false;
    w = b.le16(18);
    h = b.le16(20);
    bits = b.le16(24);
  } else if (info_size >= 40 && info_size <= 124) {
    if (!b.has(14, 40)) return reason = "BMP header truncated", false;
    w = static_cast<std::int32_t>(b.le32(18));
    h = static_cast<std::int32_t>(b.le32(22));
    bits = b.le16(28);
    compression = b.le32(30);
  } else {
    return reason = "BMP header size not supported", false;
  }
  if (h < 0) h = -h;  // top-down
  if (!sane(w, h)) return reason = "BMP size out of range", false;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
    return reason = "BMP bit count not supported", false;
  // The offset is compared with the size before being subtracted from it, so b.size - offset below
  // cannot wrap.
  const std::uint32_t offset = b.le32(10);
  if (offset > b.size) return reason = "BMP pixel offset beyond the data", false;
  if (compression == 0 || compression == 3) {  // uncompressed rows must all be there
    // Rows are padded to whole 32-bit words. For 24 bits and 3 pixels that is 72 bits, and (72 +
    // 31) / 32 = 3 words, or 12 bytes. Compressed data has no fixed row length, so only these two
    // compressions are checked this way.
    const long long stride = ((bits * w + 31) / 32) * 4;
    if (stride * h > static_cast<long long>(b.size - offset)) return reason = "BMP pixel data truncated", false;
  }
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

// The logical screen and every block of a GIF up to the first image, which is the one the
// decoder makes: its size is the image's own, not the screen's.
bool check_gif(const Bytes& b, int& width, int& height, std::string& reason) {
  if (!b.has(0, 13)) return reason = "GIF header truncated", false;
  // The logical screen must be sane as well, though the size returned is that of the first image.
  if (!sane(b.le16(6), b.le16(8))) return reason = "GIF size out of range", false;
  std::size_t at = 13;
  // Bit 7 of the flags byte marks a global colour table of 3 << (n + 1) bytes, where n is the low
  // three bits. With n = 7, 768 bytes are skipped.
  if (b.data[10] & 0x80) at += 3u << ((b.data[10] & 7) + 1);
  while (b.has(at, 1)) {
    const std::uint8_t block = b.data[at];
    // 0x2C introduces an image descriptor; its width and height sit 5 and 7 bytes into it.
    if (block == 0x2C) {
      if (!b.has(at, 10)) return reason = "GIF image descriptor truncated", false;
      const long long w = b.le16(at + 5), h = b.le16(at + 7);
      if (!sane(w, h)) return reason = "GIF image size out of range", false;
      width = static_cast<int>(w);
      height = static_cast<int>(h);
      return true;
    }
    // Any block other than an extension (0x21) ends the walk without an image.
    if (block != 0x21 || !b.has(at, 2)) break;
    at += 2;  // introducer and label, then data sub-blocks up to an empty one
    while (b.has(at, 1) && b.data[at] != 0) at += 1 + b.data[at];
    at += 1;
  }
  return reason = "GIF without an image", false;
}

bool check_jpeg(const Bytes& b, int& width, int& height, std::string& reason) {
  // The walk starts after the two start-of-image bytes. A segment's length counts its own two
  // bytes, so at + length lands on the next marker.
  std::size_t at = 2;
  while (b.has(at, 2)) {
    if (b.data[at] != 0xFF) return reason = "JPEG marker expected", false;
    std::uint8_t marker = b.data[at + 1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    at += 2;
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue;  // no length
    if (marker == 0xD9 || marker == 0xDA) break;                          // no frame header before the scan
    if (!b.has(at, 2)) break;
    const std::uint32_t length = b.be16(at);
    if (length < 2) return reason = "JPEG segment length", false;
    // Start-of-frame markers carry the size; 0xC4, 0xC8 and 0xCC fall in the same range but are
    // not frames. In the frame header the height comes before the width, after the length and one
    // precision byte.
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      if (!b.has(at, 7)) break;
      const long long h = b.be16(at + 3), w = b.be16(at + 5);
      if (!sane(w, h)) return reason = "JPEG size out of range", false;
      width = static_cast<int>(w);
      height = static_cast<int>(h);
      return true;
    }
    at += length;
  }
  return reason = "JPEG without a frame header", false;
}

bool check(Format format, const Bytes& b, int& width, int& height, std::string& reason) {
  switch (format) {
    case Format::bmp: return check_bmp(b, width, height, reason);
    case Format::gif: return check_gif(b, width, height, reason);
    case Format::jpeg: return check_jpeg(b, width, height, reason);
    case Format::unknown: break;
  }
  // An unknown format sets no reason; decode reports that case itself before it calls check.
  return false;
}

const char* sdl_type(Format format) {
  switch (format) {
    case Format::bmp: return "BMP";
    case Format::gif: return "GIF";
    case Format::jpeg: return "JPG";
    case Format::unknown: break;
  }
  return "";
}

}  // namespace

bool probe_size(const void* data, std::size_t size, int& width, int& height) {
  const Bytes b{static_cast<const std::uint8_t*>(data), size};
  std::string reason;
  // The reason is discarded, since only the answer is returned here.
  return check(format_of(b), b, width, height, reason);
}

DecodeStatus decode(const void* data, std::size_t size, Image& image, std::string& reason, std::int64_t pixel_limit) {
  // Reset first, so every return other than ok leaves the image empty.
  image = Image{};
  const Bytes b{static_cast<const std::uint8_t*>(data), size};
  const Format format = format_of(b);
  if (format == Format::unknown) {
    reason = "not a GIF, BMP or JPEG image";
    return DecodeStatus::not_recognised;
  }
  int width = 0, height = 0;
  if (!check(format, b, width, height, reason)) return DecodeStatus::error;
  // The product is taken in 64 bits. A negative limit refuses every image, because a sane size is
  // at least 1 x 1; the message then shows the limit as 0.
  if (std::int64_t{width} * height > pixel_limit) {
    reason = std::string(sdl_type(format)) + " image of " + std::to_string(width) + " x " + std::to_string(height) +
             " pixels, more than the " + std::to_string(pixel_limit < 0 ? 0 : pixel_limit) + " allowed";
    return DecodeStatus::error;
  }
  // SDL_RWFromConstMem takes its size as an int.
  if (size > static_cast<std::size_t>(INT32_MAX)) {
    reason = "image data too large";
    return DecodeStatus::error;
  }

  SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
  if (!rw) {
    reason = SDL_GetError();
    return DecodeStatus::error;
  }
  // Passing 1 lets SDL_image close rw itself, so rw is not closed on either path below.
  SDL_Surface* decoded = IMG_LoadTyped_RW(rw, 1, sdl_type(format));
  if (!decoded) {
    reason = std::string("decoder: ") + SDL_GetError();
    return DecodeStatus::error;
  }
  // The header was checked; what the decoder made is held to the same bounds.
  if (!sane(decoded->w, decoded->h) || std::int64_t{decoded->w} * decoded->h > pixel_limit) {
    SDL_FreeSurface(decoded);
    reason = "decoded size out of range";
    return DecodeStatus::error;
  }
  SDL_SetColorKey(decoded, SDL_FALSE, 0);  // the transparent colour stays a colour
  // Converting gives one known layout of 32 bits per pixel, whatever layout the decoder produced.
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(decoded);
  if (!argb) {
    reason = std::string("conversion: ") + SDL_GetError();
    return DecodeStatus::error;
  }
  image.width = argb->w;
  image.height = argb->h;
  image.pixels.resize(static_cast<std::size_t>(argb->w) * argb->h);
  // The surface is locked before its pixels are read.
  SDL_LockSurface(argb);
  // Rows are copied one at a time because the pitch may be wider than width * 4 bytes; the output
  // holds exactly width pixels per row.
  for (int y = 0; y < argb->h; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(argb->pixels) +
                                                             static_cast<std::size_t>(y) * argb->pitch);
    std::uint32_t* out = image.pixels.data() + static_cast<std::size_t>(y) * argb->w;
    // Alpha is forced to 0xFF, so every pixel is opaque whatever the conversion left in it.
    for (int x = 0; x < argb->w; ++x) out[x] = row[x] | 0xFF000000u;
  }
  SDL_UnlockSurface(argb);
  SDL_FreeSurface(argb);
  return DecodeStatus::ok;
}

}  // namespace platform::image
