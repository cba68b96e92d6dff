// A loaded picture drawn through the canvas, and where it is transparent.
#include <gtest/gtest.h>

#include "skinner/graphics/canvas_impl.h"
#include "skinner/graphics/picture.h"
#include "tests/skinner/graphics/picture_fixtures.h"
#include "tests/support/test_support.h"

namespace picture_draw_test {

using skinner::Bitmap;
using skinner::CanvasImpl;
using skinner::Picture;
using skinner::Point;

constexpr std::uint32_t white = 0xFFFFFFFF, black = 0xFF000000;

// A 10 x 1 picture (colour and hard mask) in an archive; the mask is black at x = 1, 3, 8.
class PictureMask : public ::testing::Test {
 protected:
  void SetUp() override {
    Bitmap colour(10, 1);
    Bitmap mask(10, 1, white);
    for (int x = 0; x < 10; ++x) colour.set_pixel(x, 0, 0xFF000000u | (x + 1) * 0x10);
    for (int x : {1, 3, 8}) {
      mask.set_pixel(x, 0, black);
      colour.set_pixel(x, 0, white);  // white where transparent, as the colour image holds it
    }
    test::write_file(dir_.file("s.skin"), test::pictures::make_zip({{"b.bmp", test::pictures::make_bmp24(colour)},
                                                                     {"b_1.bmp", test::pictures::make_bmp24(mask)},
                                                                     {"plain.bmp", test::pictures::make_bmp24(colour)}}));
    picture_ = Picture(dir_.wide("s.skin"), u"b", 0, 1);
    ASSERT_TRUE(picture_.has_bitmap());
    // Left corner 2, middle 5, right corner 3; one row.
    picture_.set_points({0, 0}, {2, 0}, {7, 1}, {10, 1});
  }
  test::TempDir dir_;
  Picture picture_;
};

TEST_F(PictureMask, IsTransparentAtMapsBackToTheSource) {
  struct Case {
    int x;
    bool tile, stretch;
  } cases[] = {
      {99, true, true},    {120, true, true},  // outside the rectangle
      {100, false, false}, {101, true, true},  {102, false, false},  // left corner, up to its width
      {103, true, false},  {105, false, true}, {107, false, true},  {108, true, false},  // middle
      {117, false, false}, {118, true, true},  {119, false, false},  // the last three: right corner
  };
  for (const Case& c : cases) {
    picture_.set_fill_mode(0);
    EXPECT_EQ(picture_.is_transparent_at({c.x, 50}, {100, 50}, {20, 1}), c.tile) << c.x;
    picture_.set_fill_mode(1);
    EXPECT_EQ(picture_.is_transparent_at({c.x, 50}, {100, 50}, {20, 1}), c.stretch) << c.x;
  }
  EXPECT_TRUE(picture_.is_transparent_at({105, 49}, {100, 50}, {20, 1}));
  EXPECT_TRUE(picture_.is_transparent_at({105, 51}, {100, 50}, {20, 1}));

  // Without a mask only the outside is transparent.
  Picture plain(dir_.wide("s.skin"), u"plain", 0, 1);
  EXPECT_FALSE(plain.is_transparent_at({101, 0}, {100, 0}, {20, 1}));
  EXPECT_TRUE(plain.is_transparent_at({99, 0}, {100, 0}, {20, 1}));
  // Points beyond the bitmap are not black.
  picture_.set_points({50, 50}, {50, 50}, {60, 60}, {60, 60});
  EXPECT_FALSE(picture_.is_transparent_at({101, 0}, {100, 0}, {20, 1}));
}

TEST_F(PictureMask, DrawsThroughTheCanvasKeepingTheTargetUnderBlackMask) {
  Bitmap screen(12, 3, 0xFF00FF00);
  CanvasImpl canvas(screen, {0, 0}, {12, 3});
  canvas.push_clip({0, 1}, {12, 1});
  canvas.draw_picture(picture_, {1, 0}, {10, 3});
  for (int x = 0; x < 12; ++x) {
    SCOPED_TRACE(x);
    EXPECT_EQ(screen.pixel(x, 0), 0xFF00FF00u);  // outside the clip
    EXPECT_EQ(screen.pixel(x, 2), 0xFF00FF00u);
    const int source = x - 1;
    const bool drawn = source >= 0 && source < 10 && source != 1 && source != 3 && source != 8;
    EXPECT_EQ(screen.pixel(x, 1), drawn ? 0xFF000000u | (source + 1) * 0x10 : 0xFF00FF00u);
  }
  // A picture without a bitmap, or a size that is not positive, draws nothing.
  Bitmap before = screen;
  canvas.draw_picture(Picture(), {0, 0}, {12, 3});
  canvas.draw_picture(picture_, {0, 0}, {-12, 3});
  EXPECT_EQ(screen.pixels(), before.pixels());
}

}  // namespace
