/*
 * Exercises Properties, the getter layer over a PropertiesImpl. Each get_* takes a form kind, a
 * control name (or a kind name with an empty form kind), a key and a default. It returns the
 * stored value scaled and, for strings, translated through the current language file. set_language
 * and load_skin notify each living Refreshable whose skin_properties points at these Properties,
 * and the language survives a new skin. The last test turns logging on and checks the lines that
 * loading and refreshing write.
 */
#include "skinner/skin/properties.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "foundation/log.h"
#include "foundation/paths.h"
#include "foundation/text.h"
#include "foundation/zip_writer.h"
#include "platform/bytes/byte_order.h"
#include "skinner/skin/refreshable.h"
#include "tests/skinner/skin/skin_test_support.h"

namespace properties_test {

using skinner::Color;
using skinner::Cursor;
using skinner::DeviceKind;
using skinner::Point;
using skinner::Properties;
using skinner::SkinModel;

// Designed for 240 x 320, so a 480 x 640 screen gives scale 2.
SkinModel getter_model() {
  // Picture 0 names button, whose bitmap SetUp copies beside the blob, and font index 1 picks the
  // second description. The corner values and the negative position let the tests see each
  // coordinate scaled.
  SkinModel m;
  m.app_id = u"Tunewell_1.00";
  m.devices = u"P";
  m.sizes = {{240, 320}};
  m.pictures = {u"button"};
  m.fonts = {u"9 1 0 0 Tahoma", u"7 0 0 0 Tahoma"};
  skinner::SkinForm& form = m.forms[u"FormMain"];
  form.properties.integers[u"Fullscreen"].value = 1;
  form.properties.integers[u"Delay"].value = 10;
  form.properties.points[u"Size"].value = {240, 294};
  form.properties.pictures[u"Background"].value = {0, {0, 0, 1, 2, 3, 4, 16, 16}, 0};
  skinner::SkinPropertySet& p = form.controls[u"btnPlay"].properties;
  p.integers[u"Value"].value = 10;
  p.integers[u"Huge"].value = 0x40000001;
  p.points[u"Position"].value = {-3, 7};
  p.colors[u"Normal"].value = {0x10, 0x20, 0x30, 0x40};
  p.strings[u"Text"].value = u"Menu_Exit";
  p.strings[u"Title"].value = u"Plain title";
  p.strings[u"Cursor"].value = u"HAND";
  p.strings[u"BadCursor"].value = u"Arrow";
  p.pictures[u"Normal"].value = {0, {1, 2, 3, 4, 5, 6, 7, 8}, 1};
  p.fonts[u"Normal"].value = 1;
  form.auto_controls = {{u"btnPlay", u"Auto.Button", {}}};
  m.kinds[u"ScrollUp"].properties.integers[u"Step"].value = 5;
  return m;
}

class PropertiesTest : public skintest::SkinFiles {
 protected:
  void SetUp() override {
    copy_fixture("skins/variants/button.bmp", "button.bmp");
    path_ = write_blob("skin.skin", getter_model());
  }
  std::u16string path_;
};

// At scale 2, get_int and get_point double stored values, so Value 10 gives 20 and Position (-3,
// 7) gives (-6, 14). get_raw_int, colors and defaults stay as stored.
TEST_F(PropertiesTest, GettersScaleAndTranslate) {
  Properties props(path_, {480, 640}, DeviceKind::pocket_pc);
  ASSERT_TRUE(props.is_valid());
  ASSERT_EQ(props.scale(), 2);
  const std::u16string_view K = u"FormMain", N = u"btnPlay";

  EXPECT_EQ(props.get_int(K, N, u"Value", 7), 20);
  EXPECT_EQ(props.get_raw_int(K, N, u"Value", 7), 10);
  EXPECT_EQ(props.get_int(K, N, u"Missing", 10), 10);  // defaults are neither scaled...
  EXPECT_EQ(props.get_raw_int(K, N, u"Missing", 10), 10);
  EXPECT_EQ(props.get_int(K, N, u"Huge", 0), static_cast<std::int32_t>(0x80000002u));  // wraps, no overflow
  EXPECT_EQ(props.get_point(K, N, u"Position", {}), Point(-6, 14));
  EXPECT_EQ(props.get_point(K, N, u"Missing", {5, 5}), Point(5, 5));
  EXPECT_EQ(props.get_color(K, N, u"Normal", {}), (Color{0x10, 0x20, 0x30, 0x40}));
  EXPECT_EQ(props.get_color(K, N, u"Missing", {1, 2, 3, 4}), (Color{1, 2, 3, 4}));

  EXPECT_EQ(props.get_string(K, N, u"Text", u""), u"Menu_Exit");  // no language yet
  EXPECT_EQ(props.get_cursor(K, N, u"Cursor", Cursor::none), Cursor::hand);
  EXPECT_EQ(props.get_cursor(K, N, u"BadCursor", Cursor::wait), Cursor::wait);  // names are all capitals
  EXPECT_EQ(props.get_cursor(K, N, u"Missing", Cursor::ibeam), Cursor::ibeam);

  // The stored corners 1..8 double to p1 (2, 4) through p4 (14, 16), and the stored fill mode 1
  // reads back as non-zero.
  const skinner::Picture picture = props.get_picture(K, N, u"Normal", skinner::Picture());
  EXPECT_TRUE(picture.has_bitmap());
  EXPECT_EQ(picture.bitmap_size(), Point(32, 32));
  EXPECT_EQ(picture.p1(), Point(2, 4));
  EXPECT_EQ(picture.p2(), Point(6, 8));
  EXPECT_EQ(picture.p3(), Point(10, 12));
  EXPECT_EQ(picture.p4(), Point(14, 16));
  EXPECT_NE(picture.fill_mode(), 0);
  EXPECT_FALSE(props.get_picture(K, N, u"Missing", skinner::Picture()).has_bitmap());

  // Font 1 resolves to the second description and carries the scale 2. A missing key returns the
  // default font with its own scale 3.
  EXPECT_EQ(props.get_font(K, N, u"Normal", skinner::Font()).description(), u"7 0 0 0 Tahoma");
  EXPECT_EQ(props.get_font(K, N, u"Normal", skinner::Font()).scale(), 2);
  EXPECT_EQ(props.get_font(K, N, u"Missing", skinner::Font(3)).scale(), 3);

  EXPECT_EQ(props.get_form_int(K, u"Delay", 0), 10);  // form integers are not scaled
  // Form points scale like control points: Size 240 x 294 becomes 480 x 588, and the Background
  // corner (3, 4) becomes p3 (6, 8).
  EXPECT_EQ(props.get_form_point(K, u"Size", {}), Point(480, 588));
  EXPECT_EQ(props.get_form_picture(K, u"Background", skinner::Picture()).p3(), Point(6, 8));
  EXPECT_EQ(props.auto_control_count(K), 1u);
  EXPECT_EQ(props.auto_control(K, 0).second, u"Auto.Button");

  EXPECT_EQ(props.get_int(u"", u"ScrollUp", u"Step", 0), 10);  // a kind: empty form kind
  EXPECT_EQ(props.get_int(u"", u"", u"Step", 3), 3);           // empty kind name: the default, no report
}

TEST_F(PropertiesTest, LanguageTranslatesSkinStringsAndKeys) {
  // Each line of the language file holds a key, a space and a value.
  test::write_file(dir_.file("English.lng"), "Menu_Exit Quit\nCaption Tunewell\n");
  Properties props(path_, {240, 320}, DeviceKind::pocket_pc);
  EXPECT_EQ(props.language_path(), u"");
  ASSERT_TRUE(props.set_language(dir_.wide("English.lng")));
  EXPECT_EQ(props.language_path(), dir_.wide("English.lng"));

  // A skin string equal to a language key is replaced by that key's value.
  EXPECT_EQ(props.get_string(u"FormMain", u"btnPlay", u"Text", u""), u"Quit");
  EXPECT_EQ(props.get_string(u"FormMain", u"btnPlay", u"Title", u""), u"Plain title");  // not a key: unchanged
  EXPECT_EQ(props.get_string(u"FormMain", u"btnPlay", u"Missing", u"Menu_Exit"), u"Menu_Exit");  // default untranslated
  // Cursor names are not translated, so HAND still maps to Cursor::hand.
  EXPECT_EQ(props.get_cursor(u"FormMain", u"btnPlay", u"Cursor", Cursor::none), Cursor::hand);
  EXPECT_EQ(props.translate(u"Caption", u"x"), u"Tunewell");
  EXPECT_EQ(props.translate(u"Nothing", u"x"), u"x");
  // The in-place overload rewrites the string when it is a key.
  std::u16string text = u"Menu_Exit";
  props.translate(text);
  EXPECT_EQ(text, u"Quit");

  // A missing file keeps the current language.
  EXPECT_FALSE(props.set_language(dir_.wide("Missing.lng")));
  EXPECT_EQ(props.translate(u"Menu_Exit", u"Exit"), u"Quit");
  EXPECT_EQ(props.language_path(), dir_.wide("English.lng"));
}

// Counts calls to refresh_skin and reports, as its owner, the Properties given at construction.
class CountingForm : public skinner::Refreshable {
 public:
  explicit CountingForm(const Properties* properties) : properties_(properties) {}
  const Properties* skin_properties() const override { return properties_; }
  void refresh_skin() override { ++refreshed; }
  int refreshed = 0;

 private:
  const Properties* properties_;
};

// Only forms whose skin_properties is props are refreshed. gone is created and destroyed before
// set_language, so the refresh reaches only forms still alive.
TEST_F(PropertiesTest, RefreshReachesTheLivingFormsOfTheseProperties) {
  test::write_file(dir_.file("a.lng"), "A 1\n");
  Properties props(path_, {240, 320}, DeviceKind::pocket_pc);
  Properties other(path_, {240, 320}, DeviceKind::pocket_pc);
  CountingForm mine(&props), theirs(&other);
  {
    CountingForm gone(&props);
  }
  ASSERT_TRUE(props.set_language(dir_.wide("a.lng")));
  EXPECT_EQ(mine.refreshed, 1);
  EXPECT_EQ(theirs.refreshed, 0);
  // A failed set_language refreshes nothing.
  EXPECT_FALSE(props.set_language(dir_.wide("none.lng")));
  EXPECT_EQ(mine.refreshed, 1);

  props.get_int(u"FormMain", u"btnPlay", u"Value", 0);
  EXPECT_GT(props.impl().property_counter(), 0u);
  // Reloading at 480 x 640 refreshes the forms again, switches to scale 2 and zeroes the lookup
  // counters.
  props.load_skin(path_, {480, 640});
  EXPECT_EQ(mine.refreshed, 2);
  EXPECT_EQ(props.scale(), 2);
  EXPECT_EQ(props.impl().property_counter(), 0u);  // reset by the refresh
  EXPECT_EQ(props.translate(u"A", u""), u"1");     // the language survives a new skin
}

// Every log line of loading and refreshing, in one test: the log file lies beside the test
// program and is shared by every process of this suite, so the tests that turn it on take
// turns through a lock.
TEST_F(PropertiesTest, LogLines) {
  // The log file is the application's full name plus .txt. Log=1 in registry.conf under the test
  // configuration directory turns it on, and the old file is removed so the test reads only its
  // own lines.
  const std::string log_path = os::native_path(u"%app_full_name%.txt");
  test::FileLock log_lock(log_path + ".lock");
  std::filesystem::create_directories(config_.path() + "/Tarvik");
  test::write_file(config_.path() + "/Tarvik/registry.conf", "Log=1\n");
  std::remove(log_path.c_str());
  // The log is stored as little-endian UTF-16. The first two bytes are skipped, each later pair
  // becomes one unit, and the text is turned into UTF-8 for matching.
  auto log_text = [&] {
    const std::string bytes = test::read_file(log_path);
    std::u16string text;
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
      text.push_back(static_cast<char16_t>(platform::load_le16(bytes.data() + i)));
    return liba::utf16_to_utf8(text);
  };

  {
    // Load 1 does one lookup and an explicit refresh, which logs the elapsed time and the three
    // counters, all reading 0.
    Properties props(path_, {240, 320}, DeviceKind::pocket_pc);
    props.get_int(u"FormMain", u"btnPlay", u"Value", 0);
    props.refresh_skin();
  }
  // Load 2: 600 'x' bytes, so no zero unit ends the application id.
  const std::u16string malformed = write("malformed.skin", std::string(600, 'x'));
  { skinner::PropertiesImpl skin(malformed, {240, 320}, DeviceKind::pocket_pc); }
  // Load 3 names a picture with no file beside the skin.
  SkinModel no_picture = getter_model();
  no_picture.pictures = {u"absent"};
  const std::u16string absent = write_blob("absent.skin", no_picture);
  { skinner::PropertiesImpl skin(absent, {240, 320}, DeviceKind::pocket_pc); }
  { skinner::PropertiesImpl skin(dir_.wide("missing.skin"), {240, 320}, DeviceKind::pocket_pc); }
  // After the missing file, load 5 is an archive whose one entry is stored compressed, which the
  // loader refuses.
  liba::ZipWriter deflated;
  deflated.add_compressed("properties.skin", "deflated bytes", 8, 4000, 0);
  const std::u16string compressed = write("compressed.skin", deflated.finish_string());
  { skinner::PropertiesImpl skin(compressed, {240, 320}, DeviceKind::pocket_pc); }

  test::write_file(config_.path() + "/Tarvik/registry.conf", "Log=0\n");
  liba::log();  // closes the file
  const std::string log = log_text();
  std::remove(log_path.c_str());

  // Each load begins with the size of every node type next to the size the format expects. They
  // must agree, and they open the log.
  const std::string sizes =
      "sizeof(IntegerNode)=8\nIntegerNode::Size=8\nsizeof(PointNode)=6\nPointNode::Size=6\n"
      "sizeof(ColorNode)=6\nColorNode::Size=6\nsizeof(StringNode)=4\nStringNode::Size=4\n"
      "sizeof(PictureNode)=20\nPictureNode::Size=20\n";
  EXPECT_EQ(log.find(sizes), 0u) << log;
  EXPECT_THAT(log, testing::ContainsRegex(
                       "Properties::refresh_skin\\(\\) [^\n]*skin\\.skin\n"
                       "elapsed=[0-9]+\\.[0-9]{6}\nCompareCounter=0\nPropertyCounter=0\nFoundPropertyCounter=0\n"));
  EXPECT_THAT(log, testing::HasSubstr("Error: skin [" + liba::utf16_to_utf8(malformed) +
                                      "] is malformed: the application id is not terminated\n"));
  EXPECT_THAT(log, testing::HasSubstr("PropertiesImpl::PropertiesImpl picture failed to load {absent}\n"));
  EXPECT_THAT(log, testing::HasSubstr("Error: skin [" + liba::utf16_to_utf8(compressed) +
                                      "] the archive's entries are compressed; a skin archive stores them "
                                      "uncompressed\n"));
  // The missing skin leaves no line naming it, yet it still writes its size lines, which makes
  // five in all.
  EXPECT_THAT(log, testing::Not(testing::HasSubstr("missing.skin")));
  // Five loads: the size lines five times, and nothing else about the missing skin.
  std::size_t count = 0;
  for (std::size_t at = log.find("sizeof(IntegerNode)=8\n"); at != std::string::npos;
       at = log.find("sizeof(IntegerNode)=8\n", at + 1))
    ++count;
  EXPECT_EQ(count, 5u);
}

}  // namespace
