/*
 * Tests a translation table loaded from files of "key value" lines, in UTF-16 with a byte-order
 * mark or in narrow text. Later loads add keys and replace old values, while a failed load leaves
 * both the table and path() as they were. translate returns the fallback only when the key is
 * absent, so an empty value still wins over the fallback.
 */
#include "skinner/skin/string_translator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>

#include "tests/support/test_support.h"

namespace string_translator_test {

// Prepends the bytes FF FE and writes two bytes per code unit, so u"A 1" becomes 8 bytes.
std::string utf16le_with_bom(std::u16string_view text) {
  std::string bytes = "\xFF\xFE";
  for (char16_t c : text) test::put_u16(bytes, c);
  return bytes;
}

TEST(StringTranslator, LoadsUtf16AndNarrowFilesAlike) {
  test::TempDir dir;
  test::write_file(dir.file("wide.lng"), utf16le_with_bom(u"Menu_Exit Quit\r\n"));
  test::write_file(dir.file("narrow.lng"), "Menu_Exit Quit\r\n");
  for (const char* name : {"wide.lng", "narrow.lng"}) {
    liba::StringTranslator t(dir.wide(name));
    EXPECT_EQ(t.translate(u"Menu_Exit", u"Exit"), u"Quit") << name;
    EXPECT_EQ(t.translate(u"menu_exit", u"Exit"), u"Exit") << name;  // keys are case-sensitive
    EXPECT_EQ(t.path(), dir.wide(name));
  }
}

TEST(StringTranslator, LoadingAddsAndReplacesAndAMissingFileChangesNothing) {
  test::TempDir dir;
  test::write_file(dir.file("a.lng"), "A 1\nB 2\n");
  // The line "Menu_Exit=" gives its key an empty value, as the last check below shows.
  test::write_file(dir.file("b.lng"), "B two\nC 3\nMenu_Exit=\n");
  liba::StringTranslator t;
  EXPECT_EQ(t.path(), u"");
  EXPECT_EQ(t.translate(u"A", u"default"), u"default");
  ASSERT_TRUE(t.load(dir.wide("a.lng")));
  ASSERT_TRUE(t.load(dir.wide("b.lng")));
  EXPECT_EQ(t.translate(u"A", u""), u"1");
  EXPECT_EQ(t.translate(u"B", u""), u"two");
  EXPECT_EQ(t.translate(u"C", u""), u"3");
  EXPECT_EQ(t.translate(u"Menu_Exit", u"Exit"), u"");  // an empty translation, not the default

  // Both failed loads keep B from b.lng and keep path() on b.lng.
  EXPECT_FALSE(t.load(dir.wide("missing.lng")));
  // wide() with no name gives the folder itself.
  EXPECT_FALSE(t.load(dir.wide()));  // a folder cannot be opened either
  EXPECT_EQ(t.translate(u"B", u""), u"two");
  EXPECT_EQ(t.path(), dir.wide("b.lng"));
}

TEST(StringTranslator, HostileFilesGiveAPartialOrEmptyTable) {
  test::TempDir dir;
  struct Case {
    const char* what;
    std::string bytes;
    std::u16string key;
    std::u16string expected;
  };
  std::string odd = utf16le_with_bom(u"A 1\nB 2\n") + "x";  // odd length: read as narrow text
  // Take "truncated UTF-16 unit": the BOM plus 3 units is 8 bytes, cut to 7, so the length is odd
  // and the file is read as narrow text. No line then starts with "A ", so the fallback "?" comes
  // back.
  const Case cases[] = {
      {"odd length", odd, u"A", u"?"},
      {"lone surrogates", utf16le_with_bom(u"A \xD800\nB \xDC00 x\n"), u"B", u"\xDC00 x"},
      {"truncated UTF-16 unit", utf16le_with_bom(u"A 1").substr(0, 7), u"A", u"?"},
      {"no line end", "A 1", u"A", u"1"},
      {"zero bytes", std::string("A 1\0B 2", 7), u"A", std::u16string(u"1\0B 2", 5)},
      {"binary junk", std::string("\x00\xFF\x80\x01\n\xC3", 6), u"A", u"?"},
  };
  for (const Case& c : cases) {
    test::write_file(dir.file("h.lng"), c.bytes);
    liba::StringTranslator t;
    // load still reports success on junk: these files give a partial or empty table, not a
    // failure.
    EXPECT_TRUE(t.load(dir.wide("h.lng"))) << c.what;
    EXPECT_EQ(t.translate(c.key, u"?"), c.expected) << c.what;
  }
}

TEST(StringTranslator, AFileBeyondTheCapIsRefusedAndChangesNothing) {
  test::TempDir dir;
  test::write_file(dir.file("a.lng"), "A 1\n");
  // Loading a.lng first gives A the value "1" and sets the path, so the checks can see that a
  // refused load changed nothing.
  liba::StringTranslator t(dir.wide("a.lng"));
  // Sparse files: a hole after the first line.
  for (std::uintmax_t size : {(std::uintmax_t{4} << 20) + 1, (std::uintmax_t{2} << 30) + 3}) {
    test::write_file(dir.file("big.lng"), "A 2\n");
    // The sizes are one byte past 4 MiB and 3 bytes past 2 GiB. Both are refused even though only
    // "A 2" holds data.
    std::filesystem::resize_file(dir.file("big.lng"), size);
    EXPECT_FALSE(t.load(dir.wide("big.lng"))) << size;
    EXPECT_EQ(t.translate(u"A", u""), u"1") << size;
    EXPECT_EQ(t.path(), dir.wide("a.lng")) << size;
  }
}

}  // namespace
