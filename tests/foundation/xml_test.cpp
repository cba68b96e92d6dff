#include "foundation/xml.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "foundation/paths.h"
#include "foundation/text.h"
#include "platform/bytes/byte_order.h"
#include "tests/support/test_support.h"

namespace xml_test {

using namespace os;

std::string narrow(std::u16string_view s) { return liba::utf16_to_utf8(s); }

std::string utf16(std::u16string_view text, bool big_endian) {
  std::string out;
  for (char16_t c : text) big_endian ? platform::append_be16(out, c) : platform::append_le16(out, c);
  return out;
}

// The names in a folder, sorted.
std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

XmlNode settings_with_volume(std::int32_t volume) {
  XmlNode doc = create_document();
  set_int_attr(append_element(doc, u"Settings"), u"Volume", volume);
  return doc;
}

TEST(Xml, EmptyHandleYieldsNothingAndTouchesNothing) {
  test::TempDir dir;
  XmlNode none = load_document(dir.wide("missing.xml"));
  ASSERT_TRUE(none.empty());
  EXPECT_TRUE(child(none, u"Settings").empty());
  EXPECT_TRUE(child_at(none, 0).empty());
  EXPECT_EQ(child_count(none), 0);
  EXPECT_TRUE(append_element(none, u"x").empty());
  set_int_attr(none, u"a", 1);
  EXPECT_FALSE(get_attribute(none, u"a"));

  std::u16string text = u"keep";
  bool flag = true;
  std::int32_t number = 17;
  double real = 2.5;
  EXPECT_FALSE(get_text_attr(none, u"a", text));
  EXPECT_FALSE(get_bool_attr(none, u"a", flag));
  EXPECT_FALSE(get_int_attr(none, u"a", number));
  EXPECT_FALSE(get_real_attr(none, u"a", real));
  EXPECT_EQ(text, u"keep");
  EXPECT_TRUE(flag);
  EXPECT_EQ(number, 17);
  EXPECT_EQ(real, 2.5);
  EXPECT_FALSE(save_document(none, dir.wide("out.xml")));
  EXPECT_FALSE(test::file_exists(dir.file("out.xml")));
}

TEST(Xml, BooleanReadsOnlyTheSixSpellings) {
  const std::vector<std::pair<std::u16string, std::optional<bool>>> cases = {
      {u"true", true},   {u"True", true},  {u"TRUE", true},  {u"false", false}, {u"False", false},
      {u"FALSE", false}, {u"Yes", {}},     {u"1", {}},       {u"0", {}},        {u"tRUE", {}},
      {u" true", {}},    {u"true ", {}},   {u"", {}},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(parse_bool(text), expected) << narrow(text);
}

TEST(Xml, IntegerGrammarAndRange) {
  const std::vector<std::pair<std::u16string, std::optional<std::int32_t>>> cases = {
      {u" 42abc", 42},
      {u"\t\r\n 42", 42},
      {u"-7", -7},
      {u"+7", 7},
      {u"0012", 12},
      {u"2147483647", 2147483647},
      {u"-2147483648", INT32_MIN},
      {u"2147483648", {}},
      {u"-2147483649", {}},
      {u"99999999999999999999999", {}},
      {u"abc", {}},
      {u"", {}},
      {u"-", {}},
      {u"+ 1", {}},
      {u"--1", {}},
      {u"\u00a042", {}},
      {u"\uff14\uff12", {}},  // full-width digits are not digits here
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(parse_int(text), expected) << narrow(text);
}

TEST(Xml, RealGrammar) {
  const std::vector<std::pair<std::u16string, std::optional<double>>> cases = {
      {u"0.5", 0.5},      {u" -1.25e2x", -125.0}, {u"+3", 3.0},         {u"1e", 1.0},
      {u"1e+", 1.0},      {u"2E-1", 0.2},         {u".5", 0.5},         {u"5.", 5.0},
      {u"-0.000001", -1e-6}, {u"12.5,3", 12.5},   {u"0x10", 0.0},       {u"nan", {}},
      {u"NaN", {}},       {u"inf", {}},           {u"-infinity", {}},   {u"1e400", {}},
      {u".", {}},         {u"", {}},              {u"-.e1", {}},        {u",5", {}},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(parse_real(text), expected) << narrow(text);
}

TEST(Xml, TypedAttributesWriteTheirTextAndReadItBack) {
  XmlNode doc = create_document();
  XmlNode e = append_element(doc, u"Settings");
  set_bool_attr(e, u"b", true);
  set_int_attr(e, u"i", -5);
  set_real_attr(e, u"r", 0.5);
  set_real_attr(e, u"big", 1e20);
  set_text_attr(e, u"t", u"a \"b\" <c> & \u00e9\u20ac\U0001F3B5");
  EXPECT_EQ(get_attribute(e, u"b"), u"true");
  EXPECT_EQ(get_attribute(e, u"i"), u"-5");
  EXPECT_EQ(get_attribute(e, u"r"), u"0.500000");
  EXPECT_EQ(get_attribute(e, u"big"), u"100000000000000000000.000000");

  bool b = false;
  std::int32_t i = 0;
  double r = 0;
  std::u16string t;
  EXPECT_TRUE(get_bool_attr(e, u"b", b) && b);
  EXPECT_TRUE(get_int_attr(e, u"i", i));
  EXPECT_EQ(i, -5);
  EXPECT_TRUE(get_real_attr(e, u"r", r));
  EXPECT_EQ(r, 0.5);
  EXPECT_TRUE(get_text_attr(e, u"t", t));
  EXPECT_EQ(t, u"a \"b\" <c> & \u00e9\u20ac\U0001F3B5");

  // A value that does not parse leaves the variable alone.
  set_attribute(e, u"i", u"abc");
  EXPECT_FALSE(get_int_attr(e, u"i", i));
  EXPECT_EQ(i, -5);
  EXPECT_FALSE(get_bool_attr(e, u"missing", b));
  // Attributes exist only on elements.
  set_attribute(doc, u"x", u"1");
  EXPECT_FALSE(get_attribute(doc, u"x"));
}

TEST(Xml, TreeOperations) {
  XmlNode doc = create_document();
  EXPECT_EQ(child_count(doc), 0);
  XmlNode root = append_element(doc, u"Settings");
  ASSERT_FALSE(root.empty());
  EXPECT_TRUE(append_element(doc, u"Second").empty()) << "a document has one root element";
  for (const char16_t* bad : {u"", u"1abc", u"a b", u"a<b", u"a\"", u"-x"}) {
    EXPECT_TRUE(append_element(root, bad).empty()) << narrow(bad);
    set_attribute(root, bad, u"v");
  }
  EXPECT_EQ(child_count(root), 0);

  XmlNode first = append_element(root, u"Bookmark");
  set_int_attr(first, u"n", 1);
  append_element(root, u"Other");
  XmlNode second = append_element(root, u"Bookmark");
  set_int_attr(second, u"n", 2);
  EXPECT_EQ(child_count(root), 3);

  std::int32_t n = 0;
  EXPECT_TRUE(get_int_attr(child(root, u"Bookmark"), u"n", n));
  EXPECT_EQ(n, 1) << "child returns the first of two";
  EXPECT_TRUE(child(doc, u"settings").empty()) << "names are case-sensitive";
  EXPECT_FALSE(child(doc, u"Settings").empty());
  EXPECT_TRUE(get_int_attr(child_at(root, 2), u"n", n));
  EXPECT_EQ(n, 2);
  EXPECT_TRUE(child_at(root, 3).empty());
  EXPECT_TRUE(child_at(root, -1).empty());

  set_int_attr(first, u"n", 10);  // replaces
  EXPECT_TRUE(get_int_attr(child_at(root, 0), u"n", n));
  EXPECT_EQ(n, 10);

  // A handle keeps its document alive.
  XmlNode kept = child(child(doc, u"Settings"), u"Other");
  doc = XmlNode();
  root = XmlNode();
  XmlNode copy = kept;
  kept = XmlNode();
  EXPECT_FALSE(append_element(copy, u"Leaf").empty());
  EXPECT_EQ(child_count(copy), 1);
}

TEST(Xml, SavedDocumentLoadsBackWithoutDeclaration) {
  test::TempDir dir;
  XmlNode doc = create_document();
  XmlNode root = append_element(doc, u"Settings");
  set_text_attr(root, u"Folder", u"\\Storage Card\\M\u00fcsic & <more>");
  set_real_attr(append_element(root, u"Equalizer"), u"Gain", -3.25);
  ASSERT_TRUE(save_document(doc, dir.wide("Settings.xml")));
  const std::string bytes = test::read_file(dir.file("Settings.xml"));
  EXPECT_EQ(bytes.rfind("<Settings", 0), 0u) << bytes;
  EXPECT_FALSE(test::file_exists(dir.file("Settings.xml.tmp")));

  XmlNode loaded = load_document(dir.wide("Settings.xml"));
  ASSERT_FALSE(loaded.empty());
  std::u16string folder;
  double gain = 0;
  EXPECT_TRUE(get_text_attr(child(loaded, u"Settings"), u"Folder", folder));
  EXPECT_EQ(folder, u"\\Storage Card\\M\u00fcsic & <more>");
  EXPECT_TRUE(get_real_attr(child(child(loaded, u"Settings"), u"Equalizer"), u"Gain", gain));
  EXPECT_EQ(gain, -3.25);

  // Saving again replaces the file, including a loaded document's content.
  set_int_attr(child(loaded, u"Settings"), u"Volume", 80);
  ASSERT_TRUE(save_document(child(loaded, u"Settings"), dir.wide("Settings.xml")));
  std::int32_t volume = 0;
  EXPECT_TRUE(get_int_attr(child(load_document(dir.wide("Settings.xml")), u"Settings"), u"Volume", volume));
  EXPECT_EQ(volume, 80);
}

TEST(Xml, ADocumentBeyondTheSizeCapIsNotRead) {
  test::TempDir dir;
  // A valid document padded with white space past 16 MiB: refused by its size, while
  // the same document unpadded loads.
  const std::string document = "<Settings Volume=\"80\"/>";
  test::write_file(dir.file("small.xml"), document);
  test::write_file(dir.file("large.xml"), document + std::string(std::size_t{17} << 20, ' '));
  EXPECT_FALSE(load_document(dir.wide("small.xml")).empty());
  EXPECT_TRUE(load_document(dir.wide("large.xml")).empty());
}

TEST(Xml, FailedSaveLeavesTheOldFile) {
  test::TempDir dir;
  XmlNode doc = create_document();
  append_element(doc, u"Settings");
  // The target is a folder: nothing replaces it and no temporary file stays.
  std::filesystem::create_directory(dir.file("Settings.xml"));
  EXPECT_FALSE(save_document(doc, dir.wide("Settings.xml")));
  EXPECT_TRUE(std::filesystem::is_directory(dir.file("Settings.xml")));
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"Settings.xml"});
  // The folder of the target does not exist.
  EXPECT_FALSE(save_document(doc, dir.wide("missing/Settings.xml")));
}

TEST(XmlDeathTest, SaveInterruptedBeforeTheRenameLeavesTheOldFile) {
  test::TempDir dir;
  const std::string old_bytes = "<Settings Volume=\"50\"/>";
  test::write_file(dir.file("Settings.xml"), old_bytes);
  XmlNode doc = create_document();
  set_int_attr(append_element(doc, u"Settings"), u"Volume", 99);
  EXPECT_EXIT(
      {
        xml_test_seam::before_rename = [] { std::_Exit(3); };
        save_document(doc, dir.wide("Settings.xml"));
      },
      ::testing::ExitedWithCode(3), "");
  EXPECT_EQ(test::read_file(dir.file("Settings.xml")), old_bytes);
  // The complete new text was on storage beside it.
  std::vector<std::string> names = names_in(dir.path());
  ASSERT_EQ(names.size(), 2u);
  const std::string leftover = names[1];
  EXPECT_NE(test::read_file(dir.file(leftover)).find("Volume=\"99\""), std::string::npos);
  // The next save gets past the leftover, removes it (its process is gone) and leaves
  // nothing of its own.
  ASSERT_TRUE(save_document(doc, dir.wide("Settings.xml")));
  EXPECT_NE(test::read_file(dir.file("Settings.xml")).find("Volume=\"99\""), std::string::npos);
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"Settings.xml"});
}

// A save replaces the content the user keeps under that name and nothing else: the file
// keeps its permissions, a symbolic link keeps pointing at the file it names (which gets
// the new content), and the temporary file is a new one of the save's own.
TEST(Xml, SaveKeepsModeAndLinkAndMakesItsOwnTemporaryFile) {
  test::TempDir dir;
  const std::string target = dir.file("Settings.xml");
  for (mode_t mode : {0600, 0640, 0604}) {
    SCOPED_TRACE(mode);
    test::write_file(target, "<Settings/>");
    ASSERT_EQ(::chmod(target.c_str(), mode), 0);
    ASSERT_TRUE(save_document(settings_with_volume(1), dir.wide("Settings.xml")));
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode);
  }

  // Through a link, relative or absolute, to a file in another folder, and through a
  // link to a link. A link whose file does not exist yet gets it made.
  std::filesystem::create_directory(dir.file("real"));
  struct Link {
    const char* what;
    std::string points_to;
    std::string file;  // the file that must get the content
  };
  const Link links[] = {
      {"relative", "real/a.xml", dir.file("real/a.xml")},
      {"absolute", dir.file("real/b.xml"), dir.file("real/b.xml")},
      {"to a link", "c-link", dir.file("real/c.xml")},
      {"to nothing yet", "real/d.xml", dir.file("real/d.xml")},
  };
  test::write_file(dir.file("real/a.xml"), "old");
  test::write_file(dir.file("real/b.xml"), "old");
  test::write_file(dir.file("real/c.xml"), "old");
  std::filesystem::create_symlink("real/c.xml", dir.file("c-link"));
  std::int32_t volume = 10;
  for (const Link& link : links) {
    SCOPED_TRACE(link.what);
    std::filesystem::remove(target);
    std::filesystem::create_symlink(link.points_to, target);
    ASSERT_TRUE(save_document(settings_with_volume(++volume), dir.wide("Settings.xml")));
    EXPECT_TRUE(std::filesystem::is_symlink(target));
    std::int32_t read = 0;
    EXPECT_TRUE(get_int_attr(child(load_document(os::from_native_path(link.file)), u"Settings"), u"Volume", read));
    EXPECT_EQ(read, volume);
  }
  EXPECT_EQ(names_in(dir.file("real")), (std::vector<std::string>{"a.xml", "b.xml", "c.xml", "d.xml"}));

  // A link that leads round in a circle is refused.
  std::filesystem::remove(target);
  std::filesystem::create_symlink("Settings.xml", target);
  EXPECT_FALSE(save_document(settings_with_volume(1), dir.wide("Settings.xml")));

  // Whatever lies at the old temporary name (another save's file, a link someone planted)
  // is neither written nor removed.
  std::filesystem::remove(target);
  test::write_file(dir.file("victim"), "precious");
  for (const char* name : {"Settings.xml.tmp", "Settings.xml.tmp-"}) {
    std::filesystem::create_symlink("victim", dir.file(name));
  }
  ASSERT_TRUE(save_document(settings_with_volume(5), dir.wide("Settings.xml")));
  EXPECT_EQ(test::read_file(dir.file("victim")), "precious");
  EXPECT_TRUE(std::filesystem::is_symlink(dir.file("Settings.xml.tmp")));
  EXPECT_TRUE(std::filesystem::is_symlink(dir.file("Settings.xml.tmp-")));
}

TEST(Xml, LoadsUtf8AndUtf16WithOrWithoutBomAndDeclaration) {
  test::TempDir dir;
  const std::u16string element = u"<Settings Name=\"\u00e9\u20ac\"><Child/></Settings>";
  struct Case {
    const char* what;
    std::string bytes;
  };
  const std::string utf8 = liba::utf16_to_utf8(element);
  const std::vector<Case> cases = {
      {"UTF-8", utf8},
      {"UTF-8 with BOM", "\xEF\xBB\xBF" + utf8},
      {"UTF-8 with declaration", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n" + utf8},
      {"UTF-16LE", utf16(element, false)},
      {"UTF-16LE with BOM", "\xFF\xFE" + utf16(element, false)},
      {"UTF-16LE with BOM and declaration",
       "\xFF\xFE" + utf16(u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n" + element, false)},
      {"UTF-16LE with declaration", utf16(u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + element, false)},
      {"UTF-16BE", utf16(element, true)},
      {"UTF-16BE with BOM", "\xFE\xFF" + utf16(element, true)},
      {"UTF-16BE with declaration", utf16(u"<?xml version=\"1.0\"?>" + element, true)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::write_file(dir.file("in.xml"), c.bytes);
    XmlNode doc = load_document(dir.wide("in.xml"));
    XmlNode settings = child(doc, u"Settings");
    EXPECT_EQ(get_attribute(settings, u"Name"), u"\u00e9\u20ac");
    EXPECT_FALSE(child(settings, u"Child").empty());
    // Written back as UTF-8 without the old declaration, whatever it said.
    ASSERT_TRUE(save_document(doc, dir.wide("out.xml")));
    EXPECT_EQ(test::read_file(dir.file("out.xml")).rfind("<Settings Name=\"\xC3\xA9\xE2\x82\xAC\">", 0), 0u);
  }
}

TEST(Xml, BrokenFilesGiveAnEmptyHandle) {
  test::TempDir dir;
  const std::vector<std::string> cases = {
      "",
      "   \n",
      "garbage",
      "<Settings>",
      "<Settings><A></Settings>",
      "<?xml version=\"1.0\"?>",
      "<!-- only a comment -->",
      std::string("\x00\x01\x02\xFF\xFE\x80", 6),
      "\xFF\xFE<\x00S\x00",  // UTF-16 cut inside the first tag
  };
  for (const std::string& bytes : cases) {
    test::write_file(dir.file("bad.xml"), bytes);
    EXPECT_TRUE(load_document(dir.wide("bad.xml")).empty()) << bytes;
  }
  std::filesystem::create_directory(dir.file("folder.xml"));
  EXPECT_TRUE(load_document(dir.wide("folder.xml")).empty());
}

// Indentation grows with depth, so a deeply nested file would save as the square of its
// size. Documents deeper than max_xml_depth elements are refused when loaded and cannot be
// built, so every save stays in proportion to the document.
TEST(Xml, NestingIsLimitedSoASaveStaysInProportion) {
  test::TempDir dir;
  auto nested = [](std::size_t depth) {
    std::string text;
    for (std::size_t i = 0; i < depth; ++i) text += "<a>";
    for (std::size_t i = 0; i < depth; ++i) text += "</a>";
    return text;
  };
  struct Case {
    std::size_t depth;
    bool loads;
  };
  for (Case c : {Case{1, true}, Case{max_xml_depth, true}, Case{max_xml_depth + 1, false}, Case{30'000, false}}) {
    SCOPED_TRACE(c.depth);
    test::write_file(dir.file("in.xml"), nested(c.depth));
    XmlNode doc = load_document(dir.wide("in.xml"));
    EXPECT_EQ(doc.empty(), !c.loads);
    if (!doc.empty()) {
      ASSERT_TRUE(save_document(doc, dir.wide("out.xml")));
      // Each element costs its two tags and at most two indentations of the limit.
      EXPECT_LE(std::filesystem::file_size(dir.file("out.xml")), c.depth * (2 * max_xml_depth + 16));
    }
  }

  // Building: the element at the limit is the last one that can be made.
  XmlNode node = create_document();
  for (std::size_t depth = 1; depth <= max_xml_depth; ++depth) {
    node = append_element(node, u"a");
    ASSERT_FALSE(node.empty()) << depth;
  }
  EXPECT_TRUE(append_element(node, u"b").empty());
  set_int_attr(node, u"deepest", 1);  // the deepest element is still an ordinary one
  EXPECT_EQ(get_attribute(node, u"deepest"), u"1");
}

TEST(Xml, PathMacrosAreExpanded) {
  // %app_path% is the folder of the test program, which the build writes to.
  const std::u16string path = u"%app_path%/xml_macro_test.xml";
  XmlNode doc = create_document();
  append_element(doc, u"Equalizer");
  ASSERT_TRUE(save_document(doc, path));
  EXPECT_FALSE(child(load_document(path), u"Equalizer").empty());
  std::filesystem::remove(std::string(TUNEWELL_BINARY_DIR) + "/tests/xml_macro_test.xml");
}

}  // namespace
