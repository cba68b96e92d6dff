/*
 * Encodes 0xAARRGGBB pixels as a PNG in memory and writes it to a file. encode_png turns each row
 * into a filter byte followed by RGB triples, compresses that buffer with zlib_compress_fixed and
 * wraps it in IHDR, IDAT and IEND chunks, each with its CRC-32. The compressor runs a greedy
 * hash-chain LZ77 search over a 32 KiB window and writes the resulting literals and matches with
 * deflate's fixed Huffman codes through BitWriter, all in one final block. write_png_file goes
 * through a temporary file and a rename.
 */
#include "platform/display/png_writer.h"

#include <array>
#include <cstdio>
#include <filesystem>

#include "platform/bytes/byte_order.h"
#include "platform/bytes/checksum.h"

namespace platform {
namespace {

// LSB-first bit packing, as deflate wants it.
class BitWriter {
 public:
  // Appends to the caller's vector, which must outlive the writer.
  explicit BitWriter(std::vector<std::uint8_t>& out) : out_(out) {}
  // The low `count` bits of value go above the bits still pending, and whole bytes leave from the
  // bottom. For example, bits(1, 1) followed by bits(1, 2) leaves 0b011 in the low three bits.
  // Value must fit in count bits.
  void bits(std::uint32_t value, int count) {
    buffer_ |= static_cast<std::uint64_t>(value) << filled_;
    filled_ += count;
    while (filled_ >= 8) {
      out_.push_back(static_cast<std::uint8_t>(buffer_));
      buffer_ >>= 8;
      filled_ -= 8;
    }
  }
  // Huffman codes go most significant bit first.
  void code(std::uint32_t code, int length) {
    // Reverses the code so that its top bit is written first: code 0b110 with length 3 becomes
    // 0b011.
    std::uint32_t reversed = 0;
    for (int i = 0; i < length; ++i) reversed |= ((code >> i) & 1u) << (length - 1 - i);
    bits(reversed, length);
  }
  void flush() {
    // The last partial byte is padded with zero bits; this ends the deflate data on a byte
    // boundary before the Adler-32 trailer.
    if (filled_ > 0) out_.push_back(static_cast<std::uint8_t>(buffer_));
    buffer_ = 0;
    filled_ = 0;
  }

 private:
  std::vector<std::uint8_t>& out_;
  std::uint64_t buffer_ = 0;
  int filled_ = 0;
};

void literal(BitWriter& w, int symbol) {
  // The fixed literal/length code of RFC 1951. For example, 'A' (65) becomes 0x30 + 65 = 0x71 in 8
  // bits, and the end-of-block symbol 256 is seven zero bits.
  if (symbol < 144)
    w.code(0x30 + symbol, 8);
  else if (symbol < 256)
    w.code(0x190 + (symbol - 144), 9);
  else if (symbol < 280)
    w.code(symbol - 256, 7);
  else
    w.code(0xC0 + (symbol - 280), 8);
}

// Base lengths of the length symbols 257..285 and their extra-bit counts; the distance tables
// below do the same for distance codes 0..29.
constexpr std::array<int, 29> length_base = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                             31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<int, 29> length_extra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                              2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<int, 30> distance_base = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,
                                               33,  49,  65,  97,  129, 193,  257,  385,  513,  769,
                                               1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<int, 30> distance_extra = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

void match(BitWriter& w, int length, int distance) {
  // Finds the largest base not above the length. For length 12 that is index 8 (base 11), so
  // symbol 265 is written with one extra bit of value 1. Length must be 3..258 and distance
  // 1..32768.
  int l = 28;
  while (length_base[l] > length) --l;
  literal(w, 257 + l);
  w.bits(static_cast<std::uint32_t>(length - length_base[l]), length_extra[l]);
  int d = 29;
  while (distance_base[d] > distance) --d;
  // Fixed distance codes are plain 5-bit numbers. For distance 100, index 13 (base 97) is written
  // as 13, followed by five extra bits of value 3.
  w.code(static_cast<std::uint32_t>(d), 5);
  w.bits(static_cast<std::uint32_t>(distance - distance_base[d]), distance_extra[d]);
}

void chunk(std::vector<std::uint8_t>& png, const char* type, const std::vector<std::uint8_t>& data) {
  // PNG chunk layout: the length of the data, the four-letter type, the data, then a CRC over type
  // and data only. The type must have 4 characters.
  append_be32(png, static_cast<std::uint32_t>(data.size()));
  const std::size_t start = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), data.begin(), data.end());
  append_be32(png, crc32(png.data() + start, png.size() - start));
}

}  // namespace

std::vector<std::uint8_t> zlib_compress_fixed(const std::vector<std::uint8_t>& bytes) {
  // The zlib header selects deflate with a 32 KiB window; 0x7801 is a multiple of 31, as RFC
  // 1950's check requires.
  std::vector<std::uint8_t> out = {0x78, 0x01};
  BitWriter w(out);
  w.bits(1, 1);  // the final block
  w.bits(1, 2);  // fixed Huffman codes

  // 32768 is deflate's largest distance; following at most 32 chain links per position bounds the
  // search time on long runs of equal hashes.
  constexpr int window = 32768, hash_bits = 15, max_chain = 32, min_match = 3, max_match = 258;
  // head holds the newest position for each hash (-1 for none); previous links each position,
  // modulo the window, to the next older position with the same hash.
  std::vector<std::int32_t> head(1 << hash_bits, -1);
  std::vector<std::int32_t> previous(window, -1);
  const std::int32_t size = static_cast<std::int32_t>(bytes.size());
  // Needs three bytes from i on; the product's top 15 bits are the hash.
  auto hash_at = [&](std::int32_t i) {
    const std::uint32_t v = (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
    return static_cast<std::int32_t>((v * 2654435761u) >> (32 - hash_bits));
  };
  auto insert = [&](std::int32_t i) {
    // The last two positions have no three-byte key and are never hashed.
    if (i + min_match > size) return;
    const std::int32_t h = hash_at(i);
    previous[i % window] = head[h];
    head[h] = i;
  };

  std::int32_t i = 0;
  while (i < size) {
    int best_length = 0, best_distance = 0;
    // A tail of fewer than 3 bytes can only become literals.
    if (i + min_match <= size) {
      std::int32_t candidate = head[hash_at(i)];
      // Limit keeps both the candidate and the current run inside the input. A match may overlap
      // position i: in a flat RGB area, distance 3 repeats one pixel for up to 258 bytes.
      const int limit = std::min(max_match, size - i);
      for (int chain = 0; candidate >= 0 && i - candidate <= window && chain < max_chain; ++chain) {
        int length = 0;
        while (length < limit && bytes[candidate + length] == bytes[i + length]) ++length;
        if (length > best_length) {
          best_length = length;
          best_distance = i - candidate;
          // No candidate can do better than limit, so the search stops.
          if (length == limit) break;
        }
        const std::int32_t next = previous[candidate % window];
        if (next >= candidate) break;  // the slot was reused by a newer position
        candidate = next;
      }
    }
    // Greedy: the longest match at this position is taken without looking one byte ahead.
    if (best_length >= min_match) {
      match(w, best_length, best_distance);
      // Every position the match covers is hashed, so later matches can start inside it.
      for (int k = 0; k < best_length; ++k) insert(i + k);
      i += best_length;
    } else {
      literal(w, bytes[i]);
      insert(i);
      ++i;
    }
  }
  literal(w, 256);
  w.flush();
  // The Adler-32 of the uncompressed bytes, big-endian, follows the byte-aligned end of the
  // deflate data.
  append_be32(out, adler32(bytes.data(), bytes.size()));
  return out;
}

std::vector<std::uint8_t> encode_png(const std::uint32_t* pixels, int width, int height, int stride) {
  // Size checks come before any pixel is read; stride must be at least the width.
  if (width < 1 || height < 1 || width > 32767 || height > 32767 || stride < width) return {};
  std::vector<std::uint8_t> raw;
  // One filter byte plus three bytes per pixel on each row.
  raw.reserve(static_cast<std::size_t>(height) * (1 + 3 * static_cast<std::size_t>(width)));
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);  // filter type None
    const std::uint32_t* row = pixels + static_cast<std::size_t>(y) * stride;
    for (int x = 0; x < width; ++x) {
      // Red, green, blue from bits 23..16, 15..8 and 7..0; alpha is dropped.
      raw.push_back(static_cast<std::uint8_t>(row[x] >> 16));
      raw.push_back(static_cast<std::uint8_t>(row[x] >> 8));
      raw.push_back(static_cast<std::uint8_t>(row[x]));
    }
  }
  // The fixed eight-byte PNG signature.
  std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> header;
  append_be32(header, static_cast<std::uint32_t>(width));
  append_be32(header, static_cast<std::uint32_t>(height));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, adaptive filters, no interlace
  chunk(png, "IHDR", header);
  chunk(png, "IDAT", zlib_compress_fixed(raw));
  // IEND has no data, but still carries the CRC of its type.
  chunk(png, "IEND", {});
  return png;
}

bool write_png_file(const std::string& path, const std::uint32_t* pixels, int width, int height, int stride) {
  const std::vector<std::uint8_t> png = encode_png(pixels, width, height, stride);
  if (png.empty()) return false;
  // The image goes to a sibling ".part" file and is renamed to path only after the write and the
  // close both succeeded, so path is never left with a partial image.
  const std::string temporary = path + ".part";
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (!file) return false;
  const bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
  // fclose is checked too, since buffered bytes can still fail to reach the file when it closes.
  const bool closed = std::fclose(file) == 0;
  std::error_code ec;
  if (!written || !closed) {
    std::filesystem::remove(temporary, ec);
    return false;
  }
  std::filesystem::rename(temporary, path, ec);
  // A failed rename also removes the temporary file and returns false.
  if (ec) std::filesystem::remove(temporary, ec);
  return !ec;
}

}  // namespace platform
