#include "skinner/graphics/png_unfilter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

namespace skinner {
namespace png_unfilter_test {

using Bytes = std::vector<std::uint8_t>;

// The filters as the PNG format defines them, a byte at a time.
void reference_unfilter(int filter, Bytes& row, const Bytes& above, unsigned stride) {
  for (std::size_t i = 0; i < row.size(); ++i) {
    const int a = i >= stride ? row[i - stride] : 0;
    const int b = above[i];
    const int c = i >= stride ? above[i - stride] : 0;
    int predictor = 0;
    switch (filter) {
      case 1: predictor = a; break;
      case 2: predictor = b; break;
      case 3: predictor = (a + b) / 2; break;
      case 4: {
        const int p = a + b - c;
        const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
        predictor = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
        break;
      }
    }
    row[i] = static_cast<std::uint8_t>(row[i] + predictor);
  }
}

TEST(PngUnfilter, MatchesTheDefinitionForEveryStride) {
  // Samples from the full range and from tiny ranges (where Paeth's ties are common),
  // rows of lengths around the 16-byte steps of the vector code.
  std::mt19937 rng(17);
  for (unsigned stride : {1u, 2u, 3u, 4u, 6u, 8u}) {
    for (int filter = 0; filter <= 4; ++filter) {
      for (unsigned range : {256u, 3u, 2u}) {
        for (std::size_t pixels : {1u, 2u, 5u, 16u, 33u}) {
          const std::size_t length = pixels * stride;
          Bytes row(length), above(length);
          for (auto& v : row) v = static_cast<std::uint8_t>(range == 256 ? rng() : 255 - rng() % range);
          for (auto& v : above) v = static_cast<std::uint8_t>(range == 256 ? rng() : rng() % range);
          Bytes expected = row;
          reference_unfilter(filter, expected, above, stride);
          ASSERT_TRUE(unfilter_row(static_cast<std::uint8_t>(filter), row.data(), above.data(), length, stride));
          ASSERT_EQ(row, expected) << "stride " << stride << ", filter " << filter << ", range " << range
                                   << ", " << pixels << " pixels";
        }
      }
    }
  }
  Bytes row(4), above(4);
  EXPECT_FALSE(unfilter_row(5, row.data(), above.data(), 4, 4));
}

}  // namespace
}  // namespace skinner
