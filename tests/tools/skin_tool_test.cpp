/*
 * Tests the skin tool end to end: compiling an XML skin source into an archive, loading that
 * archive the way the player does, dumping it back to source, and refusing malformed sources,
 * archives and command lines. The SkinTool fixture copies a fixture folder into a private
 * temporary directory and points XDG_CONFIG_HOME at another, with TUNEWELL_LOG set to no value, so
 * no test reads or writes real settings. The compile and dump helpers clear the shared err_ stream
 * before each call, so each assertion on err_ sees only the messages of the call just made. Tests
 * check the compiled result three ways: through PropertiesImpl, by walking entries with ZipFile,
 * and by building deliberately odd archives with ZipWriter.
 */
#include "tools/skin/skin_tool.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "foundation/text.h"
#include "foundation/zip_file.h"
#include "foundation/zip_writer.h"
#include "player/version.h"
#include "skinner/skin/properties_impl.h"
#include "skinner/skin/skin_blob_writer.h"
#include "tests/skinner/graphics/picture_fixtures.h"
#include "tests/support/test_support.h"
#include "tools/skin/render_command.h"

namespace skin_tool_test {

using skinner::DeviceKind;
using skinner::Point;
using skinner::PropertiesImpl;
using testing::HasSubstr;

// A copy of a fixture skin folder, with the registry and the log kept private.
class SkinTool : public ::testing::Test {
 protected:
  // The copy is flat because directory_iterator does not descend into subfolders. The throwing
  // overload of std::filesystem::copy_file refuses to overwrite by default, so copying two
  // fixtures into dir_ throws if they share a file name.
  void copy_folder(const std::string& fixture) {
    for (const auto& entry : std::filesystem::directory_iterator(test::fixture(fixture)))
      std::filesystem::copy_file(entry.path(), dir_.file(entry.path().filename().string()));
  }
  // Returns the tool's exit status, which the tests expect to be 0 on success and 1 on a refusal.
  // err_ is emptied first so that a message left by an earlier compile cannot satisfy a later
  // HasSubstr.
  int compile(const std::string& source, const std::string& output) {
    err_.str("");
    return skintool::compile_skin(source, output, err_);
  }
  // The status check is a non-fatal EXPECT, so a failing dump still returns whatever text it
  // wrote. Warnings stay in err_ for the caller to inspect, as DumpWarnsAboutWhatASourceCannotSay
  // does.
  std::string dump(const std::string& skin) {
    std::ostringstream out;
    err_.str("");
    EXPECT_EQ(skintool::dump_skin(skin, out, err_), 0) << err_.str();
    return out.str();
  }
  std::u16string wide(const std::string& path) { return liba::utf8_to_utf16(path); }

  // Declaration order matters: config_ is built before xdg_ so the path exists when the variable
  // is set, and members are destroyed in reverse, so both variables are restored before either
  // temporary directory is removed.
  test::TempDir config_;
  test::ScopedEnv xdg_{"XDG_CONFIG_HOME", config_.path()};
  test::ScopedEnv log_{"TUNEWELL_LOG", std::nullopt};
  test::TempDir dir_;
  // Collects the error output of every compile and dump call made through the helpers.
  std::ostringstream err_;
};

TEST_F(SkinTool, CompiledWorkedExampleLoadsAndAnswers) {
  copy_folder("skins/worked_example");
  ASSERT_EQ(compile(dir_.file("skin.xml"), dir_.file("example.skin")), 0) << err_.str();
  // Deleting the source picture proves the loaded skin draws its picture from the archive and not
  // from the folder.
  std::filesystem::remove(dir_.file("main.bmp"));  // the picture now comes from the archive

  // A 240 by 320 pocket_pc screen selects scale 1, so sizes come out exactly as the source writes
  // them.
  PropertiesImpl small(dir_.wide("example.skin"), {240, 320}, DeviceKind::pocket_pc);
  ASSERT_TRUE(small.is_valid());
  EXPECT_TRUE(small.check_version(u"Tunewell_1.00", {240, 320}));
  EXPECT_EQ(small.scale(), 1);
  EXPECT_EQ(small.work_area_size(), Point(240, 268));
  const std::uint32_t form = small.find_form(u"FormMain");
  EXPECT_EQ(small.choice_text(), u"+FormMain Size=240 294 Devices= good_for_device\n");
  EXPECT_EQ(small.find_point(form, u"Size"), Point(240, 294));

  // On a 480 by 640 screen the scale becomes 2 and the form size doubles: 240 x 294 becomes 480 x
  // 588.
  PropertiesImpl large(dir_.wide("example.skin"), {480, 640}, DeviceKind::pocket_pc);
  ASSERT_TRUE(large.is_valid());
  EXPECT_EQ(large.scale(), 2);
  EXPECT_EQ(large.find_point(large.find_form(u"FormMain"), u"Size"), Point(480, 588));
  // The picture is read at its doubled size here, 64 by 64 pixels.
  EXPECT_EQ(large.pictures().at(0).bitmap_size(), Point(64, 64));
  auto picture = large.find_picture(large.find_node(u"FormMain", u"Play"), u"Picture");
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->p4(), Point(64, 64));
}

// The variants fixture checks how each picture format is packaged. A text file is written under
// the mask's name to show the compiler copies PNG files without decoding them.
TEST_F(SkinTool, ArchiveHoldsTheBlobThenTheGifAndBmpPictures) {
  copy_folder("skins/variants");
  test::write_file(dir_.file("button_8.png"), "not decoded by the compiler");
  // The archive goes into a subfolder so that files copied "beside the archive" land in out and
  // not beside the source.
  std::filesystem::create_directory(dir_.file("out"));
  ASSERT_EQ(compile(dir_.file("skin.xml"), dir_.file("out/v.skin")), 0) << err_.str();

  // PNG and JPEG files are copied beside the archive, not into it.
  EXPECT_EQ(test::read_file(dir_.file("out/button_8.png")), "not decoded by the compiler");
  liba::ZipFile zip(dir_.wide("out/v.skin"));
  std::vector<std::u16string> names;
  // next_entry returns an empty name once the entries run out.
  for (std::u16string name = zip.next_entry(); !name.empty(); name = zip.next_entry()) {
    names.push_back(name);
    if (name == u"button_1.bmp") {
      // Reading the entry back and comparing it with the source file shows the BMP is stored byte
      // for byte.
      std::vector<std::uint8_t> data(static_cast<std::size_t>(zip.size()));
      ASSERT_EQ(zip.read(data.data(), zip.size()), zip.size());
      EXPECT_EQ(std::string(data.begin(), data.end()), test::read_file(dir_.file("button_1.bmp")));
    }
  }
  // The order is fixed: the properties blob comes first, then the pictures.
  EXPECT_EQ(names, (std::vector<std::u16string>{u"properties.skin", u"button.bmp", u"button_1.bmp", u"button_x2.bmp"}));

  // The central directory and its end record close the archive: 4 entries.
  const std::string bytes = test::read_file(dir_.file("out/v.skin"));
  // With no archive comment, the ZIP end-of-central-directory record is the last 22 bytes. Byte 10
  // of that record is the low byte of the total entry count.
  const std::size_t end = bytes.size() - 22;
  EXPECT_EQ(bytes.substr(end, 4), "PK\x05\x06");
  EXPECT_EQ(bytes[end + 10], 4);
}

// Each fixture gets its own temporary folder because copy_folder into dir_ would collide on shared
// file names. The compile and dump helpers are still used, so err_ is shared.
TEST_F(SkinTool, CompilingIsDeterministicAndDumpCompilesBackToTheSameBytes) {
  for (const char* fixture : {"skins/worked_example", "skins/variants"}) {
    test::TempDir dir;
    for (const auto& entry : std::filesystem::directory_iterator(test::fixture(fixture)))
      std::filesystem::copy_file(entry.path(), dir.file(entry.path().filename().string()));
    ASSERT_EQ(compile(dir.file("skin.xml"), dir.file("a.skin")), 0) << err_.str();
    // Compiling the same source twice must give identical bytes, which rules out timestamps or
    // unordered iteration in the output.
    ASSERT_EQ(compile(dir.file("skin.xml"), dir.file("b.skin")), 0) << err_.str();
    const std::string first = test::read_file(dir.file("a.skin"));
    EXPECT_EQ(first, test::read_file(dir.file("b.skin"))) << fixture;

    // The dump lists every tree sorted by name, so it is also the source reordered.
    test::write_file(dir.file("dumped.xml"), dump(dir.file("a.skin")));
    // Neither fixture contains anything the dump must warn about.
    EXPECT_EQ(err_.str(), "");
    ASSERT_EQ(compile(dir.file("dumped.xml"), dir.file("c.skin")), 0) << err_.str();
    // Recompiling the dump must reproduce the original archive exactly, and dumping that again
    // must give the same text, so dump and compile are inverse up to ordering.
    EXPECT_EQ(first, test::read_file(dir.file("c.skin"))) << fixture;
    EXPECT_EQ(dump(dir.file("c.skin")), test::read_file(dir.file("dumped.xml")));
  }
}

// The pieces cover each property type in its source spelling, including the int minimum, a
// negative point coordinate, a colour with an alpha byte, a trailing space kept inside a string,
// and a picture with inner rectangle and fill mode.
TEST_F(SkinTool, DumpShowsEveryPropertyInSourceForm) {
  copy_folder("skins/variants");
  ASSERT_EQ(compile(dir_.file("skin.xml"), dir_.file("v.skin")), 0) << err_.str();
  const std::string text = dump(dir_.file("v.skin"));
  for (const char* piece : {
           "<skin app=\"Tunewell_1.00\" devices=\"PS\">", "<size width=\"320\" height=\"240\" />",
           "<picture name=\"button\" />", "<font name=\"font1\" description=\"7 0 0 0 Tahoma\" />",
           "<control name=\"frmTitle\" auto=\"Auto.Frame\">", "<int key=\"Negative\" value=\"-2147483648\" />",
           "<point key=\"Position\" x=\"10\" y=\"-10\" />", "<color key=\"Normal\" value=\"#102030A0\" />",
           "<string key=\"Text\" value=\"0:00:00 \" />",
           "<picture key=\"Normal\" picture=\"button\" rect=\"0 0 16 16\" inner=\"4 4 12 12\" fill=\"stretch\" />",
           "<font key=\"Normal\" font=\"font0\" />"})
    EXPECT_THAT(text, HasSubstr(piece));
  // Auto controls come first, in list order: frmTitle before btnPlay.
  EXPECT_LT(text.find("frmTitle"), text.find("name=\"btnPlay\""));
}

// What a source cannot say is dumped as near as possible, with one warning line each that
// quotes at most 80 characters of a name.
TEST_F(SkinTool, DumpWarnsAboutWhatASourceCannotSay) {
  // The model is built directly because the compiler refuses the duplicates and dangling entries a
  // blob can still hold.
  skinner::SkinModel m;
  const std::u16string long_name(200, u'p');
  // Two pictures share one 200-character name, long enough to show the 80-character cut in the
  // warning.
  m.pictures = {long_name, long_name};
  skinner::SkinForm& form = m.forms[u"FormMain"];
  // operator[] creates btnPlay with default content, giving the first auto entry a real control to
  // name.
  form.controls[u"btnPlay"];
  // The second auto entry's 100-character name matches no control, which triggers the second
  // warning.
  form.auto_controls = {{u"btnPlay", u"Auto.Button", {}}, {std::u16string(100, u'g'), u"Auto.Frame", {}}};
  std::vector<std::uint8_t> blob;
  skinner::SkinWriteError error;
  ASSERT_TRUE(skinner::write_skin_blob(m, blob, error)) << error.reason;
  // The file holds the raw blob with no archive around it, and dump accepts it in that form.
  test::write_file(dir_.file("odd.skin"), std::string(blob.begin(), blob.end()));

  const std::string text = dump(dir_.file("odd.skin"));
  EXPECT_THAT(text, HasSubstr("<control name=\"btnPlay\" auto=\"Auto.Button\""));
  const std::string prefix = dir_.file("odd.skin") + ": warning: ";
  // The warnings come in a fixed order, pictures before forms, each on one line and prefixed with
  // the file path.
  EXPECT_EQ(err_.str(), prefix + "picture {" + std::string(80, 'p') +
                            "...} is listed twice; references to the second are written as references to the first\n" +
                            prefix + "form {FormMain}: the auto-control entry {" + std::string(80, 'g') +
                            "...} names no control; it is left out\n");
}

TEST_F(SkinTool, MalformedSourcesAreRefusedWithFileLineAndReason) {
  // This 32 by 32 picture sets the bounds that the rect cases test against. For example, rect 0 0
  // 33 32 passes its right edge by one pixel.
  const std::string square = test::pictures::make_bmp24(skinner::Bitmap(32, 32));
  test::write_file(dir_.file("main.bmp"), square);
  // Pictures the program would refuse: a mask or a magnified variant without the picture
  // itself, and a file that is no image.
  test::write_file(dir_.file("logo_1.bmp"), square);
  test::write_file(dir_.file("icon_x2.bmp"), square);
  // A file holding only the two-byte BMP signature stands for a file that is no image.
  test::write_file(dir_.file("junk.bmp"), "BM");
  const std::string head = "<skin app=\"Tunewell_1.00\">\n<picture name=\"main\"/>\n<font name=\"f\" description=\"9 0 0 0 A\"/>\n";
  // Every skin needs at least one form, so cases that test something else append this one to get
  // past that check.
  const std::string form = "<form name=\"FormMain\"/>\n";
  // Strings are pooled in sorted order: the A string comes first and runs past 64 KiB.
  const std::string long_strings = "<string key=\"S1\" value=\"" + std::string(30000, 'B') + "\"/>\n" +
                                   "<string key=\"S2\" value=\"" + std::string(40000, 'A') + "\"/>\n";
  struct Case {
    std::string source;
    std::string error;  // after "file:"
  };
  // Each expected text starts with the line number and must follow the source path and a colon.
  const Case cases[] = {
      {"<skin>\n<form name=\"F\">\n</skin>\n", "3: not well-formed XML"},
      {"<skins/>", "1: the root element must be <skin>"},
      {head + "<form name=\"F\">\n<bogus/>\n</form>\n</skin>", "5: unknown element <bogus> in a <form>"},
      {head + "<form name=\"F\" size=\"1\"/>\n</skin>", "4: unknown attribute size on <form>"},
      {head + "<kind name=\"K\">\n<int key=\"A\" value=\"2147483648\"/>\n</kind>\n" + form + "</skin>",
       "5: value=\"2147483648\" is not a whole number from -2147483648 to 2147483647"},
      {head + "<kind name=\"K\">\n<point key=\"A\" x=\"1\" y=\"40000\"/>\n</kind>\n" + form + "</skin>",
       "5: y=\"40000\" is not a whole number from -32768 to 32767"},
      {head + "<kind name=\"K\">\n<int key=\"A\" value=\"1x\"/>\n</kind>\n" + form + "</skin>", "5: value=\"1x\""},
      {head + "<kind name=\"K\">\n<color key=\"A\" value=\"#12345\"/>\n</kind>\n" + form + "</skin>",
       "5: color value=\"#12345\" must be #RRGGBB or #RRGGBBAA"},
      {head + "<kind name=\"K\">\n<picture key=\"A\" picture=\"main\" rect=\"0 0 16\"/>\n</kind>\n" + form + "</skin>",
       "5: rect=\"0 0 16\" must be four whole numbers from 0 to 65535"},
      {head + "<kind name=\"K\">\n<picture key=\"A\" picture=\"main\" rect=\"0 0 16 70000\"/>\n</kind>\n" + form + "</skin>",
       "5: rect="},
      {head + "<kind name=\"K\">\n<picture key=\"A\" picture=\"main\" rect=\"0 0 1 1\" fill=\"x\"/>\n</kind>\n" + form +
           "</skin>",
       "5: fill must be tile or stretch"},
      {head + "<kind name=\"K\">\n<picture key=\"A\" picture=\"other\" rect=\"0 0 1 1\"/>\n</kind>\n" + form + "</skin>",
       "5: picture {other} is not declared"},
      {head + "<kind name=\"K\">\n<font key=\"A\" font=\"g\"/>\n</kind>\n" + form + "</skin>", "5: font {g} is not declared"},
      {head + "<kind name=\"K\">\n<int key=\"A\" value=\"1\"/>\n<int key=\"A\" value=\"2\"/>\n</kind>\n" + form + "</skin>",
       "6: key {A} has two <int> values in one node"},
      {head + "<form name=\"F\">\n<control name=\"c\"/>\n<control name=\"c\"/>\n</form>\n</skin>",
       "6: control {c} is defined twice in this form"},
      {head + form + form + "</skin>", "5: form {FormMain} is defined twice"},
      {head + "<picture name=\"nothing\"/>\n" + form + "</skin>", "4: picture {nothing} has no file"},
      {head + "<picture name=\"../main\"/>\n" + form + "</skin>", "4: picture name {../main} must be a plain file base name"},
      {head + "<picture name=\"a..b\"/>\n" + form + "</skin>", "4: picture name {a..b} must be a plain file base name"},
      {head + "<picture name=\"main\"/>\n" + form + "</skin>", "4: picture {main} is declared twice"},
      {"<skin app=\"" + std::string(32, 'a') + "\">\n" + form + "</skin>", "1: the application id is longer than 31"},
      {"<skin devices=\"PX\">\n" + form + "</skin>", "1: devices may hold only the letters P and S"},
      {head + "<form name=\"F\">\n<control name=\"c\" auto=\"Auto.Grid\"/>\n</form>\n</skin>",
       "5: auto must be Auto.Button, Auto.Frame, Auto.Picture or Auto.Panel"},
      {head + "<kind name=\"K\">\n<control name=\"c\"/>\n</kind>\n" + form + "</skin>",
       "5: <control> may appear only in a <form>"},
      {head + "<kind name=\"" + std::string(256, 'k') + "\"/>\n" + form + "</skin>", "4: name {kkk"},
      {head + "<kind name=\"\"/>\n" + form + "</skin>", "4: <kind> has an empty name"},
      {head + "</skin>", "1: the skin has no <form>"},
      {head + "<form name=\"F\">\n" + long_strings + "</form>\n</skin>",
       "6: key or string value {" + std::string(80, 'A') + "...} would lie beyond"},
      {head + "<form name=\"F\">text</form>\n</skin>", "4: unexpected text in <form>"},
      // A value is quoted with at most its first 80 characters.
      {head + "<kind name=\"K\">\n<int key=\"A\" value=\"1" + std::string(200, 'x') + "\"/>\n</kind>\n" + form + "</skin>",
       "5: value=\"1" + std::string(79, 'x') + "...\" is not a whole number"},
      {head + "<kind name=\"" + std::string(300, 'k') + "\"/>\n" + form + "</skin>",
       "4: name {" + std::string(80, 'k') + "...} is longer than 255 characters"},
      // Pictures: only what the program loads, cut where the picture lies.
      {head + "<picture name=\"logo\"/>\n" + form + "</skin>",
       "4: picture {logo} has no image of its own (logo.gif, .bmp, .png or .jpg); logo_1.bmp alone does not load"},
      {head + "<picture name=\"icon\"/>\n" + form + "</skin>",
       "4: picture {icon} has no image of its own (icon.gif, .bmp, .png or .jpg); icon_x2.bmp alone does not load"},
      {head + "<picture name=\"junk\"/>\n" + form + "</skin>", "4: picture {junk}: junk.bmp is not an image the program can read"},
      {head + "<kind name=\"K\">\n<picture key=\"A\" picture=\"main\" rect=\"16 0 0 16\"/>\n</kind>\n" + form + "</skin>",
       "5: rect=\"16 0 0 16\" is inverted"},
      {head + "<kind name=\"K\">\n<picture key=\"A\" picture=\"main\" rect=\"0 0 16 16\" inner=\"4 12 12 4\"/>\n</kind>\n" +
           form + "</skin>",
       "5: inner=\"4 12 12 4\" is inverted"},
      {head + "<kind name=\"K\">\n<picture key=\"A\" picture=\"main\" rect=\"4 4 16 16\" inner=\"2 4 12 12\"/>\n</kind>\n" +
           form + "</skin>",
       "5: inner=\"2 4 12 12\" does not lie inside rect=\"4 4 16 16\""},
      {head + "<kind name=\"K\">\n<picture key=\"A\" picture=\"main\" rect=\"0 0 16 16\" inner=\"4 4 12 17\"/>\n</kind>\n" +
           form + "</skin>",
       "5: inner=\"4 4 12 17\" does not lie inside rect=\"0 0 16 16\""},
      {head + "<kind name=\"K\">\n<picture key=\"A\" picture=\"main\" rect=\"0 0 33 32\"/>\n</kind>\n" + form + "</skin>",
       "5: rect=\"0 0 33 32\" reaches beyond picture {main}, which is 32 x 32 pixels"},
      {head + "<kind name=\"K\">\n<picture key=\"A\" picture=\"main\" rect=\"0 20 8 40\"/>\n</kind>\n" + form + "</skin>",
       "5: rect=\"0 20 8 40\" reaches beyond picture {main}, which is 32 x 32 pixels"},
      // Font descriptions: four whole numbers, then the face.
      {head + "<font name=\"g\" description=\"9 1 0 Tahoma\"/>\n" + form + "</skin>",
       "4: font {g}: description=\"9 1 0 Tahoma\" must be the height in points, bold, italic and underline as "
       "whole numbers, then the face name"},
      {head + "<font name=\"g\" description=\"9pt 1 0 0 Tahoma\"/>\n" + form + "</skin>",
       "4: font {g}: description=\"9pt 1 0 0 Tahoma\" must be"},
      {head + "<font name=\"g\" description=\"\"/>\n" + form + "</skin>", "4: font {g}: description=\"\" must be"},
      {head + "<font name=\"g\" description=\"2000 0 0 0 Tahoma\"/>\n" + form + "</skin>",
       "4: font {g}: a height of 2000 points is more than 2048 pixels"},
      {head + "<font name=\"g\" description=\"9 0 0 0 " + std::string(32, 'F') + "\"/>\n" + form + "</skin>",
       "4: font {g}: the face name {" + std::string(32, 'F') + "} is longer than 31 characters"},
  };
  // Every case reuses bad.xml and bad.skin, overwriting the source each time.
  for (const Case& c : cases) {
    test::write_file(dir_.file("bad.xml"), c.source);
    EXPECT_EQ(compile(dir_.file("bad.xml"), dir_.file("bad.skin")), 1) << c.error;
    EXPECT_THAT(err_.str(), HasSubstr(dir_.file("bad.xml") + ":" + c.error));
    // A refusal must leave no output file behind, not even a partial archive.
    EXPECT_FALSE(test::file_exists(dir_.file("bad.skin"))) << c.error;
  }

  // One key may carry one value of each type.
  test::write_file(dir_.file("good.xml"), head + "<form name=\"F\">\n<int key=\"Normal\" value=\"1\"/>\n"
                                                 "<color key=\"Normal\" value=\"#000000\"/>\n"
                                                 "<font key=\"Normal\" font=\"f\"/>\n</form>\n</skin>");
  // Unlike the duplicate int case, one key may hold an int, a colour and a font at once.
  EXPECT_EQ(compile(dir_.file("good.xml"), dir_.file("good.skin")), 0) << err_.str();

  // At the limits: a face name without a face, signs, a rectangle that ends at the
  // picture's edge, an empty inner rectangle, a picture variant beside the picture itself.
  test::write_file(dir_.file("main_x2.bmp"), test::pictures::make_bmp24(skinner::Bitmap(64, 64)));
  // The source has no app attribute. Font f has leading spaces, signed numbers and no face. Font
  // g's height of 1536 is accepted where 2000 is refused, and its face is exactly 31 characters.
  // Rectangle B is empty at the picture's far corner.
  test::write_file(dir_.file("edge.xml"),
                   "<skin>\n<picture name=\"main\"/>\n<font name=\"f\" description=\"  -9 +1 0 0\"/>\n"
                   "<font name=\"g\" description=\"1536 0 0 0 " + std::string(31, 'F') + "\"/>\n"
                   "<form name=\"F\">\n<picture key=\"A\" picture=\"main\" rect=\"0 0 32 32\" inner=\"16 16 16 16\"/>\n"
                   "<picture key=\"B\" picture=\"main\" rect=\"32 32 32 32\"/>\n</form>\n</skin>");
  EXPECT_EQ(compile(dir_.file("edge.xml"), dir_.file("edge.skin")), 0) << err_.str();
}

// An archive the loader cannot take a blob from is named for what it is, by dump and render
// alike, rather than read as a bare blob with a bad header.
TEST_F(SkinTool, ArchivesWithoutAStoredBlobSayWhy) {
  // The cases below build archives that dump and render must refuse, each with the same one-line
  // reason.
  copy_folder("skins/worked_example");
  ASSERT_EQ(compile(dir_.file("skin.xml"), dir_.file("good.skin")), 0) << err_.str();
  const std::string good = test::read_file(dir_.file("good.skin"));
  liba::ZipFile reader(dir_.wide("good.skin"));
  ASSERT_EQ(reader.next_entry(), u"properties.skin");
  // The blob is cut straight out of the file at its data offset. This works only because the
  // compiler stores entries uncompressed.
  const std::string blob = good.substr(static_cast<std::size_t>(reader.data_offset()), static_cast<std::size_t>(reader.size()));
  const std::string picture = test::read_file(dir_.file("main.bmp"));

  liba::ZipWriter compressed_blob;
  // Method 8 is deflate in ZIP. The payload is not real deflate data, because the tool must refuse
  // on the method alone.
  compressed_blob.add_compressed("properties.skin", "deflated", 8, static_cast<std::uint32_t>(blob.size()), 0);
  liba::ZipWriter compressed_picture_first;
  compressed_picture_first.add_compressed("main.bmp", "deflated", 8, 3126, 0);
  // The blob itself is stored, but a compressed entry comes before it.
  compressed_picture_first.add("properties.skin", blob);
  liba::ZipWriter streamed_blob;  // deflated on the fly: the local header holds no sizes
  liba::ZipWriter::Layout streamed;
  streamed.data_descriptor = true;
  streamed_blob.add_compressed("properties.skin", "deflated", 8, static_cast<std::uint32_t>(blob.size()), 0, streamed);
  // Every entry here is stored, but none has a name ending in .skin.
  liba::ZipWriter no_blob;
  no_blob.add("main.bmp", picture);
  no_blob.add("readme.txt", std::string_view("a skin without its blob"));

  struct Case {
    const char* what;
    std::string bytes;
    std::string reason;
  };
  // The cut case keeps 100 bytes past the blob's start, so the archive loses the rest of the blob
  // and its whole central directory.
  const Case cases[] = {
      {"compressed blob", compressed_blob.finish_string(), ": the archive's entries are compressed; a skin archive stores them"},
      {"compressed entry before the blob", compressed_picture_first.finish_string(), ": the archive's entries are compressed"},
      {"streamed blob", streamed_blob.finish_string(), ": the archive's entries are compressed"},
      {"no blob", no_blob.finish_string(), ": the archive holds no skin blob (no entry whose name ends in .skin)"},
      {"cut inside the blob", good.substr(0, static_cast<std::size_t>(reader.data_offset()) + 100),
       ": the archive is damaged: no entry can be read at byte 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir_.file("case.skin");
    test::write_file(path, c.bytes);
    std::ostringstream out, err;
    // None of these may fall back to reading the file as a bare blob, which would produce the
    // "malformed" wording checked next.
    EXPECT_EQ(skintool::dump_skin(path, out, err), 1);
    EXPECT_THAT(err.str(), HasSubstr(path + c.reason));
    EXPECT_THAT(err.str(), testing::Not(HasSubstr("malformed")));
    err.str("");
    // render_skin goes through the same archive reading and must report the same reason.
    EXPECT_EQ(skintool::render_skin({path, "FormMain", "--screen", "240x320", "--png", dir_.file("o.png")}, err), 1);
    const std::string message = err.str();
    EXPECT_THAT(message, HasSubstr(path + c.reason));
    // The refusal must be a single line.
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1);
  }
}

// A missing file is reported as unopenable. A five-byte file is read as a bare blob and refused
// with its size. No arguments, or compile with only one operand, return status 2.
TEST_F(SkinTool, MalformedSkinsAndUsage) {
  std::ostringstream out, err;
  EXPECT_EQ(skintool::run_skin_tool({"dump", dir_.file("missing.skin")}, out, err), 1);
  EXPECT_THAT(err.str(), HasSubstr(dir_.file("missing.skin") + ": cannot be opened"));
  test::write_file(dir_.file("short.skin"), "hello");
  err.str("");
  EXPECT_EQ(skintool::run_skin_tool({"dump", dir_.file("short.skin")}, out, err), 1);
  EXPECT_THAT(err.str(), HasSubstr(dir_.file("short.skin") + ": malformed skin: the blob is 5 bytes"));
  EXPECT_EQ(skintool::run_skin_tool({}, out, err), 2);
  EXPECT_EQ(skintool::run_skin_tool({"compile", "only-one"}, out, err), 2);
  // None of these failures writes anything to standard output.
  EXPECT_EQ(out.str(), "");
}

// Both --version and --help succeed, write only to standard output and leave err empty.
TEST_F(SkinTool, HelpAndVersionAnswerOnStandardOutput) {
  std::ostringstream out, err;
  EXPECT_EQ(skintool::run_skin_tool({"--version"}, out, err), 0);
  EXPECT_EQ(out.str(), "tunewell-skin " TUNEWELL_VERSION "\n");
  out.str("");
  EXPECT_EQ(skintool::run_skin_tool({"--help"}, out, err), 0);
  EXPECT_THAT(out.str(), testing::StartsWith("usage: tunewell-skin"));
  EXPECT_EQ(err.str(), "");
}

}  // namespace
