/*
 * Tests the language-file reader from two sides. parse_language_text splits UTF-16 text into
 * key/value pairs and reports them through a callback. decode_language_bytes turns raw file bytes
 * into that text. The grammar cases fix separators, comments, empty values, line ends and report
 * order. The decoding cases fix byte-order marks and narrow encodings, and one more case feeds a
 * single line of a million units.
 */
#include "skinner/skin/language_file.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace language_file_test {

using Entries = std::vector<std::pair<std::u16string, std::u16string>>;

// Gathers every pair the callback reports, in report order. Each view is copied into owned strings
// so the result outlives text, and input with no entries gives an empty vector.
Entries parse(std::u16string_view text) {
  Entries entries;
  liba::parse_language_text(text, [&](std::u16string_view key, std::u16string_view value) {
    entries.emplace_back(key, value);
  });
  return entries;
}

// Each case names itself in what, so a failing comparison prints which rule broke while all cases
// still run in one loop.
TEST(LanguageFile, Grammar) {
  struct Case {
    const char* what;
    std::u16string text;
    Entries entries;
  };
  const Case cases[] = {
      {"key, space, value", u"Menu_About About...", {{u"Menu_About", u"About..."}}},
      {"key= keeps the space after it", u"Menu_Exit= Exit", {{u"Menu_Exit", u" Exit"}}},
      {"comment", u"// a remark", {}},
      {"comment right before a key", u"//Menu_Exit Quit", {}},
      {"the three lines", u"Menu_About About...\r\nMenu_Exit= Exit\r\n// a remark\r\n",
       {{u"Menu_About", u"About..."}, {u"Menu_Exit", u" Exit"}}},
      {"key= alone gives an empty value", u"Menu_Exit=\nNext Value", {{u"Menu_Exit", u""}, {u"Next", u"Value"}}},
      {"key= at the very end", u"Menu_Exit=", {{u"Menu_Exit", u""}}},
      {"a key alone takes the next non-empty line", u"Menu_Exit\n\n  \nQuit now\n", {{u"Menu_Exit", u"Quit now"}}},
      {"a key alone at the end", u"Menu_Exit  ", {{u"Menu_Exit", u""}}},
      {"trailing spaces are kept", u"Key Value  \t\n", {{u"Key", u"Value  \t"}}},
      {"= inside a token is part of the key", u"Key=Value rest", {{u"Key=Value", u"rest"}}},
      {"= alone is an empty key", u"= value\nKey x", {{u"Key", u"x"}}},
      {"// inside a value stays", u"Url http://x//y", {{u"Url", u"http://x//y"}}},
      {"CR alone ends a line", u"A 1\rB 2", {{u"A", u"1"}, {u"B", u"2"}}},
      {"tabs and leading spaces", u"\t  A\t\t1 2\n", {{u"A", u"1 2"}}},
      {"Unicode spaces separate", u"A\u30001\u2003\n", {{u"A", u"1\u2003"}}},
      {"later entries are reported in order", u"A 1\nA 2", {{u"A", u"1"}, {u"A", u"2"}}},
      {"empty text", u"", {}},
      {"only whitespace", u" \r\n\t\v\f\u00A0", {}},
      {"lone surrogates are plain units", u"\xD800 \xDC00x", {{u"\xD800", u"\xDC00x"}}},
  };
  // Vectors of pairs compare element by element, so both the pairs and their order must match. The
  // two "A" cases show that repeated keys are each reported, not merged.
  for (const Case& c : cases) EXPECT_EQ(parse(c.text), c.entries) << c.what;
}

// The first case needs the explicit length 10 because its bytes hold zeros. After the mark FF FE
// come the little-endian units 0041, 0020, 00E9 and 263A. An odd byte count is read as narrow text
// even when it starts with FF FE.
TEST(LanguageFile, Decoding) {
  struct Case {
    const char* what;
    std::string bytes;
    std::u16string text;
  };
  const Case cases[] = {
      {"UTF-16LE with BOM", std::string("\xFF\xFE" "A\0 \0\xE9\0\x3A\x26", 10), u"A \u00E9\u263A"},
      {"BOM alone", "\xFF\xFE", u""},
      {"odd length is narrow even with a BOM", "\xFF\xFE" "A", u"\u00FF\u00FEA"},
      {"narrow UTF-8", "caf\xC3\xA9", u"caf\u00E9"},
      {"narrow Windows-1252", "caf\xE9 \x80", u"caf\u00E9 \u20AC"},
      {"a UTF-8 byte-order mark is dropped", "\xEF\xBB\xBFKey Value", u"Key Value"},
      {"empty", "", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(liba::decode_language_bytes(c.bytes), c.text) << c.what;
}

// Appends 1 << 20 = 1,048,576 'x' units after "Key " with no line end. The value must run to the
// end of text and keep every unit.
TEST(LanguageFile, HugeLineWithoutLineEnd) {
  std::u16string text = u"Key ";
  text.append(1 << 20, u'x');
  const Entries entries = parse(text);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].second.size(), std::size_t{1} << 20);
}

}  // namespace
