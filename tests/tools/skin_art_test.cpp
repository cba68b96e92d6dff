// The rendered art of the built skins: the loader takes a picture's transparency only from
// its "_8" mask, so each mask must cover exactly what its colour image paints. A mask
// larger than the art shows the colour image's black page as a rim around every shape; a
// smaller one cuts the art.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "skinner/graphics/png_decoder.h"
#include "tests/support/test_support.h"

namespace skin_art_test {

namespace fs = std::filesystem;

skinner::Bitmap decode(const fs::path& path) {
  const std::string bytes = test::read_file(path.string());
  std::string error;
  skinner::Bitmap bitmap = skinner::PngDecoder::decode(
      {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, &error);
  EXPECT_FALSE(bitmap.empty()) << path << ": " << error;
  return bitmap;
}

TEST(SkinArt, EveryMaskCoversExactlyWhatItsPictureDraws) {
  // Anti-aliased edges may differ a little between the two renderings, not more.
  constexpr int tolerance = 48;
  int masks = 0;
  for (const char* folder : {"/app/skins/default", "/app/skins/settings", "/skins/examples/light"}) {
    const fs::path dir = fs::path(TUNEWELL_BINARY_DIR) / (std::string(folder).substr(1));
    ASSERT_TRUE(fs::is_directory(dir)) << dir << " (built? cmake --build . --target tunewell_app_data)";
    for (const auto& entry : fs::directory_iterator(dir)) {
      const std::string name = entry.path().filename().string();
      if (name.size() < 6 || name.compare(name.size() - 6, 6, "_8.png") != 0) continue;
      SCOPED_TRACE(entry.path().string());
      ++masks;
      const skinner::Bitmap mask = decode(entry.path());
      const skinner::Bitmap colour = decode(dir / (name.substr(0, name.size() - 6) + ".png"));
      ASSERT_EQ(mask.width(), colour.width());
      ASSERT_EQ(mask.height(), colour.height());
      int rim = 0, cut = 0;
      std::string first;
      for (int y = 0; y < mask.height(); ++y) {
        for (int x = 0; x < mask.width(); ++x) {
          const int cover = static_cast<int>(mask.pixel(x, y) & 0xFF);
          const int alpha = static_cast<int>(colour.pixel(x, y) >> 24);
          if (cover > alpha + tolerance || alpha > cover + tolerance) {
            (cover > alpha ? rim : cut) += 1;
            if (first.empty())
              first = "at " + std::to_string(x) + "," + std::to_string(y) + " mask " + std::to_string(cover) +
                      " alpha " + std::to_string(alpha);
          }
        }
      }
      EXPECT_EQ(rim, 0) << "pixels the mask shows but the picture does not paint; first " << first;
      EXPECT_EQ(cut, 0) << "pixels the picture paints but the mask hides; first " << first;
    }
  }
  EXPECT_GE(masks, 3 * 4 * 2) << "the masked sheets at scales 1 to 4";
}

}  // namespace
