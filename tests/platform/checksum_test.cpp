// CRC-32 and Adler-32: known values (zlib's), and the running form, which must give the
// checksum of the whole wherever the data is cut.
#include "platform/bytes/checksum.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>
#include <vector>

namespace checksum_test {

const std::uint8_t* bytes_of(std::string_view s) { return reinterpret_cast<const std::uint8_t*>(s.data()); }

TEST(Checksum, KnownValues) {
  struct Case {
    std::string_view text;
    std::uint32_t crc, adler;
  };
  const Case cases[] = {
      {"", 0x00000000u, 0x00000001u},
      {"a", 0xE8B7BE43u, 0x00620062u},
      {"123456789", 0xCBF43926u, 0x091E01DEu},
      {"Wikipedia", 0xADAAC02Eu, 0x11E60398u},
      {"The quick brown fox jumps over the lazy dog", 0x414FA339u, 0x5BDC0FDAu},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::crc32(bytes_of(c.text), c.text.size()), c.crc) << c.text;
    EXPECT_EQ(platform::adler32(bytes_of(c.text), c.text.size()), c.adler) << c.text;
  }
}

// 100,000 bytes each: all 0xFF, the most an Adler-32 sum can grow per byte, so its sums
// reach their limit between reductions; and a pattern that sets every bit of a byte.
TEST(Checksum, RunningValuesGiveTheWholeWhereverTheDataIsCut) {
  constexpr std::size_t n = 100000;
  std::vector<std::uint8_t> pattern(n);
  for (std::size_t i = 0; i < n; ++i) pattern[i] = static_cast<std::uint8_t>(i * 167 + (i >> 8));
  struct Case {
    const char* name;
    std::vector<std::uint8_t> data;
    std::uint32_t crc, adler;
  };
  const Case cases[] = {
      {"0xFF", std::vector<std::uint8_t>(n, 0xFF), 0x68C6CEC4u, 0x149A302Cu},
      {"pattern", pattern, 0xEA1C6074u, 0x247896EFu},
  };
  for (const Case& c : cases) {
    const std::uint8_t* p = c.data.data();
    EXPECT_EQ(platform::crc32(p, n), c.crc) << c.name;
    EXPECT_EQ(platform::adler32(p, n), c.adler) << c.name;
    // Cuts around the eight-byte steps and the Adler-32 reduction every 5552 bytes.
    for (std::size_t cut : {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{9}, std::size_t{5551},
                            std::size_t{5552}, std::size_t{5553}, std::size_t{11105}, n - 3, n}) {
      EXPECT_EQ(platform::crc32(p + cut, n - cut, platform::crc32(p, cut)), c.crc) << c.name << " cut at " << cut;
      EXPECT_EQ(platform::adler32(p + cut, n - cut, platform::adler32(p, cut)), c.adler)
          << c.name << " cut at " << cut;
    }
  }
}

}  // namespace
