// The naming rule of a picture's files: which names are refused, and which sets of files
// give the loader a picture at a scale.
#include "skinner/graphics/picture_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace picture_files_test {

using skinner::picture_files_problem;
using skinner::picture_name_problem;

// Each accepted name gives an empty problem string and each refused one a non-empty string, so
// only emptiness is checked here, not the wording; "%app_path%" and the accented name are
// accepted, so percent signs and non-ASCII letters are not grounds for refusal.
TEST(PictureFiles, NamesThatCouldLeaveTheFolderAreRefused) {
  for (std::u16string_view name : {u"main", u"btn_play", u"a.b", u"%app_path%", u"\u00E9t\u00E9"})
    EXPECT_EQ(picture_name_problem(name), u"") << std::string(name.begin(), name.end());
  // The refused set covers the empty name, parent steps with either separator, absolute paths, a
  // bare "..", a double dot inside a name ("a.b" passes but "a..b" does not), an embedded NUL and
  // a newline; the NUL case passes length 3 because the pointer constructor would stop at the NUL.
  const std::u16string refused[] = {u"", u"../x", u"..\\x", u"a/b", u"a\\b", u"/etc/x", u"..", u"a..b",
                                    std::u16string(u"a\0b", 3), u"a\nb"};
  // The trace narrows each char16_t to char, so it is readable only for ASCII names.
  for (const std::u16string& name : refused)
    EXPECT_NE(picture_name_problem(name), u"") << std::string(name.begin(), name.end());
}

// The listing is the set of bare file names the loader could find; the expected answer depends
// only on which of them matches the picture's base name or its "_x<scale>" name with .gif, .bmp,
// .png or .jpg.
TEST(PictureFiles, AColourImageForTheScaleOrForScaleOneMakesAPicture) {
  struct Case {
    const char* what;
    // Bare file names from one listing, in any order; "p_1" and "p_8" names are masks, "p_x<n>"
    // names are variants for scale n.
    std::vector<std::u16string> files;
    // The scale being loaded; 1 means no variant is wanted.
    int scale;
    // True when the problem string comes back empty.
    bool usable;
  } cases[] = {
      {"GIF", {u"p.gif"}, 1, true},
      {"BMP", {u"p.bmp"}, 1, true},
      {"PNG", {u"p.png"}, 1, true},
      {"JPEG", {u"p.jpg"}, 1, true},
      {"colour and masks", {u"p_1.bmp", u"p.bmp", u"p_8.bmp"}, 1, true},
      {"the base serves every scale", {u"p.png"}, 4, true},
      {"a variant serves its own scale", {u"p_x2.bmp"}, 2, true},
      {"but no other", {u"p_x2.bmp"}, 3, false},
      {"nor scale 1", {u"p_x2.bmp"}, 1, false},
      {"masks alone", {u"p_1.bmp", u"p_8.gif"}, 1, false},
      {"a variant's mask alone", {u"p.gif_1", u"p_x2_1.bmp"}, 2, false},
      {"another picture's files", {u"q.gif", u"pp.gif", u"p2.gif", u"p_x5.gif", u"p_2.gif"}, 1, false},
      {"an extension the loader does not try", {u"p.tiff", u"p.jpeg"}, 1, false},
      {"names are compared exactly", {u"P.gif", u"p.GIF"}, 1, false},
      {"nothing", {}, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // An empty problem string means the files are enough; any text is the reason they are not.
    EXPECT_EQ(picture_files_problem(u"p", c.files, c.scale).empty(), c.usable);
  }
  // "a_1.gif" is a mask of picture "a" and the colour image of picture "a_1".
  const std::vector<std::u16string> files{u"a_1.gif"};
  // The same one-file listing gives opposite answers depending on the picture asked for.
  EXPECT_FALSE(picture_files_problem(u"a", files, 1).empty());
  EXPECT_TRUE(picture_files_problem(u"a_1", files, 1).empty());
}

TEST(PictureFiles, TheReasonNamesWhatThePictureHasAndLacks) {
  const std::vector<std::u16string> mask{u"logo_1.bmp", u"other.gif"};
  // The found mask is named in parentheses, while other.gif, which belongs to no picture "logo",
  // is left out.
  EXPECT_EQ(picture_files_problem(u"logo", mask, 1), u"only a mask (logo_1.bmp), none of logo.gif, .bmp, .png or .jpg");
  const std::vector<std::u16string> variants{u"icon_x2.bmp", u"icon_x4.png"};
  // At scale 3 the reason lists both the base names and the icon_x3 names it looked for, and names
  // the scale-2 and scale-4 files it found instead.
  EXPECT_EQ(picture_files_problem(u"icon", variants, 3),
            u"only images drawn for other scales (icon_x2.bmp, icon_x4.png), none of icon.gif, .bmp, .png or .jpg "
            u"nor icon_x3.gif, .bmp, .png or .jpg");
  // With no files at scale 1 only the base names are listed and no "_x" name is added.
  EXPECT_EQ(picture_files_problem(u"p", {}, 1), u"no file: none of p.gif, .bmp, .png or .jpg");
}

}  // namespace
