#include "tools/skin/skin_tool.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "foundation/text.h"
#include "foundation/zip_file.h"
#include "skinner/skin/properties_impl.h"
#include "tests/support/test_support.h"
#include "tools/skin/zip_writer.h"

namespace {

using skinner::DeviceKind;
using skinner::Point;
using skinner::PropertiesImpl;
using testing::HasSubstr;

// A copy of a fixture skin folder, with the registry and the log kept private.
class SkinTool : public ::testing::Test {
 protected:
  void copy_folder(const std::string& fixture) {
    for (const auto& entry : std::filesystem::directory_iterator(test::fixture(fixture)))
      std::filesystem::copy_file(entry.path(), dir_.file(entry.path().filename().string()));
  }
  int compile(const std::string& source, const std::string& output) {
    err_.str("");
    return skintool::compile_skin(source, output, err_);
  }
  std::string dump(const std::string& skin) {
    std::ostringstream out;
    err_.str("");
    EXPECT_EQ(skintool::dump_skin(skin, out, err_), 0) << err_.str();
    return out.str();
  }
  std::u16string wide(const std::string& path) { return liba::utf8_to_utf16(path); }

  test::TempDir config_;
  test::ScopedEnv xdg_{"XDG_CONFIG_HOME", config_.path()};
  test::ScopedEnv log_{"TUNEWELL_LOG", std::nullopt};
  test::TempDir dir_;
  std::ostringstream err_;
};

TEST_F(SkinTool, CompiledWorkedExampleLoadsAndAnswers) {
  copy_folder("skins/worked_example");
  ASSERT_EQ(compile(dir_.file("skin.xml"), dir_.file("example.skin")), 0) << err_.str();
  std::filesystem::remove(dir_.file("main.bmp"));  // the picture now comes from the archive

  PropertiesImpl small(dir_.wide("example.skin"), {240, 320}, DeviceKind::pocket_pc);
  ASSERT_TRUE(small.is_valid());
  EXPECT_TRUE(small.check_version(u"Tunewell_1.00", {240, 320}));
  EXPECT_EQ(small.scale(), 1);
  EXPECT_EQ(small.work_area_size(), Point(240, 268));
  const std::uint32_t form = small.find_form(u"FormMain");
  EXPECT_EQ(small.choice_text(), u"+FormMain Size=240 294 Devices= good_for_device\n");
  EXPECT_EQ(small.find_point(form, u"Size"), Point(240, 294));

  PropertiesImpl large(dir_.wide("example.skin"), {480, 640}, DeviceKind::pocket_pc);
  ASSERT_TRUE(large.is_valid());
  EXPECT_EQ(large.scale(), 2);
  EXPECT_EQ(large.find_point(large.find_form(u"FormMain"), u"Size"), Point(480, 588));
  EXPECT_EQ(large.pictures().at(0).bitmap_size(), Point(64, 64));
  auto picture = large.find_picture(large.find_node(u"FormMain", u"Play"), u"Picture");
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->p4(), Point(64, 64));
}

TEST_F(SkinTool, ArchiveHoldsTheBlobThenTheGifAndBmpPictures) {
  copy_folder("skins/variants");
  test::write_file(dir_.file("button_8.png"), "not decoded by the compiler");
  std::filesystem::create_directory(dir_.file("out"));
  ASSERT_EQ(compile(dir_.file("skin.xml"), dir_.file("out/v.skin")), 0) << err_.str();

  // PNG and JPEG files are copied beside the archive, not into it.
  EXPECT_EQ(test::read_file(dir_.file("out/button_8.png")), "not decoded by the compiler");
  liba::ZipFile zip(dir_.wide("out/v.skin"));
  std::vector<std::u16string> names;
  for (std::u16string name = zip.next_entry(); !name.empty(); name = zip.next_entry()) {
    names.push_back(name);
    if (name == u"button_1.bmp") {
      std::vector<std::uint8_t> data(static_cast<std::size_t>(zip.size()));
      ASSERT_EQ(zip.read(data.data(), zip.size()), zip.size());
      EXPECT_EQ(std::string(data.begin(), data.end()), test::read_file(dir_.file("button_1.bmp")));
    }
  }
  EXPECT_EQ(names, (std::vector<std::u16string>{u"properties.skin", u"button.bmp", u"button_1.bmp", u"button_x2.bmp"}));

  // The central directory and its end record close the archive: 4 entries.
  const std::string bytes = test::read_file(dir_.file("out/v.skin"));
  const std::size_t end = bytes.size() - 22;
  EXPECT_EQ(bytes.substr(end, 4), "PK\x05\x06");
  EXPECT_EQ(bytes[end + 10], 4);
  EXPECT_EQ(skintool::crc32(reinterpret_cast<const std::uint8_t*>("123456789"), 9), 0xCBF43926u);
}

TEST_F(SkinTool, CompilingIsDeterministicAndDumpCompilesBackToTheSameBytes) {
  for (const char* fixture : {"skins/worked_example", "skins/variants"}) {
    test::TempDir dir;
    for (const auto& entry : std::filesystem::directory_iterator(test::fixture(fixture)))
      std::filesystem::copy_file(entry.path(), dir.file(entry.path().filename().string()));
    ASSERT_EQ(compile(dir.file("skin.xml"), dir.file("a.skin")), 0) << err_.str();
    ASSERT_EQ(compile(dir.file("skin.xml"), dir.file("b.skin")), 0) << err_.str();
    const std::string first = test::read_file(dir.file("a.skin"));
    EXPECT_EQ(first, test::read_file(dir.file("b.skin"))) << fixture;

    // The dump lists every tree sorted by name, so it is also the source reordered.
    test::write_file(dir.file("dumped.xml"), dump(dir.file("a.skin")));
    EXPECT_EQ(err_.str(), "");
    ASSERT_EQ(compile(dir.file("dumped.xml"), dir.file("c.skin")), 0) << err_.str();
    EXPECT_EQ(first, test::read_file(dir.file("c.skin"))) << fixture;
    EXPECT_EQ(dump(dir.file("c.skin")), test::read_file(dir.file("dumped.xml")));
  }
}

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

TEST_F(SkinTool, MalformedSourcesAreRefusedWithFileLineAndReason) {
  test::write_file(dir_.file("main.bmp"), "BM");
  const std::string head = "<skin app=\"Tunewell_1.00\">\n<picture name=\"main\"/>\n<font name=\"f\" description=\"9 0 0 0 A\"/>\n";
  const std::string form = "<form name=\"FormMain\"/>\n";
  // Strings are pooled in sorted order: the A string comes first and runs past 64 KiB.
  const std::string long_strings = "<string key=\"S1\" value=\"" + std::string(30000, 'B') + "\"/>\n" +
                                   "<string key=\"S2\" value=\"" + std::string(40000, 'A') + "\"/>\n";
  struct Case {
    std::string source;
    std::string error;  // after "file:"
  };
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
      {head + "<form name=\"F\">\n" + long_strings + "</form>\n</skin>", "6: key or string value {AAA"},
      {head + "<form name=\"F\">text</form>\n</skin>", "4: unexpected text in <form>"},
  };
  for (const Case& c : cases) {
    test::write_file(dir_.file("bad.xml"), c.source);
    EXPECT_EQ(compile(dir_.file("bad.xml"), dir_.file("bad.skin")), 1) << c.error;
    EXPECT_THAT(err_.str(), HasSubstr(dir_.file("bad.xml") + ":" + c.error));
    EXPECT_FALSE(test::file_exists(dir_.file("bad.skin"))) << c.error;
  }

  // One key may carry one value of each type.
  test::write_file(dir_.file("good.xml"), head + "<form name=\"F\">\n<int key=\"Normal\" value=\"1\"/>\n"
                                                 "<color key=\"Normal\" value=\"#000000\"/>\n"
                                                 "<font key=\"Normal\" font=\"f\"/>\n</form>\n</skin>");
  EXPECT_EQ(compile(dir_.file("good.xml"), dir_.file("good.skin")), 0) << err_.str();
}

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
  EXPECT_EQ(out.str(), "");
}

}  // namespace
