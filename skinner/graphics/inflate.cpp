#include "skinner/graphics/inflate.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>

#include "platform/bytes/byte_order.h"
#include "platform/bytes/checksum.h"

namespace skinner {

namespace {

// A decoding table entry is 32 bits:
//   bits 0-7    bits of input this entry consumes (the code's length, or for a subtable
//               link the main table's index bits)
//   bits 8-11   extra bits that follow the code (lengths, distances), or for a subtable
//               link the subtable's index bits
//   bits 12-15  kind flags below; none means a length or distance base
//   bits 16-31  the literal byte, the length or distance base, or the subtable's offset
constexpr std::uint32_t kLiteral = 0x1000;
constexpr std::uint32_t kEndOfBlock = 0x2000;
constexpr std::uint32_t kSubtable = 0x4000;
constexpr std::uint32_t kInvalid = 0x8000;

constexpr int kLitlenBits = 11;
constexpr int kDistBits = 8;
constexpr int kPrecodeBits = 7;
// Largest tables a valid code can need with these main table sizes (the counts zlib's
// "enough" program gives for 288 symbols at 11 bits and 32 symbols at 8 bits).
constexpr std::size_t kLitlenCapacity = 2342;
constexpr std::size_t kDistCapacity = 402;
constexpr std::size_t kPrecodeCapacity = 1u << kPrecodeBits;

constexpr int kMaxCodeLength = 15;

constexpr std::uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,
                                           15, 17, 19, 23, 27, 31, 35, 43, 51,  59,
                                           67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                           2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::uint16_t kDistBase[30] = {1,    2,    3,    4,    5,    7,     9,     13,
                                         17,   25,   33,   49,   65,   97,    129,   193,
                                         257,  385,  513,  769,  1025, 1537,  2049,  3073,
                                         4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::uint8_t kDistExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                         6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr std::uint8_t kPrecodeOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5,
                                            11, 4, 12, 3, 13, 2, 14, 1, 15};

// What each symbol decodes to, without the code length.
struct SymbolValues {
  std::array<std::uint32_t, 288> litlen{};
  std::array<std::uint32_t, 32> dist{};
  std::array<std::uint32_t, 19> precode{};

  SymbolValues() {
    for (std::uint32_t s = 0; s < 256; ++s) litlen[s] = (s << 16) | kLiteral;
    litlen[256] = kEndOfBlock;
    for (std::uint32_t s = 0; s < 29; ++s)
      litlen[257 + s] = (std::uint32_t{kLengthBase[s]} << 16) | (std::uint32_t{kLengthExtra[s]} << 8);
    litlen[286] = litlen[287] = kInvalid;
    for (std::uint32_t s = 0; s < 30; ++s)
      dist[s] = (std::uint32_t{kDistBase[s]} << 16) | (std::uint32_t{kDistExtra[s]} << 8);
    dist[30] = dist[31] = kInvalid;
    for (std::uint32_t s = 0; s < 19; ++s) precode[s] = s << 16;
  }
};

const SymbolValues& symbol_values() {
  static const SymbolValues values;
  return values;
}

// The low `length` bits of code (up to 16) in reverse order.
std::uint32_t reverse_bits(std::uint32_t code, int length) {
  static const auto kReversed = [] {
    std::array<std::uint8_t, 256> r{};
    for (unsigned i = 0; i < 256; ++i)
      for (unsigned b = 0; b < 8; ++b)
        if (i & (1u << b)) r[i] = static_cast<std::uint8_t>(r[i] | (0x80u >> b));
    return r;
  }();
  const std::uint32_t r16 = (std::uint32_t{kReversed[code & 0xFF]} << 8) | kReversed[(code >> 8) & 0xFF];
  return r16 >> (16 - length);
}

enum class CodeKind { precode, litlen_or_dist };

// Builds the decoding table of a canonical Huffman code from its code lengths. Codes up
// to table_bits long resolve in the main table; longer ones through a subtable hung off
// the main entry of their first table_bits bits. Rejects over-subscribed codes and
// incomplete ones, except the single one-bit code that deflate allows for literal/length
// and distance codes (its unused half decodes as invalid). A code with no symbols at all
// gives a table of invalid entries.
bool build_table(const std::uint8_t* lengths, int symbols, const std::uint32_t* values, int table_bits,
                 std::uint32_t* table, std::size_t capacity, CodeKind kind) {
  int count[kMaxCodeLength + 1] = {};
  for (int s = 0; s < symbols; ++s) ++count[lengths[s]];
  count[0] = 0;

  int max_length = 0;
  int left = 1;
  for (int len = 1; len <= kMaxCodeLength; ++len) {
    left = (left << 1) - count[len];
    if (left < 0) return false;  // over-subscribed
    if (count[len]) max_length = len;
  }
  const std::size_t main_size = std::size_t{1} << table_bits;
  const std::uint32_t invalid = kInvalid | 1;
  if (max_length == 0) {
    std::fill(table, table + main_size, invalid);
    return true;
  }
  if (left > 0) {
    if (kind == CodeKind::precode || max_length != 1) return false;  // incomplete
    // One code of one bit: the other half of the table decodes as invalid. A complete
    // code covers every entry, so needs no such filling.
    std::fill(table, table + main_size, invalid);
  }

  // Symbols sorted by code length, then by value: the canonical code order.
  int offset[kMaxCodeLength + 2] = {};
  for (int len = 1; len <= kMaxCodeLength; ++len) offset[len + 1] = offset[len] + count[len];
  std::uint16_t sorted[288];
  for (int s = 0; s < symbols; ++s)
    if (lengths[s]) sorted[offset[lengths[s]]++] = static_cast<std::uint16_t>(s);

  int remaining[kMaxCodeLength + 1];
  std::copy(count, count + kMaxCodeLength + 1, remaining);
  std::size_t next_free = main_size;
  std::uint32_t current_prefix = ~0u;
  std::size_t sub_offset = 0;
  int sub_bits = 0;
  std::uint32_t code = 0;  // the canonical code, most significant bit first
  int index = 0;
  for (int len = 1; len <= max_length; ++len, code <<= 1) {
    for (int k = 0; k < count[len]; ++k, ++code, --remaining[len]) {
      const std::uint32_t value = values[sorted[index++]];
      if (len <= table_bits) {
        const std::uint32_t entry = value | static_cast<std::uint32_t>(len);
        for (std::size_t j = reverse_bits(code, len); j < main_size; j += std::size_t{1} << len)
          table[j] = entry;
        continue;
      }
      const int drop = len - table_bits;
      const std::uint32_t prefix = code >> drop;
      if (prefix != current_prefix) {
        // A new subtable: as wide as the longest code sharing this prefix needs. The codes
        // of this prefix come next in canonical order, so the remaining counts tell.
        current_prefix = prefix;
        sub_bits = drop;
        int room = 1 << sub_bits;
        while (sub_bits + table_bits < max_length) {
          room -= remaining[sub_bits + table_bits];
          if (room <= 0) break;
          ++sub_bits;
          room <<= 1;
        }
        sub_offset = next_free;
        next_free += std::size_t{1} << sub_bits;
        if (next_free > capacity || sub_offset > 0xFFFF) return false;
        table[reverse_bits(prefix, table_bits)] = (static_cast<std::uint32_t>(sub_offset) << 16) | kSubtable |
                                                  (static_cast<std::uint32_t>(sub_bits) << 8) |
                                                  static_cast<std::uint32_t>(table_bits);
      }
      const std::uint32_t entry = value | static_cast<std::uint32_t>(drop);
      const std::size_t sub_size = std::size_t{1} << sub_bits;
      for (std::size_t j = reverse_bits(code & ((1u << drop) - 1), drop); j < sub_size; j += std::size_t{1} << drop)
        table[sub_offset + j] = entry;
    }
  }
  return true;
}

struct Tables {
  std::uint32_t litlen[kLitlenCapacity];
  std::uint32_t dist[kDistCapacity];
};

const Tables& fixed_tables() {
  static const Tables tables = [] {
    Tables t;
    std::uint8_t lengths[288];
    std::fill(lengths, lengths + 144, 8);
    std::fill(lengths + 144, lengths + 256, 9);
    std::fill(lengths + 256, lengths + 280, 7);
    std::fill(lengths + 280, lengths + 288, 8);
    build_table(lengths, 288, symbol_values().litlen.data(), kLitlenBits, t.litlen, kLitlenCapacity,
                CodeKind::litlen_or_dist);
    std::fill(lengths, lengths + 32, 5);
    build_table(lengths, 32, symbol_values().dist.data(), kDistBits, t.dist, kDistCapacity,
                CodeKind::litlen_or_dist);
    return t;
  }();
  return tables;
}

// Reads bits least significant first from a 64-bit buffer that refill() keeps at 56 bits
// or more. The input comes in pieces; past the last one the buffer is padded with zero
// bytes, and taking any padding bit means the stream was truncated.
struct BitReader {
  const std::uint8_t* in = nullptr;
  const std::uint8_t* in_end = nullptr;
  const std::uint8_t* piece_begin = nullptr;
  const std::span<const std::uint8_t>* next_piece = nullptr;
  const std::span<const std::uint8_t>* pieces_end = nullptr;
  std::size_t before_piece = 0;  // input bytes in the pieces before the current one
  std::uint64_t buffer = 0;
  unsigned count = 0;
  std::size_t padded = 0;

  explicit BitReader(InflatePieces pieces) : next_piece(pieces.data()), pieces_end(pieces.data() + pieces.size()) {}

  bool overran() const { return padded * 8 > count; }
  bool can_refill_fast() const { return in_end - in >= 8; }

  // Eight bytes at once: those the buffer has room for count, the rest of the word lands
  // above `count` and is the same data the next refill puts there.
  void refill_fast() {
    buffer |= platform::load_le64(in) << count;
    in += (63 - count) >> 3;
    count |= 56;
  }

  // Byte by byte across the end of a piece. False once padding has been consumed.
  bool refill_slow() {
    if (overran()) return false;
    while (count < 56) {
      if (in == in_end && !advance_piece()) {
        ++padded;
      } else {
        buffer |= std::uint64_t{*in++} << count;
      }
      count += 8;
    }
    return true;
  }

  bool refill() {
    if (can_refill_fast()) {
      refill_fast();
      return true;
    }
    return refill_slow();
  }

  bool advance_piece() {
    while (next_piece != pieces_end) {
      const std::span<const std::uint8_t> piece = *next_piece++;
      before_piece += static_cast<std::size_t>(in_end - piece_begin);
      piece_begin = in = piece.data();
      in_end = piece.data() + piece.size();
      if (in != in_end) return true;
    }
    return false;
  }

  std::uint32_t bits(unsigned n) {
    const auto v = static_cast<std::uint32_t>(buffer & ((std::uint64_t{1} << n) - 1));
    buffer >>= n;
    count -= n;
    return v;
  }

  std::uint32_t decode(const std::uint32_t* table, unsigned table_bits) {
    std::uint32_t entry = table[buffer & ((1u << table_bits) - 1)];
    if (entry & kSubtable) {
      buffer >>= table_bits;
      count -= table_bits;
      entry = table[(entry >> 16) + (buffer & ((1u << ((entry >> 8) & 0xF)) - 1))];
    }
    const unsigned length = entry & 0xFF;
    buffer >>= length;
    count -= length;
    return entry;
  }

  void skip_to_byte() { bits(count & 7); }

  // Input bytes taken so far, not counting whole bytes still unread in the buffer.
  std::size_t position() const {
    const std::size_t buffered = count / 8 > padded ? count / 8 - padded : 0;
    return before_piece + static_cast<std::size_t>(in - piece_begin) - buffered;
  }
};

// Copies a match of length bytes from distance bytes back to dst. Where the output has
// room for it, copies in 8-byte words that may write up to 15 bytes past the match (they
// lie beyond the data written so far and are overwritten later).
inline void copy_match(std::uint8_t* dst, std::size_t length, std::size_t distance, std::size_t room) {
  std::uint8_t* const end = dst + length;
  if (room < length + 16) {
    const std::uint8_t* src = dst - distance;
    while (dst < end) *dst++ = *src++;
    return;
  }
  if (distance < 8) {
    // Byte by byte until the repeating pattern can be read a whole period at least 8
    // bytes back, then on in words.
    const std::size_t period = distance * ((8 + distance - 1) / distance);
    const std::uint8_t* const head_end = dst + (period - distance);
    while (dst < head_end) {
      *dst = *(dst - distance);
      ++dst;
    }
    distance = period;
  }
  const std::uint8_t* src = dst - distance;
  do {
    std::memcpy(dst, src, 8);
    dst += 8;
    src += 8;
  } while (dst < end);
}

constexpr std::size_t kHistory = 32768;       // the farthest a match reaches back
constexpr std::size_t kLongestMatch = 258;
constexpr std::size_t kRoom = kLongestMatch + 16;  // a match with its word-copy overrun
constexpr std::size_t kWindowSize = kHistory + 65536;

// The decoder of one zlib or deflate stream. The output is either the caller's buffer or,
// with a sink, a window whose data goes to the sink whenever it fills, keeping the last
// 32 KiB for matches to reach back into.
class Inflater {
 public:
  Inflater(InflatePieces in, std::span<std::uint8_t> out)
      : reader_(in), window_(out.data()), out_(out.data()), out_end_(out.data() + out.size()), delivered_(out.data()) {}
  Inflater(InflatePieces in, InflateSink& sink, std::uint8_t* window)
      : reader_(in), sink_(&sink), window_(window), out_(window), out_end_(window + kWindowSize), delivered_(window) {}

  InflateStatus zlib() {
    reader_.refill();
    const unsigned cmf = reader_.bits(8);
    const unsigned flg = reader_.bits(8);
    if (reader_.overran()) return InflateStatus::truncated;
    if ((cmf & 0x0F) != 8 || (cmf >> 4) > 7 || (cmf * 256 + flg) % 31 != 0) return InflateStatus::bad_zlib_header;
    if (flg & 0x20) return InflateStatus::preset_dictionary;
    if (const InflateStatus status = raw(); status != InflateStatus::ok) return status;
    reader_.skip_to_byte();
    reader_.refill();
    std::uint32_t expected = 0;
    for (int i = 0; i < 4; ++i) expected = (expected << 8) | reader_.bits(8);
    if (reader_.overran()) return InflateStatus::truncated;
    if (adler_ != expected) return InflateStatus::adler_mismatch;
    return InflateStatus::ok;
  }

  InflateStatus raw() {
    for (;;) {
      reader_.refill();
      const bool final_block = reader_.bits(1);
      const unsigned type = reader_.bits(2);
      InflateStatus status;
      if (type == 0)
        status = stored_block();
      else if (type == 1)
        status = huffman_block(fixed_tables());
      else if (type == 2)
        status = dynamic_block();
      else
        status = InflateStatus::bad_block_type;
      if (reader_.overran()) return InflateStatus::truncated;
      if (status != InflateStatus::ok) return status;
      if (final_block) return deliver() ? InflateStatus::ok : InflateStatus::output_full;
    }
  }

  std::size_t consumed() {
    reader_.skip_to_byte();
    return reader_.position();
  }
  std::size_t written() const { return discarded_ + static_cast<std::size_t>(out_ - window_); }

 private:
  // Hands the data not yet delivered to the sink (none without one) and adds it to the
  // Adler-32.
  bool deliver() {
    const std::span<const std::uint8_t> fresh(delivered_, out_);
    adler_ = platform::adler32(fresh.data(), fresh.size(), adler_);
    delivered_ = out_;
    return !sink_ || fresh.empty() || sink_->write(fresh);
  }

  // With a sink, makes room for at least kRoom bytes: delivers the window's data and
  // moves its last 32 KiB to the front. Without one there is nothing to do; false when
  // the sink refused the data.
  bool make_room() {
    if (!sink_) return true;
    if (!deliver()) return false;
    const std::size_t filled = static_cast<std::size_t>(out_ - window_);
    const std::size_t keep = std::min(filled, kHistory);
    std::memmove(window_, out_ - keep, keep);
    discarded_ += filled - keep;
    out_ = delivered_ = window_ + keep;
    return true;
  }

  InflateStatus stored_block() {
    BitReader& r = reader_;
    r.skip_to_byte();
    if (!r.refill()) return InflateStatus::truncated;
    const unsigned len = r.bits(16);
    const unsigned nlen = r.bits(16);
    if (r.overran()) return InflateStatus::truncated;
    if ((len ^ 0xFFFF) != nlen) return InflateStatus::bad_stored_length;
    std::size_t left = len;
    while (left > 0) {
      if (out_ == out_end_ && (!make_room() || out_ == out_end_)) return InflateStatus::output_full;
      std::size_t room = static_cast<std::size_t>(out_end_ - out_);
      if (r.count >= 8) {
        // Whole bytes still in the bit buffer come first.
        *out_++ = static_cast<std::uint8_t>(r.bits(8));
        --left;
        if (r.overran()) return InflateStatus::truncated;
        continue;
      }
      if (r.in == r.in_end && !r.advance_piece()) return InflateStatus::truncated;
      const std::size_t n = std::min({left, room, static_cast<std::size_t>(r.in_end - r.in)});
      std::memcpy(out_, r.in, n);
      out_ += n;
      r.in += n;
      r.buffer = 0;  // the word read ahead in it is behind us now
      left -= n;
    }
    return InflateStatus::ok;
  }

  InflateStatus dynamic_block() {
    BitReader& r = reader_;
    const int hlit = static_cast<int>(r.bits(5)) + 257;
    const int hdist = static_cast<int>(r.bits(5)) + 1;
    const int hclen = static_cast<int>(r.bits(4)) + 4;
    if (hlit > 286 || hdist > 30) return InflateStatus::bad_code_lengths;

    std::uint8_t precode_lengths[19] = {};
    for (int i = 0; i < hclen; ++i) {
      if (!r.refill()) return InflateStatus::truncated;
      precode_lengths[kPrecodeOrder[i]] = static_cast<std::uint8_t>(r.bits(3));
    }
    std::uint32_t precode[kPrecodeCapacity];
    if (!build_table(precode_lengths, 19, symbol_values().precode.data(), kPrecodeBits, precode, kPrecodeCapacity,
                     CodeKind::precode))
      return InflateStatus::bad_huffman_code;

    std::uint8_t lengths[286 + 30];
    const int total = hlit + hdist;
    for (int i = 0; i < total;) {
      if (!r.refill()) return InflateStatus::truncated;
      const std::uint32_t entry = r.decode(precode, kPrecodeBits);
      if (entry & kInvalid) return InflateStatus::bad_huffman_code;
      const unsigned symbol = entry >> 16;
      if (symbol < 16) {
        lengths[i++] = static_cast<std::uint8_t>(symbol);
        continue;
      }
      std::uint8_t repeated = 0;
      int count;
      if (symbol == 16) {
        if (i == 0) return InflateStatus::bad_code_lengths;
        repeated = lengths[i - 1];
        count = 3 + static_cast<int>(r.bits(2));
      } else if (symbol == 17) {
        count = 3 + static_cast<int>(r.bits(3));
      } else {
        count = 11 + static_cast<int>(r.bits(7));
      }
      if (count > total - i) return InflateStatus::bad_code_lengths;
      std::fill(lengths + i, lengths + i + count, repeated);
      i += count;
    }
    if (lengths[256] == 0) return InflateStatus::bad_huffman_code;

    Tables& t = dynamic_tables_;
    if (!build_table(lengths, hlit, symbol_values().litlen.data(), kLitlenBits, t.litlen, kLitlenCapacity,
                     CodeKind::litlen_or_dist) ||
        !build_table(lengths + hlit, hdist, symbol_values().dist.data(), kDistBits, t.dist, kDistCapacity,
                     CodeKind::litlen_or_dist))
      return InflateStatus::bad_huffman_code;
    return huffman_block(t);
  }

  // Decodes symbols up to the end-of-block code. Works on local copies of the reader and
  // the output pointer (byte stores may alias anything; locals stay in registers), and
  // writes them back around the rare calls that need the members.
  // Each round refills once and then has room for two literal/length codes (15 bits
  // each), or for one and, after a second refill, a length's extra bits (5), a distance
  // code (15) and its extra bits (13).
  InflateStatus huffman_block(const Tables& t) {
    BitReader r = reader_;
    std::uint8_t* out = out_;
    std::uint8_t* const window = window_;
    std::uint8_t* const out_end = out_end_;
    const std::uint32_t* const litlen = t.litlen;
    const std::uint32_t* const dist = t.dist;
    InflateStatus status = InflateStatus::ok;
    auto refill = [&] {
      if (r.can_refill_fast()) {
        r.refill_fast();
        return true;
      }
      reader_ = r;
      const bool ok = reader_.refill_slow();
      r = reader_;
      return ok;
    };
    for (;;) {
      if (static_cast<std::size_t>(out_end - out) < kRoom && sink_) {
        out_ = out;
        if (!make_room()) {
          status = InflateStatus::output_full;
          break;
        }
        out = out_;
      }
      if (!refill()) {
        status = InflateStatus::truncated;
        break;
      }
      std::uint32_t entry = r.decode(litlen, kLitlenBits);
      if (entry & kLiteral) {
        if (out == out_end) {
          status = InflateStatus::output_full;
          break;
        }
        *out++ = static_cast<std::uint8_t>(entry >> 16);
        entry = r.decode(litlen, kLitlenBits);
        if (entry & kLiteral) {
          if (out == out_end) {
            status = InflateStatus::output_full;
            break;
          }
          *out++ = static_cast<std::uint8_t>(entry >> 16);
          continue;
        }
        if (!refill()) {
          status = InflateStatus::truncated;
          break;
        }
      }
      if (entry & (kEndOfBlock | kInvalid)) {
        if (entry & kInvalid) status = InflateStatus::bad_symbol;
        break;
      }
      const std::size_t length = (entry >> 16) + r.bits((entry >> 8) & 0xF);
      entry = r.decode(dist, kDistBits);
      if (entry & kInvalid) {
        status = InflateStatus::bad_symbol;
        break;
      }
      // Distances reach at most 32 KiB back, and the window keeps that much once there
      // was that much: comparing with the window's fill is comparing with all output.
      const std::size_t distance = (entry >> 16) + r.bits((entry >> 8) & 0xF);
      if (distance > static_cast<std::size_t>(out - window)) {
        status = InflateStatus::distance_too_far;
        break;
      }
      const std::size_t room = static_cast<std::size_t>(out_end - out);
      if (length > room) {
        status = InflateStatus::output_full;
        break;
      }
      copy_match(out, length, distance, room);
      out += length;
    }
    reader_ = r;
    out_ = out;
    return status;
  }

  BitReader reader_;
  InflateSink* const sink_ = nullptr;
  std::uint8_t* const window_;
  std::uint8_t* out_;
  std::uint8_t* const out_end_;
  std::uint8_t* delivered_;       // output before this went to the sink and the Adler-32
  std::size_t discarded_ = 0;     // output moved out of the window
  std::uint32_t adler_ = 1;
  Tables dynamic_tables_;
};

}  // namespace

const char* to_string(InflateStatus status) {
  switch (status) {
    case InflateStatus::ok: return "ok";
    case InflateStatus::truncated: return "truncated stream";
    case InflateStatus::bad_zlib_header: return "bad zlib header";
    case InflateStatus::preset_dictionary: return "preset dictionary";
    case InflateStatus::bad_block_type: return "bad block type";
    case InflateStatus::bad_stored_length: return "bad stored block length";
    case InflateStatus::bad_code_lengths: return "bad code lengths";
    case InflateStatus::bad_huffman_code: return "bad Huffman code";
    case InflateStatus::bad_symbol: return "bad symbol";
    case InflateStatus::distance_too_far: return "distance too far back";
    case InflateStatus::output_full: return "more data than expected";
    case InflateStatus::adler_mismatch: return "Adler-32 mismatch";
    case InflateStatus::out_of_memory: return "out of memory";
  }
  return "?";
}

InflateResult inflate_raw(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) {
  const std::span<const std::uint8_t> pieces[1] = {in};
  Inflater inflater(pieces, out);
  InflateResult result;
  result.status = inflater.raw();
  result.written = inflater.written();
  if (result.status == InflateStatus::ok) result.consumed = inflater.consumed();
  return result;
}

InflateResult inflate_zlib(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) {
  const std::span<const std::uint8_t> pieces[1] = {in};
  Inflater inflater(pieces, out);
  InflateResult result;
  result.status = inflater.zlib();
  result.written = inflater.written();
  if (result.status == InflateStatus::ok) result.consumed = inflater.consumed();
  return result;
}

InflateResult inflate_zlib(InflatePieces in, InflateSink& sink) {
  InflateResult result;
  std::unique_ptr<std::uint8_t[]> window(new (std::nothrow) std::uint8_t[kWindowSize]);
  if (!window) {
    result.status = InflateStatus::out_of_memory;
    return result;
  }
  // The decoder holds its Huffman tables (about 11 KiB): keep it off the stack.
  std::unique_ptr<Inflater> inflater(new (std::nothrow) Inflater(in, sink, window.get()));
  if (!inflater) {
    result.status = InflateStatus::out_of_memory;
    return result;
  }
  result.status = inflater->zlib();
  result.written = inflater->written();
  if (result.status == InflateStatus::ok) result.consumed = inflater->consumed();
  return result;
}

}  // namespace skinner
