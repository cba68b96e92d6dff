/*
 * Drives PropertiesImpl, the loader and query layer over one skin file, through files that the
 * SkinFiles fixture writes into a scratch directory. Each test builds a PropertiesImpl from a
 * path, a screen size and a device kind. Construction validates the header, settles the scale and
 * loads the pictures, and later calls to find_form, find_node and the typed find_* getters answer
 * from that state. The tests cover a byte-exact worked example, header checks, scale choice,
 * check_version, the choice among form variants, lookup caches and counters, auto-control lists,
 * fatal reports that end the process, and skins stored in zip archives.
 */
#include "skinner/skin/properties_impl.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>

#include "foundation/text.h"
#include "platform/bytes/byte_order.h"
#include "skinner/skin/skin_blob.h"
#include "tests/skinner/skin/skin_test_support.h"

namespace properties_impl_test {

using skinner::DeviceKind;
using skinner::Point;
using skinner::PropertiesImpl;
using skinner::SkinModel;
using skinner::SkinSizeEntry;
using skintest::SkinFiles;

// The worked example of the skin format, byte for byte as the format's table gives it:
// one form "FormMain" (Fullscreen 1, Size 240 x 294), one control "Play" with a picture
// cut from "main", designed for 240 x 320 on Pocket PC.
std::string worked_example_blob() {
  // The example is 798 bytes. Every byte not set below stays zero, and those zeros end each string
  // written with str.
  std::string b(798, '\0');
  // Multi-byte values are stored little-endian at byte offsets, whatever the host's byte order.
  auto u16 = [&](std::size_t at, std::uint16_t v) { platform::store_le16(b.data() + at, v); };
  auto u32 = [&](std::size_t at, std::uint32_t v) { platform::store_le32(b.data() + at, v); };
  // Writes s one UTF-16 unit at a time with no terminator of its own; the zeros already in b end
  // it.
  auto str = [&](std::size_t at, std::u16string_view s) {
    for (char16_t c : s) u16(at, c), at += 2;
  };
  // The header opens with these four units, and changing byte 0 makes a blob invalid, as
  // HeaderChecks shows.
  str(0, u"\u0421\u043A\u0438\u043D");
  // The application id field starts at byte 8, and check_version compares its argument against
  // this text.
  str(8, u"Tunewell_1.00");
  u32(72, 560);
  u32(76, 0);
  u32(80, 1);
  u32(84, 0);
  u32(88, 540);
  u32(92, 240);
  u32(96, 320);
  // Device kinds "P": the skin accepts Pocket PC devices only.
  str(476, u"P");
  // The name of picture 0, "main", sits right after the first 540 bytes, which HeaderChecks
  // requires as a minimum size. The loader looks for a main.* file beside the skin.
  str(540, u"main");
  // FormNode at 560.
  u32(560 + 8, 722);
  // The two offset pairs bound the form's tables. 688..696 holds one 8-byte integer entry and
  // 696..702 one 6-byte point entry, matching the node sizes the log reports.
  u32(560 + 12, 688);
  u32(560 + 16, 696);
  u32(560 + 20, 696);
  u32(560 + 24, 702);
  // The form's control tree starts at the node built at 628.
  u32(560 + 60, 628);
  // ControlNode at 628.
  u32(628 + 8, 740);
  // The control's table bounds 702..722 hold exactly one 20-byte picture entry.
  u32(628 + 36, 702);
  u32(628 + 40, 722);
  // Entries.
  u16(688, 750);
  u32(692, 1);
  // Point entry: key "Size" at 772, then x = 240 and y = 294 as 16-bit units.
  u16(696, 772);
  u16(698, 240);
  u16(700, 294);
  // Picture entry: key "Picture" at 782. The four units of 32 give p3 and p4 = (32, 32), which the
  // tests read back, and the other bytes stay zero, so p1 stays (0, 0).
  u16(702, 782);
  u16(704 + 8, 32);
  u16(704 + 10, 32);
  u16(704 + 12, 32);
  u16(704 + 14, 32);
  str(722, u"FormMain");
  str(740, u"Play");
  str(750, u"Fullscreen");
  str(772, u"Size");
  str(782, u"Picture");
  return b;
}

// Writes the example and copies the main.bmp fixture beside it, since a bare blob looks for its
// pictures in its own directory.
class WorkedExample : public SkinFiles {
 protected:
  void SetUp() override {
    path_ = write("example.skin", worked_example_blob());
    copy_fixture("skins/worked_example/main.bmp", "main.bmp");  // a bare blob finds it beside
  }
  std::u16string path_;
};

// At a screen equal to the design size the scale is 1. The work area is the screen less 52 rows
// per unit of scale: 320 − 52 = 268 here, 640 − 104 = 536 at scale 2, and 240 − 52 = 188 in the
// variant test.
TEST_F(WorkedExample, AnswersOnA240By320PocketPc) {
  PropertiesImpl skin(path_, {240, 320}, DeviceKind::pocket_pc);
  ASSERT_TRUE(skin.is_valid());
  EXPECT_EQ(skin.scale(), 1);
  EXPECT_EQ(skin.work_area_size(), Point(240, 268));
  EXPECT_TRUE(skin.check_version(u"Tunewell_1.00", {240, 320}));

  const std::uint32_t form = skin.find_form(u"FormMain");
  EXPECT_EQ(form, 560u);
  // choice_text records the forms looked at by the last variant choice. Here it holds only
  // FormMain, with its Size and an empty Devices field marked good_for_device.
  EXPECT_EQ(skin.choice_text(), u"+FormMain Size=240 294 Devices= good_for_device\n");
  EXPECT_EQ(skin.find_point(form, u"Size"), Point(240, 294));
  EXPECT_EQ(skin.find_integer(form, u"Fullscreen"), 1);

  // A control lookup takes the form kind and the control name, and it returns the control node's
  // offset.
  const std::uint32_t play = skin.find_node(u"FormMain", u"Play");
  EXPECT_EQ(play, 628u);
  auto picture = skin.find_picture(play, u"Picture");
  ASSERT_TRUE(picture);
  EXPECT_TRUE(picture->has_bitmap());
  EXPECT_EQ(picture->bitmap_size(), Point(32, 32));
  EXPECT_EQ(picture->p1(), Point(0, 0));
  EXPECT_EQ(picture->p3(), Point(32, 32));
  EXPECT_EQ(picture->p4(), Point(32, 32));
  EXPECT_EQ(picture->fill_mode(), 0);
}

// A doubled screen gives scale 2. Size 240 x 294 becomes 480 x 588, and the bitmap and its corner
// points double with it.
TEST_F(WorkedExample, AnswersOnA480By640PocketPcAtScale2) {
  PropertiesImpl skin(path_, {480, 640}, DeviceKind::pocket_pc);
  ASSERT_TRUE(skin.is_valid());
  EXPECT_EQ(skin.scale(), 2);
  EXPECT_EQ(skin.work_area_size(), Point(480, 536));
  const std::uint32_t form = skin.find_form(u"FormMain");
  EXPECT_EQ(skin.find_point(form, u"Size"), Point(480, 588));
  ASSERT_EQ(skin.pictures().size(), 1u);
  EXPECT_EQ(skin.pictures()[0].bitmap_size(), Point(64, 64));  // magnified twice
  auto picture = skin.find_picture(skin.find_node(u"FormMain", u"Play"), u"Picture");
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->p4(), Point(64, 64));
}

// The same blob without main.* beside it: a picture that fails to load makes the whole skin
// invalid, and check_version then refuses it too.
TEST_F(SkinFiles, MissingPictureMakesTheSkinInvalid) {
  const std::u16string path = write("example.skin", worked_example_blob());  // no main.* beside it
  PropertiesImpl skin(path, {240, 320}, DeviceKind::pocket_pc);
  EXPECT_FALSE(skin.is_valid());
  EXPECT_FALSE(skin.check_version(u"Tunewell_1.00", {240, 320}));
}

// ---------------------------------------------------------------------------------------
// The header and the choice of scale.

TEST_F(SkinFiles, HeaderChecks) {
  // good is a valid blob, and each case spoils one thing in a copy. The application id holds 32
  // units from byte 8 and the device kinds 32 units from byte 476, and each needs its terminator
  // inside its field.
  const std::string good = skintest::bytes_of(skintest::blob_of(skintest::one_form({{240, 320}})));
  struct Case {
    const char* what;
    std::string bytes;
    bool valid;
  };
  std::string id_full = good;
  for (int i = 0; i < 32; ++i) id_full[8 + 2 * i] = 'A';  // 32 non-zero units
  std::string id_after = good;
  // "Tunewell_1.00" is 13 units, so unit 20 lies past its terminator. Every unit after the
  // terminator must be zero.
  id_after[8 + 2 * 20] = 'X';  // a unit after the terminator of "Tunewell_1.00"
  std::string devices_full = good;
  for (int i = 0; i < 32; ++i) devices_full[476 + 2 * i] = 'P';
  std::string magic = good;
  magic[0] = 0x22;
  const Case cases[] = {
      {"as written", good, true},
      {"539 bytes", good.substr(0, 539), false},
      {"empty file", "", false},
      {"application id without terminator", id_full, false},
      {"non-zero unit after the application id", id_after, false},
      {"device kinds without terminator", devices_full, false},
      {"wrong magic", magic, false},
  };
  // check_version with an empty id and screen (0, 0) compares neither, as CheckVersion shows, so
  // here it reports validity alone.
  for (const Case& c : cases) {
    PropertiesImpl skin(write("h.skin", c.bytes), {240, 320}, DeviceKind::pocket_pc);
    EXPECT_EQ(skin.is_valid(), c.valid) << c.what;
    EXPECT_EQ(skin.check_version(u"", {0, 0}), c.valid) << c.what;
  }
  // A path with no file behind it gives an invalid skin.
  PropertiesImpl missing(dir_.wide("none.skin"), {240, 320}, DeviceKind::pocket_pc);
  EXPECT_FALSE(missing.is_valid());
}

// The constructor's screen picks the scale from the design sizes. Exact matches are sought across
// every entry at scale 1, then at scale 2, then at scale 3. With none, the best fit wastes least:
// 500 x 700 against 240 x 320 gives 2, because scale 3 would need 720 x 960. A turned screen, a
// zero first entry, a (0, 0) screen or extreme sizes leave the scale at 1.
TEST_F(SkinFiles, ScaleChoice) {
  struct Case {
    const char* what;
    Point screen;
    std::vector<SkinSizeEntry> sizes;
    std::u16string devices;
    int scale;
  };
  const Case cases[] = {
      {"scale 1 is tried with every entry before scale 2", {480, 640}, {{240, 320}, {480, 640}}, u"P", 1},
      {"exact match at scale 2", {480, 640}, {{240, 320}}, u"P", 2},
      {"exact match at scale 3", {720, 960}, {{240, 320}}, u"", 3},
      {"nothing fits: scale stays 1", {320, 240}, {{240, 320}}, u"P", 1},
      {"best fit: the least waste", {500, 700}, {{240, 320}}, u"P", 2},
      {"best fit weighs the width by the screen height", {250, 1000}, {{240, 320}, {120, 400}}, u"P", 2},
      {"no design size in entry 0: scale 1", {480, 640}, {{0, 0}, {240, 320}}, u"P", 1},
      {"screen (0, 0): scale 1", {0, 0}, {{240, 320}}, u"P", 1},
      {"absurd design sizes", {480, 640}, {{INT_MAX, INT_MAX}, {INT_MIN, INT_MIN}, {-1, 1}}, u"P", 1},
  };
  for (const Case& c : cases) {
    PropertiesImpl skin(write_blob("s.skin", skintest::one_form(c.sizes, c.devices)), c.screen, DeviceKind::pocket_pc);
    ASSERT_TRUE(skin.is_valid()) << c.what;
    EXPECT_EQ(skin.scale(), c.scale) << c.what;
  }
}

// check_version takes its own screen, independent of the 240 x 320 given to the constructor. It
// needs the exact id when one is given, and the device kind in the skin's list or an empty list.
// The screen must equal a design size times a small factor: 176 x 220 × 4 = 704 x 880 passes,
// while 100 x 100 × 5 = 500 x 500 fails. With no design size any screen passes.
TEST_F(SkinFiles, CheckVersion) {
  struct Case {
    const char* what;
    std::vector<SkinSizeEntry> sizes;
    std::u16string devices;
    DeviceKind device;
    std::u16string app;
    Point screen;
    bool result;
  };
  const auto P = DeviceKind::pocket_pc;
  const auto S = DeviceKind::smartphone;
  const Case cases[] = {
      {"design size", {{240, 320}}, u"P", P, u"Tunewell_1.00", {240, 320}, true},
      {"design size twice", {{240, 320}}, u"P", P, u"Tunewell_1.00", {480, 640}, true},
      {"four times, second entry", {{100, 100}, {176, 220}}, u"S", S, u"Tunewell_1.00", {704, 880}, true},
      {"five times is too much", {{100, 100}}, u"P", P, u"Tunewell_1.00", {500, 500}, false},
      {"turned screen", {{240, 320}}, u"P", P, u"Tunewell_1.00", {320, 240}, false},
      {"id in other letter case", {{240, 320}}, u"P", P, u"tunewell_1.00", {240, 320}, false},
      {"other id", {{240, 320}}, u"P", P, u"Tunewell_1.01", {240, 320}, false},
      {"empty id is not compared", {{240, 320}}, u"P", P, u"", {240, 320}, true},
      {"screen (0, 0)", {{240, 320}}, u"P", P, u"Tunewell_1.00", {0, 0}, true},
      {"Smartphone skin on a Pocket PC", {{240, 320}}, u"S", P, u"Tunewell_1.00", {240, 320}, false},
      {"Pocket PC skin on a Smartphone", {{240, 320}}, u"P", S, u"Tunewell_1.00", {240, 320}, false},
      {"no device kinds: both", {{240, 320}}, u"", S, u"Tunewell_1.00", {240, 320}, true},
      {"no design size: any screen", {}, u"P", P, u"Tunewell_1.00", {123, 456}, true},
  };
  for (const Case& c : cases) {
    PropertiesImpl skin(write_blob("v.skin", skintest::one_form(c.sizes, c.devices)), {240, 320}, c.device);
    ASSERT_TRUE(skin.is_valid()) << c.what;
    EXPECT_EQ(skin.check_version(c.app, c.screen), c.result) << c.what;
  }
}

// ---------------------------------------------------------------------------------------
// Form variants.

SkinModel two_variants(int wide_fullscreen) {
  SkinModel m;
  m.app_id = u"Tunewell_1.00";
  m.sizes = {{320, 240}};
  m.forms[u"FormMain"].properties.points[u"Size"].value = {240, 294};
  m.forms[u"FormMainWide"].properties.points[u"Size"].value = {320, 214};
  if (wide_fullscreen) m.forms[u"FormMainWide"].properties.integers[u"Fullscreen"].value = 1;
  m.forms[u"FormAbout"].properties.integers[u"Fullscreen"].value = 1;
  return m;
}

TEST_F(SkinFiles, VariantChoiceUsesTheWorkAreaUnlessFullscreen) {
  PropertiesImpl fits_nothing(write_blob("a.skin", two_variants(0)), {320, 240}, DeviceKind::pocket_pc);
  ASSERT_TRUE(fits_nothing.is_valid());
  EXPECT_EQ(fits_nothing.work_area_size(), Point(320, 188));
  // With no variant fitting, find_form ends the process with a message naming the kind and the
  // work area.
  EXPECT_DEATH(fits_nothing.find_form(u"FormMain"), "has no form \\{FormMain\\} for workarea_size=320 188");

  PropertiesImpl skin(write_blob("b.skin", two_variants(1)), {320, 240}, DeviceKind::pocket_pc);
  const std::uint32_t form = skin.find_form(u"FormMain");
  ASSERT_NE(form, 0u);
  // The chosen node's name shows which variant answered the kind FormMain.
  EXPECT_EQ(skin.blob().string_at(skin.blob().name(form)), u"FormMainWide");
  // The balanced tree holds FormMain at its root, FormAbout left and FormMainWide right.
  EXPECT_EQ(skin.choice_text(),
            u"+FormMain Size=240 294 Devices= good_for_device\n"
            u"-FormAbout\n"
            u"+FormMainWide Size=320 214 Devices= good_for_device\n");
}

TEST_F(SkinFiles, VariantChoiceByDeviceSizeAndPrefix) {
  // A 240 x 320 screen gives a 240 x 268 work area. Among forms whose names begin with the kind,
  // those wider than 240 (FormMainTooBig) or meant for another device (FormMainPhone on Pocket PC)
  // drop out. The widest of the rest wins and height breaks the tie, so FormMainTall at 230 x 120
  // beats FormMainBig at 230 x 100.
  SkinModel m;
  m.forms[u"FormMain"].properties.points[u"Size"].value = {200, 100};
  m.forms[u"FormMainBig"].properties.points[u"Size"].value = {230, 100};
  m.forms[u"FormMainPhone"].properties.points[u"Size"].value = {240, 100};
  m.forms[u"FormMainPhone"].properties.strings[u"Devices"].value = u"S";
  m.forms[u"FormMainTall"].properties.points[u"Size"].value = {230, 120};
  m.forms[u"FormMainTooBig"].properties.points[u"Size"].value = {241, 100};
  m.forms[u"FormX"].properties.points[u"Size"].value = {10, 10};
  const std::u16string path = write_blob("c.skin", m);
  auto chosen = [](PropertiesImpl& skin, std::u16string_view kind) {
    return skin.blob().string_at(skin.blob().name(skin.find_form(kind)));
  };

  PropertiesImpl ppc(path, {240, 320}, DeviceKind::pocket_pc);
  EXPECT_EQ(chosen(ppc, u"FormMain"), u"FormMainTall");  // widest that fits, then tallest
  EXPECT_EQ(chosen(ppc, u"FormMai"), u"FormMainTall");   // a shorter kind chooses among all
  EXPECT_NE(ppc.choice_text().find(u"+FormMainPhone Size=240 100 Devices=S\n"), std::u16string::npos);
  EXPECT_NE(ppc.choice_text().find(u"+FormMainTooBig Size=241 100 Devices= good_for_device\n"), std::u16string::npos);
  EXPECT_NE(ppc.choice_text().find(u"-FormX\n"), std::u16string::npos);
  // FormX does not begin with "FormMain", so it answers only its own kind.
  EXPECT_EQ(chosen(ppc, u"FormX"), u"FormX");
  EXPECT_NE(ppc.choice_text().find(u"-FormMainBig\n"), std::u16string::npos);

  PropertiesImpl phone(path, {240, 320}, DeviceKind::smartphone);
  // On a Smartphone the 240-wide FormMainPhone becomes eligible and wins by width.
  EXPECT_EQ(chosen(phone, u"FormMain"), u"FormMainPhone");
}

TEST_F(SkinFiles, EqualSizesGoToTheFormVisitedLater) {
  SkinModel m;
  // Three equal 100 x 100 forms, all of which match the kind "Form".
  for (const char16_t* name : {u"FormA", u"FormB", u"FormC"}) m.forms[name].properties.points[u"Size"].value = {100, 100};
  PropertiesImpl skin(write_blob("t.skin", m), {240, 320}, DeviceKind::pocket_pc);
  // Pre-order of the balanced tree: FormB, FormA, FormC.
  EXPECT_EQ(skin.blob().string_at(skin.blob().name(skin.find_form(u"Form"))), u"FormC");
}

// ---------------------------------------------------------------------------------------
// Lookups, caches and counters.

TEST_F(SkinFiles, LookupsUseTheOneEntryCaches) {
  // The support model already gives FormMain a control Play with Value 10. The additions bring a
  // second control, a second form and two kinds, so each one-entry cache has to switch.
  SkinModel m = skintest::one_form({{240, 320}});
  m.forms[u"FormMain"].controls[u"Stop"].properties.integers[u"Value"].value = 20;
  m.forms[u"FormOther"].controls[u"Play"].properties.integers[u"Value"].value = 30;
  m.kinds[u"ScrollUp"].properties.integers[u"Value"].value = 40;
  m.kinds[u"ScrollDown"].properties.integers[u"Value"].value = 50;
  PropertiesImpl skin(write_blob("k.skin", m), {240, 320}, DeviceKind::pocket_pc);
  ASSERT_TRUE(skin.is_valid());

  const std::uint32_t play = skin.find_node(u"FormMain", u"Play");
  // The first lookup searched, so the comparison counter moved. Repeating the same form and
  // control must hit both caches and compare nothing.
  const std::uint32_t compares = skin.compare_counter();
  EXPECT_GT(compares, 0u);
  EXPECT_EQ(skin.find_node(u"FormMain", u"Play"), play);  // both caches hit: no search
  EXPECT_EQ(skin.compare_counter(), compares);
  EXPECT_EQ(skin.property_counter(), 2u);

  EXPECT_EQ(skin.find_integer(skin.find_node(u"FormMain", u"Stop"), u"Value"), 20);
  EXPECT_EQ(skin.find_integer(skin.find_node(u"FormOther", u"Play"), u"Value"), 30);  // another form: control cache cleared
  EXPECT_EQ(skin.find_integer(skin.find_node(u"FormMain", u"Play"), u"Value"), 10);
  EXPECT_EQ(skin.find_integer(skin.find_node(u"", u"ScrollUp"), u"Value"), 40);
  EXPECT_EQ(skin.find_integer(skin.find_node(u"", u"ScrollDown"), u"Value"), 50);
  EXPECT_EQ(skin.find_integer(skin.find_node(u"", u"ScrollUp"), u"Value"), 40);
  // found_property_counter rises only when a key is found: a missing key leaves it unchanged, and
  // a present one adds 1.
  const std::uint32_t found = skin.found_property_counter();
  EXPECT_EQ(skin.find_integer(play, u"Missing"), std::nullopt);
  EXPECT_EQ(skin.found_property_counter(), found);
  EXPECT_EQ(skin.find_integer(play, u"Value"), 10);
  EXPECT_EQ(skin.found_property_counter(), found + 1);

  // An empty kind name finds nothing and reports nothing.
  EXPECT_EQ(skin.find_node(u"", u""), 0u);
  EXPECT_EQ(skin.find_integer(0, u"Value"), std::nullopt);

  // reset_counters brings all three counters back to zero.
  skin.reset_counters();
  EXPECT_EQ(skin.compare_counter() + skin.property_counter() + skin.found_property_counter(), 0u);
}

TEST_F(SkinFiles, AutoControls) {
  SkinModel m = skintest::one_form({});
  m.forms[u"FormMain"].controls[u"btnB"];
  m.forms[u"FormMain"].auto_controls = {{u"btnB", u"Auto.Button", {}}, {u"Play", u"Auto.Frame", {}}};
  PropertiesImpl skin(write_blob("a.skin", m), {240, 320}, DeviceKind::pocket_pc);
  // Auto-controls are read back by index in their stored order, and an index past the count gives
  // an empty pair.
  EXPECT_EQ(skin.auto_control_count(u"FormMain"), 2u);
  using Pair = std::pair<std::u16string, std::u16string>;
  EXPECT_EQ(skin.auto_control(u"FormMain", 0), Pair(u"btnB", u"Auto.Button"));
  EXPECT_EQ(skin.auto_control(u"FormMain", 1), Pair(u"Play", u"Auto.Frame"));
  EXPECT_EQ(skin.auto_control(u"FormMain", 2), Pair());
}

// ---------------------------------------------------------------------------------------
// Fatal reports: the message goes to stderr (and the message box) as "place: message".

TEST_F(SkinFiles, FatalReports) {
  // Each EXPECT_EXIT runs the call in a child process. The child must exit with code 1 and print
  // "function: message", with the skin path in UTF-8.
  const std::u16string path = write_blob("f.skin", skintest::one_form({{240, 320}}));
  const std::string p = liba::utf16_to_utf8(path);
  PropertiesImpl skin(path, {240, 320}, DeviceKind::pocket_pc);
  using testing::HasSubstr;
  EXPECT_EXIT(skin.find_node(u"FormMain", u"btnNone"), testing::ExitedWithCode(1),
              HasSubstr("report_no_control: Skin file {" + p + "} form {FormMain} has no control {btnNone}"));
  EXPECT_EXIT(skin.find_node(u"FormNone", u"Play"), testing::ExitedWithCode(1),
              HasSubstr("report_no_control: Skin file {" + p + "} form {FormNone} has no control {Play}"));
  EXPECT_EXIT(skin.find_node(u"", u"KindNone"), testing::ExitedWithCode(1),
              HasSubstr("report_no_form: Skin file {" + p + "} has no kind {KindNone}"));
  // A missing form's report adds the work area and then every form of the skin, one per line after
  // '-'.
  EXPECT_EXIT(skin.find_form_properties(u"FormNone"), testing::ExitedWithCode(1),
              HasSubstr("report_no_form: Skin file {" + p +
                        "} has no form {FormNone} for workarea_size=240 268. list of all forms:\n-FormMain\n"));
  EXPECT_EXIT(skin.auto_control_count(u"FormNone"), testing::ExitedWithCode(1), HasSubstr("has no form {FormNone}"));

  // A file that is not a skin is invalid, and querying it with no check_version first ends the
  // process through report_no_skin.
  PropertiesImpl invalid(write("bad.skin", "not a skin"), {240, 320}, DeviceKind::pocket_pc);
  EXPECT_EXIT(invalid.find_node(u"FormMain", u"Play"), testing::ExitedWithCode(1),
              HasSubstr("report_no_skin: Skin file {" + liba::utf16_to_utf8(dir_.wide("bad.skin")) +
                        "} was invalid, but no check_version performed"));
  EXPECT_EXIT(invalid.find_form(u"FormMain"), testing::ExitedWithCode(1), HasSubstr("report_no_skin"));
}

// ---------------------------------------------------------------------------------------
// Archives.

TEST_F(SkinFiles, ArchiveUsesTheFirstSkinEntry) {
  // The archive's first entry ending in .skin, in any letter case and inside a directory, is the
  // one used. Value 10 shows that First.SKIN was read rather than second.skin with 99, and
  // readme.txt is passed over.
  SkinModel first = skintest::one_form({{240, 320}});
  SkinModel second = skintest::one_form({{240, 320}});
  second.forms[u"FormMain"].controls[u"Play"].properties.integers[u"Value"].value = 99;
  const std::string zip = skintest::stored_zip({{"readme.txt", "hello"},
                                                {"dir/First.SKIN", skintest::bytes_of(skintest::blob_of(first))},
                                                {"second.skin", skintest::bytes_of(skintest::blob_of(second))}});
  PropertiesImpl skin(write("z.skin", zip), {240, 320}, DeviceKind::pocket_pc);
  ASSERT_TRUE(skin.is_valid());
  EXPECT_EQ(skin.find_integer(skin.find_node(u"FormMain", u"Play"), u"Value"), 10);
}

TEST_F(SkinFiles, ArchiveEntryShorterThanItsHeaderIsInvalid) {
  const std::string blob = skintest::bytes_of(skintest::blob_of(skintest::one_form({{240, 320}})));
  // The stored entry claims 100 bytes more than the blob it carries, and the second file cuts the
  // archive 300 bytes short. Both must give an invalid skin.
  const std::string zip = skintest::stored_zip({{"p.skin", blob}}, 0, static_cast<std::uint32_t>(blob.size() + 100));
  PropertiesImpl skin(write("short.skin", zip), {240, 320}, DeviceKind::pocket_pc);
  EXPECT_FALSE(skin.is_valid());
  PropertiesImpl cut(write("cut.skin", zip.substr(0, zip.size() - 300)), {240, 320}, DeviceKind::pocket_pc);
  EXPECT_FALSE(cut.is_valid());
}

}  // namespace
