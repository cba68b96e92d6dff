// Loading pictures: the order of the sources in the archive and beside it, the "_x<scale>"
// variants, the masks and the magnification, and the cache that shares bitmaps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "skinner/graphics/bitmap_rep.h"
#include "skinner/graphics/picture.h"
#include "tests/skinner/graphics/picture_fixtures.h"
#include "tests/skinner/graphics/png_reference.h"
#include "tests/support/test_support.h"

namespace picture_load_test {

using skinner::Bitmap;
using skinner::Picture;
using skinner::Point;
using test::pictures::make_bmp24;
using test::pictures::make_gif;
using test::pictures::make_zip;
using test::pictures::ZipEntry;

Bitmap solid(int w, int h, std::uint32_t argb) { return Bitmap(w, h, argb); }

// An RGBA PNG of one colour with a half-transparent alpha (which a picture ignores).
std::string make_png(int w, int h, std::uint32_t argb) {
  test::png::Image image;
  image.width = w;
  image.height = h;
  image.color_type = PNG_COLOR_TYPE_RGB_ALPHA;
  for (int y = 0; y < h; ++y) {
    std::vector<std::uint8_t> row;
    // Each pixel is four bytes R, G, B, A: shifts 16, 8 and 0 take red, green and blue from the
    // ARGB word, and -1 marks the alpha byte, always 0x80; red 0xFFFF0000 becomes FF 00 00 80.
    for (int x = 0; x < w; ++x)
      for (int shift : {16, 8, 0, -1}) row.push_back(shift < 0 ? 0x80 : static_cast<std::uint8_t>(argb >> shift));
    image.rows.push_back(row);
  }
  // Copied into a std::string because the archive and file writers take strings.
  const std::vector<std::uint8_t> bytes = test::png::encode(image);
  return std::string(bytes.begin(), bytes.end());
}

// A folder holding "skin.skin" (an archive of the given entries) and loose files.
struct SkinFolder {
  test::TempDir dir;
  // Wide path to skin.skin, the form Picture's constructor takes.
  std::u16string archive;

  explicit SkinFolder(const std::vector<ZipEntry>& entries,
                      const std::vector<std::pair<std::string, std::string>>& loose = {}) {
    test::write_file(dir.file("skin.skin"), make_zip(entries));
    // Loose files go in the same folder as the archive, which is where the loader looks once the
    // archive has no match.
    for (const auto& [name, bytes] : loose) test::write_file(dir.file(name), bytes);
    archive = dir.wide("skin.skin");
  }
};

// Reads the colour bitmap through the shared rep, so it is only meaningful after has_bitmap() is
// true.
std::uint32_t colour_at(const Picture& p, int x, int y) { return p.rep()->colour().pixel(x, y); }

// All are opaque (alpha FF); grey is the nominal colour of the JPEG fixture and is also used as
// the alpha-mask image.
constexpr std::uint32_t red = 0xFFFF0000, green = 0xFF00FF00, blue = 0xFF0000FF, white = 0xFFFFFFFF,
                        grey = 0xFF808080, yellow = 0xFFFFFF00;

// Each case builds a fresh folder and loads "p" at scale 1, and the colour of pixel (0,0) shows
// which source won: archive GIF, then archive BMP, then loose PNG, BMP, GIF and JPEG; a PNG or
// JPEG inside the archive is never used.
TEST(PictureLoad, SourcesAreTriedInOrder) {
  const std::string gif_red = make_gif(solid(2, 1, red));
  const std::string bmp_green = make_bmp24(solid(2, 1, green));
  const std::string bmp_blue = make_bmp24(solid(2, 1, blue));
  const std::string gif_yellow = make_gif(solid(2, 1, yellow));
  const std::string jpeg = test::read_file(test::fixture("skinner/grey_8x8.jpg"));
  const std::string png_red = make_png(2, 1, red);
  const std::string png_green = make_png(2, 1, green);
  struct Case {
    const char* what;
    std::vector<ZipEntry> entries;
    std::vector<std::pair<std::string, std::string>> loose;
    // 0 is a usable sentinel because every expected colour has alpha FF.
    std::uint32_t expected;  // 0: no bitmap
  } cases[] = {
      {"archive GIF before archive BMP", {{"p.bmp", bmp_green}, {"p.gif", gif_red}}, {{"p.bmp", bmp_blue}}, red},
      {"archive BMP before loose files", {{"p.bmp", bmp_green}}, {{"p.bmp", bmp_blue}, {"p.gif", gif_yellow}}, green},
      {"archive BMP before loose PNG", {{"p.bmp", bmp_green}}, {{"p.png", png_red}}, green},
      {"a PNG in the archive is not used, the one beside it is", {{"p.png", png_red}}, {{"p.png", png_green}}, green},
      {"loose PNG before loose BMP", {}, {{"p.bmp", bmp_blue}, {"p.png", png_red}}, red},
      {"a loose .png that is no PNG falls through", {}, {{"p.png", "not a png"}, {"p.bmp", bmp_blue}}, blue},
      {"loose BMP before loose GIF", {{"other.gif", gif_red}}, {{"p.gif", gif_yellow}, {"p.bmp", bmp_blue}}, blue},
      {"loose GIF before loose JPEG", {}, {{"p.jpg", jpeg}, {"p.gif", gif_yellow}}, yellow},
      {"loose JPEG last", {}, {{"p.jpg", jpeg}}, grey},
      {"entry names compare as paths", {{"P.GIF", gif_red}}, {}, red},
      {"the first entry of a name counts", {{"p.gif", gif_red}, {"P.gif", gif_yellow}}, {}, red},
      {"JPEG inside the archive is not a source", {{"p.jpg", jpeg}}, {}, 0},
      {"nothing anywhere", {{"q.gif", gif_red}}, {{"q.bmp", bmp_blue}}, 0},
      {"a broken archive GIF ends the search", {{"p.gif", "GIF89a\x02\0\x01\0\0\0\0,\0\0"}}, {{"p.bmp", bmp_blue}}, 0},
      {"a broken loose BMP ends the search", {}, {{"p.bmp", "BM\x10"}, {"p.gif", gif_yellow}}, 0},
      {"an entry that is no image falls through", {{"p.gif", "plain text"}}, {{"p.gif", gif_yellow}}, yellow},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SkinFolder folder(c.entries, c.loose);
    Picture p(folder.archive, u"p", 0, 1);
    // Stops the case before pixels are read from a picture that has none.
    ASSERT_EQ(p.has_bitmap(), c.expected != 0);
    if (!c.expected) continue;
    // Every made image is 2 x 1; only the JPEG fixture is 8 x 8.
    EXPECT_EQ(p.bitmap_size(), c.expected == grey ? Point(8, 8) : Point(2, 1));
    const std::uint32_t got = colour_at(p, 0, 0);
    // Only the blue channel is compared, within 6 of 0x80, because JPEG decoding is lossy.
    if (c.expected == grey)  // JPEG is lossy: near the grey it was made of
      EXPECT_NEAR(static_cast<int>(got & 0xFF), 0x80, 6);
    else
      EXPECT_EQ(got, c.expected);
  }
}

// A skin path that is not a ZIP, or does not exist, still lets loose files beside it be found.
TEST(PictureLoad, BareFileAndMissingArchiveStillFindLooseFiles) {
  test::TempDir dir;
  test::write_file(dir.file("bare.skin"), "not a zip at all");
  test::write_file(dir.file("p.bmp"), make_bmp24(solid(3, 2, blue)));
  EXPECT_TRUE(Picture(dir.wide("bare.skin"), u"p", 0, 1).has_bitmap());
  EXPECT_TRUE(Picture(dir.wide("missing.skin"), u"p", 0, 1).has_bitmap());
}

TEST(PictureLoad, ScaleVariantIsUsedUnmagnifiedAndBaseIsMagnified) {
  // play.gif is 2x1 red|green; play_x2.gif a 3x3 blue picture drawn for scale 2.
  Bitmap two(2, 1, red);
  two.set_pixel(1, 0, green);
  SkinFolder folder({{"play.gif", make_gif(two)}, {"play_x2.gif", make_gif(solid(3, 3, blue))}});

  Picture at1(folder.archive, u"play", 0, 1);
  EXPECT_EQ(at1.bitmap_size(), Point(2, 1));

  Picture at2(folder.archive, u"play", 0, 2);
  EXPECT_EQ(at2.bitmap_size(), Point(3, 3));
  EXPECT_EQ(colour_at(at2, 0, 0), blue);

  // No _x3: the base picture magnified three times, nearest neighbour.
  Picture at3(folder.archive, u"play", 0, 3);
  // 2 x 1 magnified three times is 6 x 3; columns 0 to 2 copy source pixel 0 (red) and columns 3
  // to 5 copy pixel 1 (green).
  ASSERT_EQ(at3.bitmap_size(), Point(6, 3));
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(colour_at(at3, x, y), x < 3 ? red : green) << x << "," << y;
  // The default points span the whole magnified bitmap: p1 and p2 at the origin, p3 and p4 at its
  // far corner.
  EXPECT_EQ(at3.p1(), Point(0, 0));
  EXPECT_EQ(at3.p2(), Point(0, 0));
  EXPECT_EQ(at3.p3(), Point(6, 3));
  EXPECT_EQ(at3.p4(), Point(6, 3));
  EXPECT_EQ(at3.size(), Point(6, 3));
}

// Loaded at scale 2 so the mask's magnification can be seen (width 2 becomes 4); a _8 alpha mask
// is used only when no usable _1 mask exists, and a broken _1 gives way to _8.
TEST(PictureLoad, HardMaskIsSearchedBeforeAlphaMask) {
  const std::string colour = make_bmp24(solid(2, 2, red));
  const std::string hard = make_bmp24(solid(2, 2, white));
  const std::string alpha = make_bmp24(solid(2, 2, grey));
  struct Case {
    const char* what;
    std::vector<ZipEntry> entries;
    bool mask;
    bool alpha;
  } cases[] = {
      {"both: the hard one", {{"b.bmp", colour}, {"b_8.bmp", alpha}, {"b_1.bmp", hard}}, true, false},
      {"alpha only", {{"b.bmp", colour}, {"b_8.bmp", alpha}}, true, true},
      {"hard only", {{"b.bmp", colour}, {"b_1.bmp", hard}}, true, false},
      {"none", {{"b.bmp", colour}}, false, false},
      {"mask of another size is dropped", {{"b.bmp", colour}, {"b_1.bmp", make_bmp24(solid(3, 2, white))}}, false,
       false},
      {"broken hard mask: the alpha one", {{"b.bmp", colour}, {"b_1.bmp", "BM\x01"}, {"b_8.bmp", alpha}}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SkinFolder folder(c.entries);
    Picture p(folder.archive, u"b", 0, 2);
    ASSERT_TRUE(p.has_bitmap());
    ASSERT_EQ(p.rep()->mask() != nullptr, c.mask);
    // alpha() is true only when the mask came from the _8 file.
    EXPECT_EQ(p.rep()->alpha(), c.alpha);
    if (c.mask) {
      EXPECT_EQ(p.rep()->mask()->width(), 4);  // magnified with the colour
    }
  }
  // A mask without its colour picture makes no picture.
  SkinFolder only_mask({{"b_1.bmp", hard}});
  EXPECT_FALSE(Picture(only_mask.archive, u"b", 0, 1).has_bitmap());
}

// The cache key is archive, name and scale; the fill-mode argument (0 or 1) is not part of it, yet
// a1_again still reports its own fill mode.
TEST(PictureLoad, CacheSharesOneBitmapPerScaleArchiveAndName) {
  SkinFolder folder({{"a.gif", make_gif(solid(2, 2, red))}, {"b.gif", make_gif(solid(2, 2, blue))}});
  Picture a1(folder.archive, u"a", 0, 1);
  Picture a1_again(folder.archive, u"a", 1, 1);
  Picture a1_copy = a1;
  Picture a2(folder.archive, u"a", 0, 2);
  Picture b1(folder.archive, u"b", 0, 1);
  EXPECT_EQ(a1.rep(), a1_again.rep());
  EXPECT_EQ(a1.rep(), a1_copy.rep());
  EXPECT_NE(a1.rep(), a2.rep());
  EXPECT_NE(a1.rep(), b1.rep());
  EXPECT_EQ(a1_again.fill_mode(), 1);

  // Once every Picture of a key is gone, the next one loads afresh from the files.
  b1 = Picture();
  // The archive is rewritten only after the last b picture is released.
  test::write_file(folder.dir.file("skin.skin"), make_zip({{"b.gif", make_gif(solid(5, 1, green))}}));
  Picture b_new(folder.archive, u"b", 0, 1);
  // 5 x 1 rather than the old 2 x 2 shows the file was read again rather than taken from the
  // cache.
  EXPECT_EQ(b_new.bitmap_size(), Point(5, 1));
}

TEST(PictureLoad, PictureWithoutBitmapIsInert) {
  Picture none;
  EXPECT_FALSE(none.has_bitmap());
  EXPECT_EQ(none.bitmap_size(), Point(0, 0));
  // A picture without a bitmap is transparent everywhere, even inside the given rectangle.
  EXPECT_TRUE(none.is_transparent_at({0, 0}, {0, 0}, {10, 10}));
}

}  // namespace
