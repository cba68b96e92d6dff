// Loads and stores in both byte orders: at run time on every byte type a caller holds
// (bytes with the top bit set catch a sign extension of char), and in constant
// expressions, which take a path of their own.
#include "platform/bytes/byte_order.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

namespace byte_order_test {

constexpr std::uint8_t kBytes[8] = {0x81, 0xF2, 0x03, 0xC4, 0x95, 0x06, 0xE7, 0xF8};

// The value of kBytes' first `width` bytes in each order.
struct Case {
  int width;
  bool little;
  std::uint64_t value;
};
constexpr Case kCases[] = {
    {2, true, 0xF281u},  {4, true, 0xC403F281u},  {8, true, 0xF8E70695C403F281u},
    {2, false, 0x81F2u}, {4, false, 0x81F203C4u}, {8, false, 0x81F203C49506E7F8u},
};

template <class B>
constexpr std::uint64_t load(const B* p, const Case& c) {
  using namespace platform;
  switch (c.width) {
    case 2: return c.little ? load_le16(p) : load_be16(p);
    case 4: return c.little ? load_le32(p) : load_be32(p);
    default: return c.little ? load_le64(p) : load_be64(p);
  }
}

template <class B>
constexpr void store(B* p, const Case& c) {
  using namespace platform;
  if (c.width == 2) {
    const auto v = static_cast<std::uint16_t>(c.value);
    c.little ? store_le16(p, v) : store_be16(p, v);
  } else if (c.width == 4) {
    const auto v = static_cast<std::uint32_t>(c.value);
    c.little ? store_le32(p, v) : store_be32(p, v);
  } else {
    c.little ? store_le64(p, c.value) : store_be64(p, c.value);
  }
}

// The index of the first case whose load gives another value or whose store writes other
// bytes (or any byte beyond its own); -1 when all agree.
template <class B>
constexpr int first_wrong_case() {
  B in[8] = {};
  for (int i = 0; i < 8; ++i) in[i] = static_cast<B>(kBytes[i]);
  for (int k = 0; k < static_cast<int>(std::size(kCases)); ++k) {
    const Case& c = kCases[k];
    if (load(in, c) != c.value) return k;
    B out[9] = {};
    for (B& b : out) b = static_cast<B>(0x5A);
    store(out, c);
    for (int i = 0; i < 9; ++i)
      if (static_cast<std::uint8_t>(out[i]) != (i < c.width ? kBytes[i] : 0x5A)) return k;
  }
  return -1;
}

static_assert(first_wrong_case<unsigned char>() == -1);
static_assert(first_wrong_case<char>() == -1);
static_assert(platform::load_be32("IHDR") == 0x49484452u);  // a chunk type as a constant

TEST(ByteOrder, LoadsAndStoresOnEveryByteType) {
  EXPECT_EQ(first_wrong_case<char>(), -1);
  EXPECT_EQ(first_wrong_case<signed char>(), -1);
  EXPECT_EQ(first_wrong_case<unsigned char>(), -1);
  EXPECT_EQ(first_wrong_case<std::byte>(), -1);
}

TEST(ByteOrder, AppendsToStringsAndVectors) {
  std::string s = "x";
  platform::append_le16(s, 0xF281u);
  platform::append_le32(s, 0xC403F281u);
  platform::append_be16(s, 0x81F2u);
  platform::append_be32(s, 0x81F203C4u);
  EXPECT_EQ(s, std::string("x\x81\xF2\x81\xF2\x03\xC4\x81\xF2\x81\xF2\x03\xC4", 13));

  std::vector<std::uint8_t> v;
  platform::append_be32(v, 0x81F203C4u);
  platform::append_le16(v, 0x0695u);
  EXPECT_EQ(v, (std::vector<std::uint8_t>{0x81, 0xF2, 0x03, 0xC4, 0x95, 0x06}));
}

}  // namespace
