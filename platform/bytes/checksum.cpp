#include "platform/bytes/checksum.h"

#include <algorithm>
#include <array>

#include "platform/bytes/byte_order.h"

namespace platform {

namespace {

// Slicing by eight: table k gives the CRC of a byte followed by k zero bytes, so eight
// bytes take eight independent look-ups instead of a chain of eight.
using CrcTables = std::array<std::array<std::uint32_t, 256>, 8>;

constexpr CrcTables make_crc_tables() {
  CrcTables t{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[0][n] = c;
  }
  for (std::uint32_t n = 0; n < 256; ++n)
    for (int k = 1; k < 8; ++k) t[k][n] = (t[k - 1][n] >> 8) ^ t[0][t[k - 1][n] & 0xFF];
  return t;
}

constexpr CrcTables crc_tables = make_crc_tables();

}  // namespace

std::uint32_t crc32(const std::uint8_t* p, std::size_t n, std::uint32_t previous) {
  const CrcTables& t = crc_tables;
  std::uint32_t crc = ~previous;
  for (; n >= 8; n -= 8, p += 8) {
    const std::uint32_t lo = crc ^ load_le32(p);
    const std::uint32_t hi = load_le32(p + 4);
    crc = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^
          t[3][hi & 0xFF] ^ t[2][(hi >> 8) & 0xFF] ^ t[1][(hi >> 16) & 0xFF] ^ t[0][hi >> 24];
  }
  for (; n > 0; --n) crc = t[0][(crc ^ *p++) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

std::uint32_t adler32(const std::uint8_t* p, std::size_t n, std::uint32_t previous) {
  // The sums are reduced once per run of 5552 bytes, the longest after which b cannot
  // have overflowed 32 bits.
  constexpr std::uint32_t kBase = 65521;
  constexpr std::size_t kRun = 5552;
  std::uint32_t a = previous & 0xFFFF;
  std::uint32_t b = previous >> 16;
  while (n > 0) {
    std::size_t run = std::min(n, kRun);
    n -= run;
    for (; run >= 8; run -= 8, p += 8) {
      a += p[0]; b += a;
      a += p[1]; b += a;
      a += p[2]; b += a;
      a += p[3]; b += a;
      a += p[4]; b += a;
      a += p[5]; b += a;
      a += p[6]; b += a;
      a += p[7]; b += a;
    }
    for (; run > 0; --run) {
      a += *p++;
      b += a;
    }
    a %= kBase;
    b %= kBase;
  }
  return (b << 16) | a;
}

}  // namespace platform
