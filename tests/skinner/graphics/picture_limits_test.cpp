// What a hostile skin cannot make the picture loader do: reach files outside the skin's
// folder, decode images beyond the skin's pixel budget, or read files beyond their cap.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "skinner/graphics/bitmap_rep.h"
#include "skinner/graphics/picture.h"
#include "tests/skinner/graphics/picture_fixtures.h"
#include "tests/support/test_support.h"

namespace picture_limits_test {

using skinner::Bitmap;
using skinner::Picture;
using skinner::Point;
using test::pictures::make_bmp1;
using test::pictures::make_bmp24;
using test::pictures::make_gif_beyond_screen;
using test::pictures::make_zip;

// Large files for the caps cost nothing to make: their bytes are a hole in a sparse file.
void write_sparse(const std::string& path, const std::string& head, std::uintmax_t size) {
  test::write_file(path, head);
  std::filesystem::resize_file(path, size);
}

// An archive whose one stored entry claims `size` bytes, held as a hole.
void write_sparse_archive(const std::string& path, const std::string& name, std::uint32_t size) {
  std::string header;
  platform::append_le32(header, 0x04034B50);
  platform::append_le16(header, 10);
  for (int i = 0; i < 5; ++i) platform::append_le16(header, 0);  // flags, method, time, date, CRC
  platform::append_le16(header, 0);
  platform::append_le32(header, size);
  platform::append_le32(header, size);
  platform::append_le16(header, static_cast<std::uint32_t>(name.size()));
  platform::append_le16(header, 0);
  write_sparse(path, header + name, header.size() + name.size() + size);
}

const std::string blue_bmp = make_bmp24(Bitmap(2, 2, 0xFF0000FF));

TEST(PictureLimits, NamesCannotReachOutsideTheSkinFolder) {
  // dir/outside.bmp and dir/skin/sub/p.bmp exist; the skin is dir/skin/skin.skin.
  test::TempDir dir;
  std::filesystem::create_directories(dir.file("skin/sub"));
  test::write_file(dir.file("outside.bmp"), blue_bmp);
  test::write_file(dir.file("skin/sub/p.bmp"), blue_bmp);
  test::write_file(dir.file("skin/skin.skin"), make_zip({{"sub/q.gif", blue_bmp}}));
  const std::u16string archive = dir.wide("skin/skin.skin");
  for (const char16_t* name : {u"../outside", u"..\\outside", u"sub/p", u"sub\\p", u"sub/q", u".."}) {
    SCOPED_TRACE(std::string(name, name + std::char_traits<char16_t>::length(name)));
    EXPECT_FALSE(Picture(archive, name, 0, 1).has_bitmap());
  }
}

TEST(PictureLimits, AGifImageBeyondItsScreenCountsAtItsOwnSize) {
  // The decoder makes the image at the size of its descriptor, not of the 1 x 1 screen.
  test::TempDir dir;
  test::write_file(dir.file("skin.skin"),
                   make_zip({{"small.gif", make_gif_beyond_screen(300, 200)}, {"huge.gif", make_gif_beyond_screen(6000, 3000)}}));
  const Picture small(dir.wide("skin.skin"), u"small", 0, 1);
  EXPECT_EQ(small.bitmap_size(), Point(300, 200));
  // 18 million pixels: beyond the budget, refused before it is decoded.
  EXPECT_FALSE(Picture(dir.wide("skin.skin"), u"huge", 0, 1).has_bitmap());
}

TEST(PictureLimits, OneArchivesPicturesShareAPixelBudget) {
  // 9 million pixels each: one fits the budget, two do not.
  test::TempDir dir;
  const std::string entries = make_zip({{"a.bmp", make_bmp1(3000, 3000)}, {"b.bmp", make_bmp1(3000, 3000)},
                                        {"c.bmp", make_bmp1(2100, 2100)}});
  test::write_file(dir.file("skin.skin"), entries);
  test::write_file(dir.file("other.skin"), entries);
  const std::u16string skin = dir.wide("skin.skin");
  {
    const Picture a(skin, u"a", 0, 1);
    ASSERT_TRUE(a.has_bitmap());
    EXPECT_FALSE(Picture(skin, u"b", 0, 1).has_bitmap());
    EXPECT_TRUE(Picture(dir.wide("other.skin"), u"b", 0, 1).has_bitmap()) << "another archive has its own budget";
  }
  EXPECT_TRUE(Picture(skin, u"b", 0, 1).has_bitmap()) << "a gave its pixels back";
  // 4.4 million pixels, 17.6 million once magnified for scale 2.
  EXPECT_TRUE(Picture(skin, u"c", 0, 1).has_bitmap());
  EXPECT_FALSE(Picture(skin, u"c", 0, 2).has_bitmap());
}

TEST(PictureLimits, FilesBeyondThePictureCapAreNotRead) {
  constexpr std::uint32_t over_cap = (68u << 20) + 1;
  struct Case {
    const char* what;
    bool sparse_entry;         // p.gif in the archive is over the cap
    std::string sparse_loose;  // this loose file is over the cap
  } cases[] = {
      {"archive entry", true, ""},
      {"loose PNG", false, "p.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    if (c.sparse_entry)
      write_sparse_archive(dir.file("skin.skin"), "p.gif", over_cap);
    else
      test::write_file(dir.file("skin.skin"), make_zip({{"other.gif", blue_bmp}}));
    if (!c.sparse_loose.empty()) write_sparse(dir.file(c.sparse_loose), "", over_cap);
    // A usable picture further down the order, which a refused file must not give way to.
    test::write_file(dir.file("p.jpg"), test::read_file(test::fixture("skinner/grey_8x8.jpg")));
    EXPECT_FALSE(Picture(dir.wide("skin.skin"), u"p", 0, 1).has_bitmap());
  }
}

// Every picture that does not load says which picture, at which scale, and why; the same
// text goes to the log.
TEST(PictureLimits, AFailedPictureNamesItselfAndTheReason) {
  const std::string broken_gif = "GIF89a\x02\0\x01\0\0\0\0,\0\0";
  struct Case {
    const char* what;
    std::vector<test::pictures::ZipEntry> entries;
    std::vector<std::pair<std::string, std::string>> loose;
    const char16_t* name;
    int scale;
    std::u16string expected;
  } cases[] = {
      {"only a mask", {{"logo_1.bmp", blue_bmp}}, {}, u"logo", 1,
       u"picture {logo} not loaded at scale 1: only a mask (logo_1.bmp), none of logo.gif, .bmp, .png or .jpg"},
      {"only an image for another scale", {{"icon_x2.bmp", blue_bmp}}, {}, u"icon", 1,
       u"picture {icon} not loaded at scale 1: only an image drawn for another scale (icon_x2.bmp), none of "
       u"icon.gif, .bmp, .png or .jpg"},
      {"masks and other scales, loose and in the archive", {{"p_x3.gif", blue_bmp}}, {{"p_8.png", "x"}}, u"p", 2,
       u"picture {p} not loaded at scale 2: only masks and images drawn for other scales (p_x3.gif, p_8.png), "
       u"none of p.gif, .bmp, .png or .jpg nor p_x2.gif, .bmp, .png or .jpg"},
      {"no file at all", {{"other.gif", blue_bmp}}, {}, u"p", 1,
       u"picture {p} not loaded at scale 1: no file: none of p.gif, .bmp, .png or .jpg"},
      {"a name that leaves the folder", {}, {}, u"../p", 1,
       u"picture {../p} not loaded at scale 1: refused: the name holds a separator"},
      {"a broken image", {{"p.gif", broken_gif}}, {}, u"p", 1, u"picture {p} not loaded at scale 1: p.gif: GIF"},
      {"an image beyond the budget", {{"p.gif", make_gif_beyond_screen(6000, 3000)}}, {}, u"p", 1,
       u"picture {p} not loaded at scale 1: p.gif: GIF image of 6000 x 3000 pixels, more than the 16777216 allowed"},
      {"a file that is no image", {}, {{"p.png", "not a PNG"}}, u"p", 1,
       u"picture {p} not loaded at scale 1: p.png: not a PNG file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    test::write_file(dir.file("skin.skin"), make_zip(c.entries));
    for (const auto& [name, bytes] : c.loose) test::write_file(dir.file(name), bytes);
    const Picture p(dir.wide("skin.skin"), c.name, 0, c.scale);
    ASSERT_FALSE(p.has_bitmap());
    EXPECT_EQ(p.rep()->problem().substr(0, c.expected.size()), c.expected);
  }
  test::TempDir dir;
  test::write_file(dir.file("skin.skin"), make_zip({{"p.gif", blue_bmp}}));
  EXPECT_EQ(Picture(dir.wide("skin.skin"), u"p", 0, 1).rep()->problem(), u"");
}

}  // namespace
