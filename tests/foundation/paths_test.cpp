/*
 * Checks the path helpers of os: macro expansion, the round trip between the program's UTF-16
 * paths and native bytes, path comparison, and splitting and joining paths. Program reads
 * /proc/self/exe once to get the expected values for the program's own folder and name. Each test
 * then runs a table of inputs and expected outputs, so one failing entry names its input in the
 * trace.
 */
#include "foundation/paths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "foundation/text.h"

using namespace os;

namespace {

// The test program itself, as the program names it.
struct Program {
  // The link gives the running binary's absolute path; full and dir go through from_native_path to
  // match the UTF-16 form the program uses, while native_dir keeps the raw bytes for native_path
  // checks.
  Program() {
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe");
    full = from_native_path(exe.string());
    dir = from_native_path(exe.parent_path().string());
    name = liba::utf8_to_utf16(exe.filename().string());
    native_dir = exe.parent_path().string();
  }
  std::u16string full, dir, name;
  std::string native_dir;
};

}  // namespace

TEST(Paths, ExpandMacros) {
  const Program p;
  struct Case {
    std::u16string path;
    std::u16string expanded;
  };
  // Only a macro at the start, in lower case and with its closing '%' is expanded, and only one;
  // the text after it, separators included, is kept as written.
  const Case cases[] = {
      {u"%app_path%/skins/default/default.skin", p.dir + u"/skins/default/default.skin"},
      {u"%app_path%", p.dir},
      {u"%app_full_name%.txt", p.full + u".txt"},
      {u"%app_name%", p.name},
      {u"%APP_PATH%/a", u"%APP_PATH%/a"},                // case-sensitive
      {u"x/%app_path%", u"x/%app_path%"},                // only at the start
      {u"%app_path%%app_name%", p.dir + u"%app_name%"},  // only one macro
      {u"%app_path", u"%app_path"},
      {u"a/b\\c/", u"a/b\\c/"},                          // separators stay as they are
      {u"%app_path%\\x", p.dir + u"\\x"},
      {u"", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(expand_macros(c.path), c.expanded) << liba::utf16_to_utf8(c.path);

  // Every macro but the program's file name stands for an absolute path of this system,
  // in the form its user knows.
  std::size_t count = 0;
  // The table comes back as a pointer with its length in count; 9 entries with %app_full_name%
  // first and %program_files% last.
  const PathMacro* macros = path_macros(count);
  ASSERT_EQ(count, 9u);
  EXPECT_EQ(macros[0].name, u"%app_full_name%");
  EXPECT_EQ(macros[8].name, u"%program_files%");
  for (std::size_t i = 0; i < count; ++i) {
    // Index 2 is the one exception named in the comment above, so it alone is not required to
    // start with '/'.
    if (i != 2) {
      EXPECT_EQ(macros[i].value.substr(0, 1), u"/") << liba::utf16_to_utf8(macros[i].name);
    }
  }
  EXPECT_EQ(expand_macros(u"%app_full_name%"), p.full);
}

// At the system's boundary a path changes only its encoding: '\' is a character of a
// Linux name, and bytes that are not UTF-8 come back as they were.
TEST(Paths, NativePathsComeBackByteForByte) {
  const Program p;
  // The macro is expanded and "a\\b" stays one name, with its backslash kept as a byte.
  EXPECT_EQ(native_path(u"%app_path%/a\\b"), p.native_dir + "/a\\b");
  EXPECT_EQ(from_native_path(p.native_dir + "/a\\b"), p.dir + u"/a\\b");
  // Latin-1 bytes, a trailing backslash, and valid UTF-8 ending in a lone continuation byte 0x80
  // must all survive the trip to UTF-16 and back unchanged.
  for (const std::string native : {"/media/card/caf\xE9.mp3", "/media/card/caf\xFF.mp3", "a\\b/c\\",
                                   "/\xC3\xA9t\xC3\xA9/\xF0\x9F\x8E\xB5\x80"})
    EXPECT_EQ(native_path(from_native_path(native)), native) << native;
  // Two different invalid bytes must give different text, or the round trip above could not hold.
  EXPECT_NE(from_native_path("caf\xE9"), from_native_path("caf\xFF"));
}

// Case is ignored beyond ASCII, '/' and '\\' are equal, and one trailing separator is dropped;
// "a\\\\" still ends in a separator after that one drop, so it differs from "a".
TEST(Paths, ComparisonsFollowOneRule) {
  struct Case {
    std::u16string a, b;
    bool same;
  };
  const Case cases[] = {
      {u"/media/Card/Music/", u"/media/card/music", true},
      {u"\\Storage Card\\Music\\", u"\\storage card\\music", true},
      {u"a/b", u"a\\b", true},  // either separator compares alike
      {u"a\\", u"a", true},
      {u"a\\\\", u"a", false},  // one trailing separator only
      {u"\u00c9t\u00e9", u"\u00e9T\u00c9", true},
      {u"a", u"b", false},
      {u"%app_path%\\x", u"%app_path%/X", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(same_path(c.a, c.b), c.same) << liba::utf16_to_utf8(c.a) << " vs " << liba::utf16_to_utf8(c.b);

  // The first argument is the prefix; it may differ in case and carry a trailing separator, but a
  // prefix longer than the path or a different component fails.
  EXPECT_TRUE(path_starts_with(u"/media/Card", u"/media/card/music"));
  EXPECT_TRUE(path_starts_with(u"\\Storage Card\\", u"\\storage card\\music"));
  EXPECT_FALSE(path_starts_with(u"/a/b", u"/a"));  // the path is shorter
  EXPECT_FALSE(path_starts_with(u"/a/c", u"/a/b/c"));
}

// The directory keeps its trailing separator, the extension is taken after the last dot of the
// file name only, so "dir.d" gives none, and "/a/.lng" has extension "lng" with an empty name.
TEST(Paths, PiecesOfAPath) {
  struct Case {
    std::u16string path, directory, file_name, extension, without_extension, parent, name_without_extension;
  };
  const Case cases[] = {
      {u"\\dir.d\\file", u"\\dir.d\\", u"file", u"", u"\\dir.d\\file", u"\\dir.d\\", u"file"},
      {u"/dir.d/file", u"/dir.d/", u"file", u"", u"/dir.d/file", u"/dir.d/", u"file"},
      {u"song.MP3", u"", u"song.MP3", u"MP3", u"song", u"", u"song"},
      {u"a/b\\c", u"a/b\\", u"c", u"", u"a/b\\c", u"a/b\\", u"c"},
      {u"c", u"", u"c", u"", u"c", u"", u"c"},
      {u"/a/b.c.d", u"/a/", u"b.c.d", u"d", u"/a/b.c", u"/a/", u"b.c"},
      {u"\\a\\b\\", u"\\a\\b\\", u"", u"", u"\\a\\b\\", u"\\a\\", u""},
      {u"/a/.lng", u"/a/", u".lng", u"lng", u"/a/", u"/a/", u""},
      {u"", u"", u"", u"", u"", u"", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(liba::utf16_to_utf8(c.path));
    EXPECT_EQ(path_directory(c.path), c.directory);
    EXPECT_EQ(path_file_name(c.path), c.file_name);
    EXPECT_EQ(path_extension(c.path), c.extension);
    EXPECT_EQ(path_without_extension(c.path), c.without_extension);
    EXPECT_EQ(path_parent(c.path), c.parent);
    EXPECT_EQ(path_name_without_extension(c.path), c.name_without_extension);
  }
  // One trailing separator of the folder is dropped and '/' is added, so "\\My Documents\\" loses
  // its backslash; an empty folder gets no separator.
  EXPECT_EQ(path_join(u"/home/me/Documents/", u"x.lng"), u"/home/me/Documents/x.lng");
  EXPECT_EQ(path_join(u"/home/me/Documents", u"x.lng"), u"/home/me/Documents/x.lng");
  EXPECT_EQ(path_join(u"\\My Documents\\", u"x.lng"), u"\\My Documents/x.lng");
  EXPECT_EQ(path_join(u"/", u"x.lng"), u"/x.lng");
  EXPECT_EQ(path_join(u"", u"x"), u"x");
  // Only one trailing separator is removed: "a//" becomes "a/".
  EXPECT_EQ(strip_trailing_separator(u"a//"), u"a/");
  // Normalising lowers the case, turns '\\' into '/' and drops the trailing separator, so both
  // spellings give "a/b".
  EXPECT_EQ(normalise_path(u"A/B/"), u"a/b");
  EXPECT_EQ(normalise_path(u"A\\B\\"), u"a/b");
}
