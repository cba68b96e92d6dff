/*
 * Checks the project's inflater against zlib. It covers streams zlib writes at several levels and
 * strategies, edge-sized data, output limits, input cut into pieces for a sink, the Adler-32
 * trailer, every truncation, hand-built invalid streams and random bit flips. Every data generator
 * is seeded, so each run sees the same bytes. inflate_zlib and inflate_raw are used in two forms:
 * a whole stream decoded into a fixed buffer, or a list of spans passed to an InflateSink.
 * BitWriter, canonical_codes and dynamic_header together build bit-exact deflate blocks that zlib
 * itself would never write.
 */
#include "skinner/graphics/inflate.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <span>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/bytes/checksum.h"

namespace skinner {
namespace inflate_test {

using Bytes = std::vector<std::uint8_t>;

// zlib's compression of data; window_bits < 0 gives raw deflate.
Bytes compress(const Bytes& data, int level, int strategy = Z_DEFAULT_STRATEGY, int window_bits = 15,
               int flush_every = 0) {
  // deflateInit2 takes a negative window_bits to mean raw deflate, without the zlib header and
  // trailer.
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, level, Z_DEFLATED, window_bits, 8, strategy), Z_OK);
  // Each sync flush adds a few bytes that deflateBound does not count, so the buffer gets extra
  // slack per 100 input bytes.
  Bytes out(deflateBound(&z, data.size()) + 64 * (data.size() / 100 + 1));
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  std::size_t pos = 0;
  // With no flushing, the whole input is one step. For empty input the step is 0, and the do-while
  // still runs once, so Z_FINISH is always sent.
  const std::size_t step = flush_every ? flush_every : data.size();
  do {
    const std::size_t n = std::min(step, data.size() - pos);
    z.next_in = const_cast<Bytef*>(data.data() + pos);
    z.avail_in = static_cast<uInt>(n);
    pos += n;
    // Z_SYNC_FLUSH ends each chunk with an empty stored block. Only the last chunk uses Z_FINISH,
    // which writes the final block and the trailer.
    EXPECT_NE(deflate(&z, pos == data.size() ? Z_FINISH : Z_SYNC_FLUSH), Z_STREAM_ERROR);
  } while (pos < data.size());
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// Words from a ten-word list, separated by a space or, about one time in nine, a newline, then cut
// to exactly `size` bytes.
Bytes text_like(std::size_t size, std::uint32_t seed) {
  static const char* words[] = {"skin", "button", "panel", "the", "of", "volume", "play", "folder", "grid", "a"};
  std::mt19937 rng(seed);
  Bytes out;
  while (out.size() < size) {
    const char* w = words[rng() % 10];
    out.insert(out.end(), w, w + std::strlen(w));
    out.push_back(rng() % 9 == 0 ? '\n' : ' ');
  }
  out.resize(size);
  return out;
}

// Uniform random bytes, which deflate cannot shrink.
Bytes random_bytes(std::size_t size, std::uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes out(size);
  for (auto& b : out) b = static_cast<std::uint8_t>(rng());
  return out;
}

// Pixel-like rows: runs, short periods (distances 1 to 7) and slow gradients.
Bytes pixel_like(std::size_t size, std::uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes out;
  while (out.size() < size) {
    // A period of 1 to 7 bytes repeated 1 to 300 times. One run in four is followed by a 50-byte
    // ramp rising by 3, with 0 to 2 added as noise.
    const unsigned period = 1 + rng() % 7;
    const unsigned count = 1 + rng() % 300;
    Bytes pattern(period);
    for (auto& b : pattern) b = static_cast<std::uint8_t>(rng());
    for (unsigned i = 0; i < count; ++i) out.push_back(pattern[i % period]);
    if (rng() % 4 == 0)
      for (unsigned i = 0; i < 50; ++i) out.push_back(static_cast<std::uint8_t>(i * 3 + (rng() % 3)));
  }
  out.resize(size);
  return out;
}

// Byte 2 is the first byte after the two-byte zlib header. Bit 0 is BFINAL and bits 1 and 2 are
// BTYPE: 0 stored, 1 fixed, 2 dynamic.
unsigned first_block_type(const Bytes& zlib_stream) { return (zlib_stream[2] >> 1) & 3; }

InflateResult run_zlib(const Bytes& stream, Bytes& out) { return inflate_zlib(stream, out); }

// Collects what the streaming form delivers; refuses data past `limit`.
class CollectingSink : public InflateSink {
 public:
  // The default limit of SIZE_MAX means no limit.
  explicit CollectingSink(std::size_t limit = SIZE_MAX) : limit_(limit) {}
  // Empty writes are counted so that the tests can require there be none. bytes.size() never
  // exceeds limit_, so the subtraction cannot wrap. A refused write is reported by the inflater as
  // output_full.
  bool write(std::span<const std::uint8_t> data) override {
    if (data.empty()) ++empty_writes;
    if (data.size() > limit_ - bytes.size()) return false;
    bytes.insert(bytes.end(), data.begin(), data.end());
    return true;
  }
  Bytes bytes;
  int empty_writes = 0;

 private:
  std::size_t limit_;
};

// The streaming form with the input cut into pieces whose sizes cycle through `sizes`.
InflateResult run_pieces(const Bytes& stream, CollectingSink& sink, const std::vector<std::size_t>& sizes) {
  // A 0 in `sizes` adds an empty piece. An empty stream gives no pieces at all.
  std::vector<std::span<const std::uint8_t>> pieces;
  std::size_t pos = 0;
  for (std::size_t i = 0; pos < stream.size(); ++i) {
    const std::size_t n = std::min(sizes[i % sizes.size()], stream.size() - pos);
    pieces.emplace_back(stream.data() + pos, n);
    pos += n;
  }
  return inflate_zlib(pieces, sink);
}

TEST(Inflate, DecodesWhatZlibWritesInEveryBlockType) {
  struct Case {
    const char* name;
    int level;
    int strategy;
    unsigned block_type;  // of the first block
  };
  const Case cases[] = {
      {"stored", 0, Z_DEFAULT_STRATEGY, 0},    {"fixed", 6, Z_FIXED, 1},
      {"dynamic fast", 1, Z_DEFAULT_STRATEGY, 2}, {"dynamic best", 9, Z_DEFAULT_STRATEGY, 2},
      {"huffman only", 6, Z_HUFFMAN_ONLY, 2},  {"run length", 6, Z_RLE, 2},
  };
  const Bytes inputs[] = {text_like(100000, 1), pixel_like(300000, 2), random_bytes(70000, 3)};
  for (const Case& c : cases) {
    for (const Bytes& data : inputs) {
      SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(data.size()) + " bytes");
      const Bytes stream = compress(data, c.level, c.strategy);
      // zlib may fall back to stored blocks for random data when compressing would make it larger.
      // So the block type is checked only for text and pixel data, or at level 0.
      if (&data != &inputs[2] || c.level == 0) {
        EXPECT_EQ(first_block_type(stream), c.block_type);
      }
      // The buffer is exactly the size of the data, so filling it completely must still count as
      // ok.
      Bytes out(data.size());
      const InflateResult r = run_zlib(stream, out);
      ASSERT_EQ(r.status, InflateStatus::ok) << to_string(r.status);
      EXPECT_EQ(r.written, data.size());
      // Consumed covers the whole stream, the four-byte Adler-32 trailer included.
      EXPECT_EQ(r.consumed, stream.size());
      EXPECT_EQ(out, data);
    }
  }
}

TEST(Inflate, HandlesEdgesOfTheData) {
  // Empty data, single bytes, flushes that put empty stored blocks between others, a
  // raw deflate stream with bytes after it, and long runs that need matches of 258.
  const Bytes empty;
  Bytes out(16);
  InflateResult r = inflate_zlib(compress(empty, 6), out);
  EXPECT_EQ(r.status, InflateStatus::ok);
  EXPECT_EQ(r.written, 0u);

  const Bytes one = {0x42};
  r = inflate_zlib(compress(one, 9), out);
  EXPECT_EQ(r.status, InflateStatus::ok);
  EXPECT_EQ(r.written, 1u);
  EXPECT_EQ(out[0], 0x42);

  const Bytes data = pixel_like(50000, 7);
  for (int level : {0, 1, 6}) {
    // A flush every 777 bytes puts an empty stored block after each chunk.
    const Bytes stream = compress(data, level, Z_DEFAULT_STRATEGY, 15, 777);
    Bytes got(data.size());
    r = inflate_zlib(stream, got);
    ASSERT_EQ(r.status, InflateStatus::ok) << level;
    EXPECT_EQ(got, data);
  }

  Bytes raw = compress(data, 6, Z_DEFAULT_STRATEGY, -15);
  const std::size_t raw_size = raw.size();
  // Three stray bytes follow the raw stream. Consumed must stop at the stream's end, and the extra
  // bytes are not an error.
  raw.insert(raw.end(), {1, 2, 3});
  Bytes got(data.size());
  r = inflate_raw(raw, got);
  ASSERT_EQ(r.status, InflateStatus::ok);
  EXPECT_EQ(r.consumed, raw_size);
  EXPECT_EQ(got, data);

  const Bytes zeros(1 << 20, 0);
  // Prefilling the buffer with 0xFF makes any byte the inflater skipped show up as a mismatch.
  Bytes got_zeros(zeros.size(), 0xFF);
  r = inflate_zlib(compress(zeros, 9), got_zeros);
  ASSERT_EQ(r.status, InflateStatus::ok);
  EXPECT_EQ(got_zeros, zeros);
}

TEST(Inflate, OutputIsBoundedByTheBuffer) {
  const Bytes data = text_like(20000, 4);
  for (int level : {0, 1, 9}) {
    const Bytes stream = compress(data, level);
    // One byte short of the data must give output_full. A buffer 100 bytes larger must succeed and
    // report the true size.
    Bytes small(data.size() - 1);
    EXPECT_EQ(inflate_zlib(stream, small).status, InflateStatus::output_full) << level;
    Bytes large(data.size() + 100);
    const InflateResult r = inflate_zlib(stream, large);
    EXPECT_EQ(r.status, InflateStatus::ok) << level;
    EXPECT_EQ(r.written, data.size());
  }
}

TEST(Inflate, StreamsPiecesIntoASink) {
  // Far more data than the window holds, with matches reaching the full 32 KiB back
  // across the window's moves, from input in pieces of every size down to one byte and
  // empty ones; stored blocks cross piece boundaries too.
  Bytes data = pixel_like(700000, 12);
  std::mt19937 rng(13);
  // Every 9000 to 13999 bytes, 1500 bytes are copied from 32768 minus 0 to 63 bytes back. This
  // gives zlib matches close to the largest distance deflate allows.
  for (std::size_t at = 40000; at + 2000 < data.size(); at += 9000 + rng() % 5000) {
    const std::size_t back = 32768 - rng() % 64;
    std::copy(data.begin() + static_cast<std::ptrdiff_t>(at - back),
              data.begin() + static_cast<std::ptrdiff_t>(at - back + 1500), data.begin() + static_cast<std::ptrdiff_t>(at));
  }
  // 1 << 30 is larger than any stream here, so that cut passes the whole stream as one piece.
  const std::vector<std::vector<std::size_t>> cuts = {{1 << 30}, {1}, {0, 1, 2, 3, 7, 8, 9, 100, 5000}, {8192}};
  for (int level : {0, 1, 9}) {
    for (int strategy : {Z_DEFAULT_STRATEGY, Z_FIXED}) {
      const Bytes stream = compress(data, level, strategy);
      for (const auto& sizes : cuts) {
        SCOPED_TRACE("level " + std::to_string(level) + ", strategy " + std::to_string(strategy) + ", pieces of " +
                     std::to_string(sizes[0]));
        CollectingSink sink;
        const InflateResult r = run_pieces(stream, sink, sizes);
        ASSERT_EQ(r.status, InflateStatus::ok) << to_string(r.status);
        EXPECT_EQ(r.written, data.size());
        EXPECT_EQ(r.consumed, stream.size());
        EXPECT_EQ(sink.empty_writes, 0);
        ASSERT_EQ(sink.bytes, data);
      }
    }
  }
  // A sink that wants less stops the stream.
  const Bytes stream = compress(data, 6);
  // A sink one byte too small refuses its last write, and that ends the stream with output_full.
  CollectingSink small(data.size() - 1);
  EXPECT_EQ(run_pieces(stream, small, {4096}).status, InflateStatus::output_full);
}

TEST(Inflate, ChecksAdler32) {
  const Bytes data = text_like(5000, 5);
  Bytes stream = compress(data, 6);
  // Flipping the low bit of the last byte damages only the big-endian Adler-32 trailer, so the
  // data decodes but the check fails.
  stream.back() ^= 1;
  Bytes out(data.size());
  EXPECT_EQ(inflate_zlib(stream, out).status, InflateStatus::adler_mismatch);
  // platform::adler32 must match zlib's adler32 when zlib starts from its initial value of 1.
  EXPECT_EQ(platform::adler32(data.data(), data.size()), ::adler32(1, data.data(), static_cast<uInt>(data.size())));
  const Bytes big = random_bytes(100000, 6);
  EXPECT_EQ(platform::adler32(big.data(), big.size()), ::adler32(1, big.data(), static_cast<uInt>(big.size())));
}

// Every prefix shorter than the full stream, including the empty one, must be reported as
// truncated. This holds for the whole-buffer form and for pieces alternating 1 and 5 bytes.
TEST(Inflate, EveryTruncationIsReported) {
  for (int level : {0, 1, 9}) {
    for (int strategy : {Z_DEFAULT_STRATEGY, Z_FIXED}) {
      const Bytes data = pixel_like(3000, 8);
      const Bytes stream = compress(data, level, strategy);
      for (std::size_t n = 0; n < stream.size(); ++n) {
        const Bytes cut(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(n));
        Bytes out(data.size());
        const InflateResult r = inflate_zlib(cut, out);
        ASSERT_EQ(r.status, InflateStatus::truncated) << "level " << level << ", " << n << " of " << stream.size();
        CollectingSink sink;
        ASSERT_EQ(run_pieces(cut, sink, {1, 5}).status, InflateStatus::truncated) << "pieces, " << n;
      }
    }
  }
}

// Writes deflate bits least significant first; Huffman codes go most significant first.
class BitWriter {
 public:
  BitWriter& bits(std::uint32_t value, int count) {
    // Bits past 32 are written as zeros, so a call such as bits(0, 60) pads without shifting by 32
    // or more.
    for (int i = 0; i < count; ++i) put(i < 32 ? (value >> i) & 1 : 0);
    return *this;
  }
  BitWriter& code(std::uint32_t code, int length) {
    for (int i = length - 1; i >= 0; --i) put((code >> i) & 1);
    return *this;
  }
  // A symbol of the fixed literal/length code.
  BitWriter& fixed_litlen(unsigned symbol) {
    // The fixed code has four ranges: 0 to 143 use 8 bits from 0x30, 144 to 255 use 9 bits from
    // 0x190, 256 to 279 use 7 bits from 0, and 280 and up use 8 bits from 0xC0.
    if (symbol < 144) return code(0x30 + symbol, 8);
    if (symbol < 256) return code(0x190 + symbol - 144, 9);
    if (symbol < 280) return code(symbol - 256, 7);
    return code(0xC0 + symbol - 280, 8);
  }
  // Prepends the header 0x78 0x01, which means deflate with a 32 KiB window and a valid check
  // value. No Adler-32 trailer is added; any test that needs one appends it itself.
  Bytes zlib() const {
    Bytes out(bytes_.size() + 2);
    out[0] = 0x78;
    out[1] = 0x01;
    std::copy(bytes_.begin(), bytes_.end(), out.begin() + 2);
    return out;
  }
  const Bytes& raw() const { return bytes_; }

 private:
  void put(unsigned bit) {
    // A new byte is started when the last one is full, and bits fill each byte from bit 0 upward.
    if (used_ == 0) bytes_.push_back(0);
    bytes_.back() = static_cast<std::uint8_t>(bytes_.back() | (bit << used_));
    used_ = (used_ + 1) % 8;
  }
  Bytes bytes_;
  int used_ = 0;
};

// Canonical codes of the given lengths (0: unused), indexed by symbol.
std::vector<std::uint32_t> canonical_codes(const std::vector<int>& lengths) {
  std::vector<std::uint32_t> codes(lengths.size());
  std::uint32_t code = 0;
  // Codes are given by increasing length, and within one length by symbol order. The code shifts
  // left after each length. Four symbols of length 2, for example, get 00, 01, 10 and 11 in symbol
  // order.
  for (int len = 1; len <= 15; ++len, code <<= 1)
    for (std::size_t s = 0; s < lengths.size(); ++s)
      if (lengths[s] == len) codes[s] = code++;
  return codes;
}

// A dynamic block header whose code lengths are sent one symbol each through a precode
// that gives 4-bit codes to the lengths 0 to 15.
void dynamic_header(BitWriter& w, bool final_block, const std::vector<int>& litlen, const std::vector<int>& dist) {
  // Writes BFINAL, then BTYPE 2, then the count of literal/length codes minus 257 and the count of
  // distance codes minus 1.
  w.bits(final_block, 1).bits(2, 2);
  w.bits(static_cast<std::uint32_t>(litlen.size() - 257), 5).bits(static_cast<std::uint32_t>(dist.size() - 1), 5);
  // HCLEN of 19 - 4 sends all 19 precode lengths in the header's fixed order. Lengths 0 to 15 get
  // 4 bits and 16 to 18 get none.
  w.bits(19 - 4, 4);
  static const int order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
  for (int sym : order) w.bits(sym < 16 ? 4 : 0, 3);
  // Sixteen 4-bit codes form a complete code. Their canonical code for a length L is L itself, so
  // each length is written as its own 4-bit value.
  for (int len : litlen) w.code(static_cast<std::uint32_t>(len), 4);
  for (int len : dist) w.code(static_cast<std::uint32_t>(len), 4);
}

TEST(Inflate, RejectsHostileStreams) {
  // Literal/length lengths for a small complete code: 'a' 'b' and end-of-block at 2
  // bits and length 3 (symbol 257) at 2 bits.
  auto small_litlen = [] {
    std::vector<int> l(258, 0);
    l['a'] = 2;
    l['b'] = 2;
    l[256] = 2;
    l[257] = 2;
    return l;
  };
  struct Case {
    const char* name;
    Bytes stream;
    InflateStatus expected;
  };
  std::vector<Case> cases;
  // Each case is decoded twice: once as a whole buffer, and once fed a single byte at a time.
  cases.push_back({"not deflate", {0x79, 0x9C, 0x03, 0x00}, InflateStatus::bad_zlib_header});
  // A CINFO of 8 asks for a 64 KiB window, beyond the 32 KiB deflate allows.
  cases.push_back({"window too large", {0x88, 0x98, 0x03, 0x00}, InflateStatus::bad_zlib_header});
  cases.push_back({"header check", {0x78, 0x9D, 0x03, 0x00}, InflateStatus::bad_zlib_header});
  // 0xBB sets the preset-dictionary flag and keeps the header check valid, so only the dictionary
  // request is wrong.
  cases.push_back({"preset dictionary", {0x78, 0xBB, 0, 0, 0, 1, 0x03, 0x00}, InflateStatus::preset_dictionary});
  cases.push_back({"empty", {}, InflateStatus::truncated});
  cases.push_back({"block type 3", BitWriter().bits(1, 1).bits(3, 2).bits(0, 13).zlib(), InflateStatus::bad_block_type});
  cases.push_back({"stored length check",
                   [] {
                     // The final stored block gives LEN 5 as 05 00, but NLEN FA FE is not the
                     // complement FA FF.
                     Bytes s = {0x78, 0x01, 0x01, 0x05, 0x00, 0xFA, 0xFE};
                     s.insert(s.end(), 9, 'x');
                     return s;
                   }(),
                   InflateStatus::bad_stored_length});
  // LEN and NLEN agree, but only one of the five bytes follows.
  cases.push_back({"stored block past the input", {0x78, 0x01, 0x01, 0x05, 0x00, 0xFA, 0xFF, 'x'}, InflateStatus::truncated});
  // 'a', then length symbol 257 (length 3) with distance code 1 (distance 2), while only one byte
  // has been written so far.
  cases.push_back({"distance before the start",
                   BitWriter().bits(1, 1).bits(1, 2).fixed_litlen('a').fixed_litlen(257).code(1, 5).fixed_litlen(256).bits(0, 8).zlib(),
                   InflateStatus::distance_too_far});
  // Symbol 286 has a fixed code but lies outside the literal/length alphabet.
  cases.push_back({"literal/length symbol 286",
                   BitWriter().bits(1, 1).bits(1, 2).fixed_litlen(286).bits(0, 16).zlib(), InflateStatus::bad_symbol});
  cases.push_back({"distance symbol 30",
                   BitWriter().bits(1, 1).bits(1, 2).fixed_litlen('a').fixed_litlen(257).code(30, 5).bits(0, 16).zlib(),
                   InflateStatus::bad_symbol});
  // HLIT 30 asks for 287 literal/length codes. In the next case, HDIST 30 asks for 31 distance
  // codes.
  cases.push_back({"too many literal/length codes",
                   BitWriter().bits(1, 1).bits(2, 2).bits(30, 5).bits(0, 5).bits(15, 4).bits(0, 60).zlib(),
                   InflateStatus::bad_code_lengths});
  cases.push_back({"too many distance codes",
                   BitWriter().bits(1, 1).bits(2, 2).bits(0, 5).bits(30, 5).bits(15, 4).bits(0, 60).zlib(),
                   InflateStatus::bad_code_lengths});
  {
    BitWriter w;  // precode with all 19 lengths 1: over-subscribed
    w.bits(1, 1).bits(2, 2).bits(0, 5).bits(0, 5).bits(15, 4);
    for (int i = 0; i < 19; ++i) w.bits(1, 3);
    w.bits(0, 32);
    cases.push_back({"over-subscribed precode", w.zlib(), InflateStatus::bad_huffman_code});
  }
  {
    BitWriter w;  // precode with one code of 1 bit: incomplete
    // HCLEN 0 sends only the precode lengths for 16, 17, 18 and 0. Of these, only symbol 0 gets a
    // length: a single 1-bit code.
    w.bits(1, 1).bits(2, 2).bits(0, 5).bits(0, 5).bits(0, 4).bits(0, 3).bits(0, 3).bits(0, 3).bits(1, 3);
    w.bits(0, 32);
    cases.push_back({"incomplete precode", w.zlib(), InflateStatus::bad_huffman_code});
  }
  {
    BitWriter w;  // precode: 16 and 17 at 1 bit; the first length is "repeat previous"
    w.bits(1, 1).bits(2, 2).bits(0, 5).bits(0, 5).bits(0, 4).bits(1, 3).bits(1, 3).bits(0, 3).bits(0, 3);
    // code(0, 1) is symbol 16, the first of the two 1-bit codes, and the two bits after it are its
    // repeat count.
    w.code(0, 1).bits(0, 2).bits(0, 32);
    cases.push_back({"repeat without a previous length", w.zlib(), InflateStatus::bad_code_lengths});
  }
  {
    BitWriter w;  // precode: 17 and 18 at 1 bit; 138 zeros twice and then 138 more: past 258
    w.bits(1, 1).bits(2, 2).bits(0, 5).bits(0, 5).bits(0, 4).bits(0, 3).bits(1, 3).bits(1, 3).bits(0, 3);
    // code(1, 1) is symbol 18, and 127 plus 11 makes 138 zeros. HLIT and HDIST of 0 leave 258
    // lengths to read, so the second run already ends at 276.
    w.code(1, 1).bits(127, 7).code(1, 1).bits(127, 7).bits(0, 32);
    cases.push_back({"repeat past the last length", w.zlib(), InflateStatus::bad_code_lengths});
  }
  {
    BitWriter w;
    std::vector<int> litlen = small_litlen();
    // 'c' takes the place of end-of-block. The four 2-bit codes stay complete, but symbol 256 has
    // no code.
    litlen[256] = 0;
    litlen['c'] = 2;
    dynamic_header(w, true, litlen, {1, 1});
    w.bits(0, 32);
    cases.push_back({"no end-of-block code", w.zlib(), InflateStatus::bad_huffman_code});
  }
  {
    BitWriter w;
    std::vector<int> litlen = small_litlen();
    litlen['c'] = 2;  // five 2-bit codes
    dynamic_header(w, true, litlen, {1, 1});
    w.bits(0, 32);
    cases.push_back({"over-subscribed literal/length code", w.zlib(), InflateStatus::bad_huffman_code});
  }
  {
    BitWriter w;
    std::vector<int> litlen = small_litlen();
    // 'a', 'b' and 256 keep their 2-bit codes.
    litlen[257] = 3;  // one 3-bit code left unused
    dynamic_header(w, true, litlen, {1, 1});
    w.bits(0, 32);
    cases.push_back({"incomplete literal/length code", w.zlib(), InflateStatus::bad_huffman_code});
  }
  {
    BitWriter w;
    dynamic_header(w, true, small_litlen(), {2, 2, 2});
    w.bits(0, 32);
    cases.push_back({"incomplete distance code", w.zlib(), InflateStatus::bad_huffman_code});
  }
  {
    BitWriter w;  // a single 1-bit distance code is allowed; its unused code is not
    dynamic_header(w, true, small_litlen(), {1});
    const auto codes = canonical_codes(small_litlen());
    // With one distance length of 1, code 0 is the only valid symbol. Bit 1 selects the unused
    // half, after 'a' and a length-3 symbol.
    w.code(codes['a'], 2).code(codes[257], 2).code(1, 1).bits(0, 32);
    cases.push_back({"unused half of a one-code distance code", w.zlib(), InflateStatus::bad_symbol});
  }
  for (const Case& c : cases) {
    Bytes out(1000);
    const InflateResult r = inflate_zlib(c.stream, out);
    EXPECT_EQ(r.status, c.expected) << c.name << ": " << to_string(r.status);
    CollectingSink sink;
    const InflateResult streamed = run_pieces(c.stream, sink, {1});
    EXPECT_EQ(streamed.status, c.expected) << c.name << ", streamed: " << to_string(streamed.status);
  }
}

TEST(Inflate, AcceptsASingleOneBitDistanceCode) {
  // 'a' then a match of 3 at distance 1 through the only distance code, then 'b'.
  std::vector<int> litlen(258, 0);
  litlen['a'] = 2;
  litlen['b'] = 2;
  litlen[256] = 2;
  litlen[257] = 2;
  const auto codes = canonical_codes(litlen);
  BitWriter w;
  dynamic_header(w, true, litlen, {1});
  // 'a', then length 3 at distance 1 through distance code 0, gives "aaaa". Then come 'b' and
  // end-of-block.
  w.code(codes['a'], 2).code(codes[257], 2).code(0, 1).code(codes['b'], 2).code(codes[256], 2);
  Bytes stream = w.zlib();
  const Bytes expected = {'a', 'a', 'a', 'a', 'b'};
  const uLong adler = ::adler32(1, expected.data(), 5);
  // The Adler-32 trailer is appended most significant byte first.
  for (int shift : {24, 16, 8, 0}) stream.push_back(static_cast<std::uint8_t>(adler >> shift));
  Bytes out(5);
  const InflateResult r = inflate_zlib(stream, out);
  ASSERT_EQ(r.status, InflateStatus::ok) << to_string(r.status);
  EXPECT_EQ(out, expected);
}

TEST(Inflate, AgreesWithZlibOnDamagedStreams) {
  // Damaged streams must never crash us, and where zlib decodes one completely we must
  // give the same bytes; where zlib refuses one we must too.
  std::mt19937 rng(99);
  const Bytes sources[] = {text_like(4000, 10), pixel_like(6000, 11)};
  int agreed_ok = 0;
  for (int round = 0; round < 3000; ++round) {
    const Bytes& data = sources[round % 2];
    Bytes stream = compress(data, round % 3 == 0 ? 1 : 9, round % 5 == 0 ? Z_FIXED : Z_DEFAULT_STRATEGY);
    const int flips = 1 + static_cast<int>(rng() % 3);
    for (int i = 0; i < flips; ++i) {
      // Flips land only between the two header bytes and the four trailer bytes.
      const std::size_t at = 2 + rng() % (stream.size() - 6);
      stream[at] = static_cast<std::uint8_t>(stream[at] ^ (1u << (rng() % 8)));
    }
    // Skip the Adler-32 check on both sides: compare the raw deflate data.
    const Bytes raw(stream.begin() + 2, stream.end() - 4);
    z_stream z{};
    inflateInit2(&z, -15);
    // zlib gets one spare byte, so output longer than the data is visible to it. The inflater
    // would report such output as output_full, so zlib_ok also requires no more than data.size()
    // bytes.
    Bytes theirs(data.size() + 1);
    z.next_in = const_cast<Bytef*>(raw.data());
    z.avail_in = static_cast<uInt>(raw.size());
    z.next_out = theirs.data();
    z.avail_out = static_cast<uInt>(theirs.size());
    const int rc = inflate(&z, Z_FINISH);
    theirs.resize(z.total_out);
    inflateEnd(&z);
    const bool zlib_ok = rc == Z_STREAM_END && theirs.size() <= data.size();

    Bytes ours(data.size());
    const InflateResult r = inflate_raw(raw, ours);
    // Only success or failure must agree; the kind of error may differ from zlib's.
    ASSERT_EQ(r.status == InflateStatus::ok, zlib_ok)
        << "round " << round << ": ours " << to_string(r.status) << ", zlib " << rc << " " << (z.msg ? z.msg : "");
    if (zlib_ok) {
      ours.resize(r.written);
      ASSERT_EQ(ours, theirs) << "round " << round;
      ++agreed_ok;
    }
  }
  // At least one damaged stream must still decode, so the byte comparison is known to have run.
  EXPECT_GT(agreed_ok, 0);
}

}  // namespace
}  // namespace skinner
