/*
 * Tests the skin blob format at the byte level. write_skin_blob lays a SkinModel out as a blob,
 * SkinBlob reads it through tree searches and table lookups, validate checks it, and
 * read_skin_model turns it back into a model. Blobs are then altered with set16 and set32 to probe
 * validation. The tests check name order, balanced trees, alignment, round trips, the writer's
 * limits, and the refusal of truncated or altered blobs.
 */
#include "skinner/skin/skin_blob.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "platform/bytes/byte_order.h"
#include "skinner/skin/skin_blob_reader.h"
#include "skinner/skin/skin_blob_writer.h"
#include "tests/skinner/skin/skin_test_support.h"

namespace skin_blob_test {

using skinner::SkinModel;
using skinner::blob::SkinBlob;
using skinner::blob::Table;
namespace blob = skinner::blob;

using Bytes = std::vector<std::uint8_t>;

// Wraps a whole byte vector as a SkinBlob of its full size.
SkinBlob view(const Bytes& b) { return SkinBlob(b.data(), static_cast<std::uint32_t>(b.size())); }

// Both helpers store little-endian at a byte offset, the order the format uses for its numbers.
void set16(Bytes& b, std::uint32_t at, std::uint16_t v) { platform::store_le16(b.data() + at, v); }
void set32(Bytes& b, std::uint32_t at, std::uint32_t v) { platform::store_le32(b.data() + at, v); }

// A skin with every kind of table, three kinds, two forms (one with three controls on its
// auto list), one picture and one font.
SkinModel rich_model() {
  // Each kind carries an entry in every table. The integer keys A, B and C give a sorted table of
  // three entries to search.
  SkinModel m;
  m.app_id = u"Tunewell_1.00";
  m.devices = u"PS";
  m.sizes = {{240, 320}, {480, 640}};
  m.pictures = {u"pic"};
  m.fonts = {u"9 1 0 0 Tahoma"};
  for (const char16_t* name : {u"KindA", u"KindB", u"KindC"}) {
    skinner::SkinPropertySet& p = m.kinds[name].properties;
    p.integers[u"A"].value = 1;
    p.integers[u"B"].value = -2;
    p.integers[u"C"].value = 3;
    p.points[u"Position"].value = {-5, 7};
    p.strings[u"Cursor"].value = u"HAND";
    p.strings[u"Text"].value = u"Hello";
    p.pictures[u"Normal"].value = {0, {0, 0, 4, 4, 12, 12, 16, 16}, 1};
    p.colors[u"Normal"].value = {1, 2, 3, 4};
    p.fonts[u"Normal"].value = 0;
  }
  skinner::SkinForm& a = m.forms[u"FormA"];
  a.properties.points[u"Size"].value = {240, 268};
  for (const char16_t* name : {u"btnOne", u"btnThree", u"btnTwo"}) {
    a.controls[name].properties.integers[u"X"].value = 1;
    a.controls[name].properties.integers[u"Y"].value = 2;
    a.auto_controls.push_back({name, u"Auto.Button", {}});
  }
  m.forms[u"FormB"].properties.integers[u"Fullscreen"].value = 1;
  return m;
}

std::uint32_t find_kind(const SkinBlob& b, std::u16string_view name) {
  // find_in_tree needs a comparison counter, which these helpers discard. The result is 0 when the
  // name is absent.
  std::uint32_t comparisons = 0;
  return b.find_in_tree(b.kind_root(), name, comparisons);
}
std::uint32_t find_form(const SkinBlob& b, std::u16string_view name) {
  std::uint32_t comparisons = 0;
  return b.find_in_tree(b.form_root(), name, comparisons);
}

TEST(SkinBlob, NamesOrderByUnsignedUnitsWithAPrefixFirst) {
  // Units compare as unsigned 16-bit numbers, so 'B' (0x42) precedes 'a' (0x61) and U+00E9
  // precedes D800. A name that is a prefix of another comes first.
  EXPECT_LT(blob::compare_names(u"Form", u"FormMain"), 0);
  EXPECT_LT(blob::compare_names(u"B", u"a"), 0);  // case-sensitive
  EXPECT_LT(blob::compare_names(u"a", u"\uFFFF"), 0);
  EXPECT_LT(blob::compare_names(u"\u00E9", u"\xD800"), 0);
  EXPECT_EQ(blob::compare_names(u"Size", u"Size"), 0);
}

TEST(SkinBlob, WriterLaysOutBalancedTreesAndSortedTables) {
  SkinModel m = rich_model();
  // Adds 40 two-unit names, 'c' followed by units counting up from 'A', for 43 controls in all.
  for (int i = 0; i < 40; ++i) m.forms[u"FormA"].controls[u"c" + std::u16string(1, char16_t(u'A' + i))];
  const Bytes bytes = skintest::blob_of(m);
  const SkinBlob b = view(bytes);
  ASSERT_EQ(b.validate(), "");

  // Kinds A, B, C: B is the root.
  EXPECT_EQ(b.string_at(b.name(b.kind_root())), u"KindB");
  EXPECT_EQ(b.string_at(b.name(b.left(b.kind_root()))), u"KindA");
  EXPECT_EQ(b.string_at(b.name(b.right(b.kind_root()))), u"KindC");
  // 43 controls: a search needs at most 6 comparisons, whatever is sought.
  const std::uint32_t form = find_form(b, u"FormA");
  ASSERT_NE(form, 0u);
  for (const auto& [name, control] : m.forms[u"FormA"].controls) {
    std::uint32_t comparisons = 0;
    const std::uint32_t node = b.find_in_tree(b.control_root(form), name, comparisons);
    ASSERT_NE(node, 0u);
    EXPECT_EQ(b.string_at(b.name(node)), name);
    // A balanced tree of 43 nodes is 6 levels deep, since 31 = 2^5 − 1 < 43 ≤ 2^6 − 1 = 63. A
    // search therefore ends within 6 comparisons.
    EXPECT_LE(comparisons, 6u);
  }
  std::uint32_t comparisons = 0;
  // Absent names, the empty name among them, return offset 0.
  EXPECT_EQ(b.find_in_tree(b.control_root(form), u"cA0", comparisons), 0u);
  EXPECT_EQ(b.find_in_tree(b.control_root(form), u"", comparisons), 0u);

  const std::uint32_t kind = find_kind(b, u"KindC");
  for (const char16_t* key : {u"A", u"B", u"C"})
    EXPECT_NE(b.find_entry(kind, Table::Integer, key, comparisons), 0u);
  // The empty key, a lower-case key, a key that extends an existing one and keys before or past
  // the stored ones all return 0.
  for (const char16_t* key : {u"", u"0", u"AA", u"D", u"a"})
    EXPECT_EQ(b.find_entry(kind, Table::Integer, key, comparisons), 0u);
  EXPECT_EQ(b.i32(b.find_entry(kind, Table::Integer, u"B", comparisons) + blob::integer_value), -2);
  // Node and table alignment.
  EXPECT_EQ(b.form_root() % 4, 0u);
  EXPECT_EQ(b.begin(kind, Table::Integer) % 4, 0u);
  EXPECT_EQ(b.begin(kind, Table::Font) % 4, 0u);
}

TEST(SkinBlob, ReadingBackGivesTheSameBytes) {
  // Writing, reading back and writing again must give identical bytes, so the reader keeps
  // everything the writer stores.
  const Bytes bytes = skintest::blob_of(rich_model());
  const SkinModel back = skinner::read_skin_model(view(bytes));
  EXPECT_EQ(back.sizes.size(), 2u);
  EXPECT_EQ(back.forms.at(u"FormA").auto_controls.size(), 3u);
  EXPECT_EQ(skintest::blob_of(back), bytes);
}

TEST(SkinBlob, WriterRefusesWhatTheLayoutCannotHold) {
  struct Case {
    const char* what;
    std::function<void(SkinModel&)> change;
    const char* reason;
  };
  // Each case breaks one limit of the layout. The id and device fields need room for a terminator
  // within 32 units, and there can be at most 32 design sizes. There must be at least one form.
  // Keys hold at most 255 units, control names must not be empty, and picture and font indexes
  // must lie in their declared lists, with picture indexes below 256.
  const Case cases[] = {
      {"long application id", [](SkinModel& m) { m.app_id = std::u16string(32, u'a'); }, "application id"},
      {"long device kinds", [](SkinModel& m) { m.devices = std::u16string(32, u'P'); }, "device kinds"},
      {"33 sizes", [](SkinModel& m) { m.sizes.resize(33); }, "32 design sizes"},
      {"no form", [](SkinModel& m) { m.forms.clear(); }, "no form"},
      {"long key", [](SkinModel& m) { m.kinds[u"KindA"].properties.integers[std::u16string(256, u'k')]; }, "longer than 255"},
      {"empty control name", [](SkinModel& m) { m.forms[u"FormA"].controls[u""]; }, "empty control name"},
      {"undeclared picture",
       [](SkinModel& m) { m.kinds[u"KindA"].properties.pictures[u"Normal"].value.picture = 1; }, "not declared"},
      {"picture beyond 256",
       [](SkinModel& m) {
         m.pictures.resize(300, u"p");
         m.kinds[u"KindA"].properties.pictures[u"Normal"].value.picture = 299;
       },
       "256"},
      {"undeclared font", [](SkinModel& m) { m.kinds[u"KindA"].properties.fonts[u"Normal"].value = 1; }, "undeclared font"},
  };
  for (const Case& c : cases) {
    SkinModel m = rich_model();
    c.change(m);
    Bytes out;
    skinner::SkinWriteError error;
    EXPECT_FALSE(skinner::write_skin_blob(m, out, error)) << c.what;
    EXPECT_THAT(error.reason, testing::HasSubstr(c.reason)) << c.what;
  }
}

TEST(SkinBlob, WriterRefusesStringsBeyondTheFirst64KiB) {
  SkinModel m = rich_model();
  // Forty values of 1000 units take 80,000 bytes, past the 65,536 that string offsets can reach.
  // The writer refuses and reports one of those strings, whose place.line is at least 100.
  for (int i = 0; i < 40; ++i) {
    auto& value = m.kinds[u"KindA"].properties.strings[u"S" + std::u16string(1, char16_t(u'A' + i))];
    value.value = std::u16string(1000, char16_t(u'A' + i));
    value.place.line = 100 + i;
  }
  Bytes out;
  skinner::SkinWriteError error;
  ASSERT_FALSE(skinner::write_skin_blob(m, out, error));
  EXPECT_THAT(error.reason, testing::HasSubstr("65,536"));
  EXPECT_GE(error.place.line, 100);

  // Node names use 32-bit offsets and may lie anywhere.
  SkinModel names = rich_model();
  // 400 names of 201 units take over 160,000 bytes, yet the blob validates because node names are
  // reached through 32-bit offsets.
  for (int i = 0; i < 400; ++i) names.forms[u"FormA"].controls[std::u16string(200, u'n') + std::u16string(1, char16_t(0x100 + i))];
  EXPECT_EQ(view(skintest::blob_of(names)).validate(), "");
}

// ---------------------------------------------------------------------------------------
// Validation: a blob that fails any check is refused with a reason; none is ever read
// out of bounds (the sanitizer builds check that).

TEST(SkinBlob, EveryTruncationIsRefused) {
  const Bytes bytes = skintest::blob_of(rich_model());
  // Every prefix up to four bytes short of the full blob must fail validation, wherever the cut
  // lands.
  for (std::uint32_t size = 0; size + 4 <= bytes.size(); ++size)
    EXPECT_NE(SkinBlob(bytes.data(), size).validate(), "") << size;
}

TEST(SkinBlob, HostileBlobsAreRefused) {
  const Bytes good = skintest::blob_of(rich_model());
  const SkinBlob g = view(good);
  ASSERT_EQ(g.validate(), "");
  const std::uint32_t size = static_cast<std::uint32_t>(good.size());
  const std::uint32_t kind_root = g.kind_root();
  const std::uint32_t kind_left = g.left(kind_root);
  const std::uint32_t form_a = find_form(g, u"FormA");
  const std::uint32_t form_b = find_form(g, u"FormB");
  // The root kind keeps its integer table's begin offset at ints and its end offset at ints + 4.
  const std::uint32_t ints = kind_root + blob::table_begin(Table::Integer);
  const std::uint32_t strings_begin = g.begin(kind_root, Table::String);

  struct Case {
    const char* what;
    std::function<void(Bytes&)> change;
    const char* reason;  // empty: the blob stays valid
  };
  // Two forms sharing one control tree and two kinds sharing one table are accepted. A node
  // reached twice, misordered children, unaligned offsets, partial overlaps and anything outside
  // the blob are refused, each with its own reason text.
  const Case cases[] = {
      {"form root beyond the end", [&](Bytes& b) { set32(b, blob::form_root_offset, size + 4); }, "lies outside the blob"},
      {"form node cut by the end", [&](Bytes& b) { set32(b, blob::form_root_offset, (size - 64) & ~3u); }, "lies outside"},
      {"form root not aligned", [&](Bytes& b) { set32(b, blob::form_root_offset, form_a + 2); }, "multiple of 4"},
      {"a node its own child", [&](Bytes& b) { set32(b, kind_root + blob::node_right, kind_root); }, "reached twice"},
      {"a child pointing back to the root", [&](Bytes& b) { set32(b, kind_left + blob::node_left, kind_root); },
       "reached twice"},
      {"children swapped", [&](Bytes& b) {
         // Swapping keeps each node reachable once but breaks the order of smaller names on the
         // left and larger on the right.
         const std::uint32_t left = g.left(kind_root), right = g.right(kind_root);
         set32(b, kind_root + blob::node_left, right);
         set32(b, kind_root + blob::node_right, left);
       }, "out of order"},
      {"a kind that is also a control", [&](Bytes& b) { set32(b, form_b + blob::form_control_root, kind_left); },
       "reached twice"},
      {"two forms sharing one control tree", [&](Bytes& b) {
         set32(b, form_b + blob::form_control_root, g.control_root(form_a));
       }, ""},
      {"name at an odd offset", [&](Bytes& b) { set32(b, kind_root + blob::node_name, g.name(kind_root) + 1); },
       "even offset"},
      {"name beyond the end", [&](Bytes& b) { set32(b, kind_root + blob::node_name, size + 2); }, "does not end inside"},
      {"name without terminator", [&](Bytes& b) {
         // Appends "AB" with no terminator at the very end, then points the root's name there.
         b.insert(b.end(), {'A', 0, 'B', 0});
         set32(b, kind_root + blob::node_name, size);
       }, "does not end inside"},
      {"name of 300 units", [&](Bytes& b) {
         for (int i = 0; i < 300; ++i) b.insert(b.end(), {'A', 0});
         b.insert(b.end(), {0, 0});
         set32(b, kind_root + blob::node_name, size);
       }, "longer than 255 units"},
      {"table ends before it begins", [&](Bytes& b) {
         set32(b, ints, g.end(kind_root, Table::Integer));
         set32(b, ints + 4, g.begin(kind_root, Table::Integer));
       }, "ends before it begins"},
      {"table runs past the end", [&](Bytes& b) {
         const std::uint32_t begin = g.begin(kind_root, Table::Integer);
         // Rounds the end up to one whole 8-byte entry past the blob's end, so only the bounds
         // check can catch it.
         set32(b, ints + 4, begin + ((size - begin) / 8 + 1) * 8);
       }, "outside the blob"},
      {"table of part of an entry", [&](Bytes& b) { set32(b, ints + 4, g.begin(kind_root, Table::Integer) + 6); },
       "whole number of entries"},
      {"integer table not 4-aligned", [&](Bytes& b) {
         set32(b, ints, g.begin(kind_root, Table::Integer) + 2);
         set32(b, ints + 4, g.end(kind_root, Table::Integer) + 2);
       }, "aligned to 4"},
      {"keys out of order", [&](Bytes& b) {
         const std::uint32_t k0 = g.u16(strings_begin), k1 = g.u16(strings_begin + 4);
         set16(b, strings_begin, k1);
         set16(b, strings_begin + 4, k0);
       }, "is not above"},
      {"duplicate keys", [&](Bytes& b) { set16(b, strings_begin + 4, g.u16(strings_begin)); }, "is not above"},
      {"string value beyond the end", [&](Bytes& b) { set16(b, strings_begin + blob::string_value, 0xFFFE); },
       "value"},
      {"picture index beyond the list", [&](Bytes& b) {
         // Only one picture is declared, so index 1 is out of range.
         b[g.begin(kind_root, Table::Picture) + blob::picture_index] = 1;
       }, "picture index 1"},
      {"font index beyond the list", [&](Bytes& b) {
         // The reason prints the index unsigned: 0x80000000 = 2147483648.
         set32(b, g.begin(kind_root, Table::Font) + blob::font_index, 0x80000000u);
       }, "font index 2147483648"},
      {"overlapping tables", [&](Bytes& b) {
         const std::uint32_t other = find_kind(g, u"KindC") + blob::table_begin(Table::Integer);
         // KindC's integer table now starts one entry into the root's table and ends where it
         // ends, a partial overlap. The next case gives it the identical range, which is accepted.
         set32(b, other, g.begin(kind_root, Table::Integer) + 8);
         set32(b, other + 4, g.end(kind_root, Table::Integer));
       }, "overlaps"},
      {"one table shared by two nodes", [&](Bytes& b) {
         const std::uint32_t other = find_kind(g, u"KindC") + blob::table_begin(Table::Integer);
         set32(b, other, g.begin(kind_root, Table::Integer));
         set32(b, other + 4, g.end(kind_root, Table::Integer));
       }, ""},
      {"auto-control list beyond the end", [&](Bytes& b) { set32(b, form_a + blob::form_auto_count, 0x40000000u); },
       "auto-control entries lie outside"},
      {"auto-control name at an odd offset", [&](Bytes& b) {
         set16(b, form_a + blob::form_auto_entries, g.auto_name(form_a, 0) + 1);
       }, "auto-control name 0"},
      {"name area beyond the end", [&](Bytes& b) { set32(b, blob::name_area_offset, size + 100); }, "picture name 0"},
      {"four billion pictures", [&](Bytes& b) { set32(b, blob::picture_count_offset, 0xFFFFFFFFu); },
       "does not end inside"},
  };
  for (const Case& c : cases) {
    Bytes bytes = good;
    c.change(bytes);
    const std::string reason = view(bytes).validate();
    // An empty reason marks a change the validator must accept.
    if (*c.reason == 0)
      EXPECT_EQ(reason, "") << c.what;
    else
      EXPECT_THAT(reason, testing::HasSubstr(c.reason)) << c.what;
  }
}

}  // namespace
