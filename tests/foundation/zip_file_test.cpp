/*
 * Tests the archive reader ZipFile on archives that ZipWriter builds in memory and that are then
 * written to a temporary file. Each test makes the bytes and opens them through archive(). It then
 * walks the entries with next_entry() or looks one up with find(), and checks what read, skip,
 * seek, tell, size and data_offset report for the current entry. The expected results describe a
 * reader that walks local headers from the start of the file. It stops at the first entry it
 * cannot take as plain stored data, such as a deflated entry, one with a data descriptor, or
 * damaged bytes, and never reads past the end of the file.
 */
#include "foundation/zip_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/zip_writer.h"
#include "tests/support/test_support.h"

namespace zip_file_test {

using test::put_u16;
using test::put_u32;

// One entry of an archive made by ZipWriter.
struct ZipEntry {
  std::string name;
  std::string data;
  bool deflated = false;         // method 8; the recorded uncompressed size is larger
  bool data_descriptor = false;  // sizes zero in the local header, a descriptor after the data
  // Raw extra-field bytes placed after the name in the local header; empty unless a test sets
  // them.
  std::string extra{};
};

// An archive as archivers write them: local headers, data, a central directory.
std::string make_zip(const std::vector<ZipEntry>& entries) {
  liba::ZipWriter writer;
  for (const ZipEntry& e : entries) {
    liba::ZipWriter::Layout layout;
    layout.extra = e.extra;
    layout.data_descriptor = e.data_descriptor;
    const auto stored = static_cast<std::uint32_t>(e.data.size());
    // A deflated entry keeps e.data as its compressed bytes and records a made-up original size of
    // stored * 3 + 7, so 14 bytes give 49 and the two sizes always differ; the CRC is a fixed
    // value.
    if (e.deflated)
      EXPECT_TRUE(writer.add_compressed(e.name, e.data, 8, stored * 3 + 7, 0x12345678, layout));
    else
      EXPECT_TRUE(writer.add(e.name, e.data, layout));
  }
  // The returned string holds the central directory after the entries, as the writer test checks.
  return writer.finish_string();
}

class ZipFileTest : public ::testing::Test {
 protected:
  // Writes the bytes to a.zip in the fixture's temporary directory and returns its wide path; each
  // call overwrites the same file.
  std::u16string archive(const std::string& bytes) {
    test::write_file(dir.file("a.zip"), bytes);
    return dir.wide("a.zip");
  }
  // Collects names until next_entry returns an empty string, which these tests take as the end of
  // the scan, so an entry with an empty name cannot be told from the end.
  static std::vector<std::u16string> scan(liba::ZipFile& zip) {
    std::vector<std::u16string> names;
    for (std::u16string n = zip.next_entry(); !n.empty(); n = zip.next_entry()) names.push_back(n);
    return names;
  }
  // Reads up to count bytes of the current entry, 1 MiB by default, then trims the buffer to the
  // byte count read returns.
  static std::string read_all(liba::ZipFile& zip, std::int32_t count = 1 << 20) {
    std::string out(static_cast<std::size_t>(count), '\0');
    out.resize(static_cast<std::size_t>(zip.read(out.data(), count)));
    return out;
  }

  // Temporary directory that holds a.zip for the life of each test.
  test::TempDir dir;
};

TEST_F(ZipFileTest, FindComparesNamesAsPaths) {
  const std::string bytes = make_zip({{"a.png", "PNGDATA"}, {"b.skin", "SKIN"}, {"dir/b.png", "NESTED"}});
  liba::ZipFile zip(archive(bytes));
  EXPECT_EQ(scan(zip), (std::vector<std::u16string>{u"a.png", u"b.skin", u"dir/b.png"}));

  struct Case {
    std::u16string name;
    bool found;
    std::string data;
  };
  for (const Case& c : std::vector<Case>{{u"B.SKIN", true, "SKIN"},
                                         {u"b.skin\\", true, "SKIN"},
                                         {u"b.skin/", true, "SKIN"},
                                         {u"dir\\B.PNG", true, "NESTED"},
                                         {u"DIR/b.png", true, "NESTED"},
                                         {u"a.png", true, "PNGDATA"},
                                         {u"b.png", false, ""},
                                         {u"c.png", false, ""},
                                         {u"b.ski", false, ""}}) {
    SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
    EXPECT_EQ(zip.find(c.name), c.found);
    // A failed find leaves no entry current, so nothing of the archive leaks into a read.
    EXPECT_EQ(read_all(zip), c.data);
  }

  ASSERT_TRUE(zip.find(u"b.skin"));
  // data_offset is the file offset of the entry's first data byte, here where the stored text SKIN
  // begins; size is its stored length, 4.
  EXPECT_EQ(zip.data_offset(), static_cast<std::int32_t>(bytes.find("SKIN")));
  EXPECT_EQ(zip.size(), 4);
}

TEST_F(ZipFileTest, CompressedEntryEndsTheScan) {
  liba::ZipFile zip(archive(make_zip({{"one.png", "111"},
                                      {"two.png", "deflated-bytes", /*deflated=*/true},
                                      {"three.png", "333"}})));
  // Entries are reached only by walking local headers. Once the deflated two.png stops the walk,
  // three.png behind it is not found either, though the central directory lists it.
  EXPECT_EQ(scan(zip), std::vector<std::u16string>{u"one.png"});
  EXPECT_FALSE(zip.find(u"three.png"));
  EXPECT_FALSE(zip.find(u"two.png"));
  EXPECT_TRUE(zip.find(u"one.png"));
}

TEST_F(ZipFileTest, AnEntryOfAnotherMethodEndsTheScanEvenWithEqualSizes) {
  // A deflated entry can record the same compressed and original size; only the method
  // tells its bytes from stored ones.
  liba::ZipWriter writer;
  EXPECT_TRUE(writer.add("one.png", "111"));
  // Method 8 with both sizes 4 and a matching CRC, so the sizes and the checksum alone look like a
  // stored entry.
  EXPECT_TRUE(writer.add_compressed("two.png", "ABCD", 8, 4, 0xDB1720A5u));  // the CRC-32 of "ABCD"
  EXPECT_TRUE(writer.add("three.png", "333"));
  liba::ZipFile zip(archive(writer.finish_string()));
  EXPECT_EQ(scan(zip), std::vector<std::u16string>{u"one.png"});
  EXPECT_FALSE(zip.find(u"two.png"));
}

TEST_F(ZipFileTest, EntryWithDataDescriptorIsEmptyAndEndsTheScan) {
  ZipEntry streamed{"streamed.png", "0123456789"};
  streamed.data_descriptor = true;
  liba::ZipFile zip(archive(make_zip({streamed, {"after.png", "AFTER"}})));
  EXPECT_EQ(zip.next_entry(), u"streamed.png");
  // The local header of a streamed entry records zero sizes, so the entry reports size 0 and reads
  // nothing.
  EXPECT_EQ(zip.size(), 0);
  EXPECT_EQ(read_all(zip), "");
  // The scan goes on where the data begins, where no header stands.
  EXPECT_EQ(zip.next_entry(), u"");
  EXPECT_FALSE(zip.find(u"after.png"));
}

TEST_F(ZipFileTest, ReadSkipAndSeekStayInsideTheEntry) {
  ZipEntry first{"first.bin", "0123456789"};
  // An 8-byte extra field after the name; reading 0123456789 afterwards shows the reader skips it
  // to reach the data.
  first.extra = std::string("\x01\x00\x04\x00wxyz", 8);
  liba::ZipFile zip(archive(make_zip({first, {"second.bin", "ABCDEFGHIJ"}})));
  EXPECT_EQ(read_all(zip), "") << "nothing is current before a find";

  ASSERT_TRUE(zip.find(u"first.bin"));
  EXPECT_EQ(read_all(zip, 100), "0123456789");
  EXPECT_EQ(read_all(zip, 100), "");
  // tell counts from the entry's first data byte, not from the start of the file.
  EXPECT_EQ(zip.tell(), 10);

  ASSERT_TRUE(zip.seek(5));
  EXPECT_EQ(zip.tell(), 5);
  EXPECT_EQ(read_all(zip, 3), "567");
  // From position 8 only 2 bytes remain, so skip reports the 2 it moved rather than the 100 asked.
  EXPECT_EQ(zip.skip(100), 2);
  EXPECT_EQ(zip.tell(), 10);
  EXPECT_EQ(zip.skip(-100), -10) << "a backward skip stops at the entry's start";
  EXPECT_EQ(read_all(zip, 2), "01");

  // Past the end is allowed and reads nothing; before the start is refused.
  EXPECT_TRUE(zip.seek(15));
  EXPECT_EQ(read_all(zip), "");
  // At 15, beyond the 10-byte entry, a forward skip moves nothing.
  EXPECT_EQ(zip.skip(1), 0);
  EXPECT_FALSE(zip.seek(-1));
  // The refused seek leaves the position where it was.
  EXPECT_EQ(zip.tell(), 15);
  // Going back 12 from 15 lands at 3, inside the entry, so the full 12 is reported and the read
  // gives the last seven bytes.
  EXPECT_EQ(zip.skip(-12), -12);
  EXPECT_EQ(read_all(zip), "3456789");

  // The writer side writes nothing and shares the reader's position.
  liba::ResourceWriter& writer = zip;
  // write takes no bytes and returns 0; after the read to the end, tell and size through the
  // writer side both give 10.
  EXPECT_EQ(writer.write("x", 1), 0);
  EXPECT_EQ(writer.tell(), 10);
  EXPECT_EQ(writer.size(), 10);
}

TEST_F(ZipFileTest, NarrowNamesAreUtf8ElseWindows1252) {
  // The first name is not valid UTF-8 (a lone 0xE9 byte), the second is é in UTF-8; both must
  // decode to é, and find must match them without regard to case beyond ASCII.
  liba::ZipFile zip(archive(make_zip({{"caf\xE9.png", "1252"}, {"\xC3\xA9t\xC3\xA9.png", "UTF8"}})));
  EXPECT_EQ(scan(zip), (std::vector<std::u16string>{u"caf\u00e9.png", u"\u00e9t\u00e9.png"}));
  ASSERT_TRUE(zip.find(u"CAF\u00c9.PNG"));
  EXPECT_EQ(read_all(zip), "1252");
  ASSERT_TRUE(zip.find(u"\u00c9T\u00c9.png"));
  EXPECT_EQ(read_all(zip), "UTF8");
}

// A missing file acts as an empty archive: no entries, no current entry, and any seek is refused.
TEST_F(ZipFileTest, MissingArchiveFindsNothing) {
  liba::ZipFile zip(dir.wide("missing.zip"));
  EXPECT_EQ(zip.next_entry(), u"");
  EXPECT_FALSE(zip.find(u"a.png"));
  EXPECT_EQ(read_all(zip), "");
  EXPECT_FALSE(zip.seek(0));
}

// Damaged and hostile archives: the scan ends at the damage, and no read reaches past the
// end of the file.
TEST_F(ZipFileTest, DamagedArchivesEndTheScan) {
  const std::string good = make_zip({{"a.png", "AAAA"}, {"b.png", "BBBB"}});
  // Offset of the second local header; the search starts at 4 so it passes over the first header's
  // own signature.
  const std::size_t second = good.find("PK\x03\x04", 4);
  auto header = [](std::uint32_t compressed, std::uint32_t original, std::uint16_t name_length,
                   std::uint16_t extra_length, const std::string& rest) {
    std::string out;
    // Bare local header: signature, 14 zero bytes for version, flags, method 0, time, date and
    // CRC, then the two sizes and the name and extra lengths, 30 bytes before rest.
    put_u32(out, 0x04034B50);
    out += std::string(14, '\0');
    put_u32(out, compressed);
    put_u32(out, original);
    put_u16(out, name_length);
    put_u16(out, extra_length);
    return out + rest;
  };
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::u16string> names;
  };
  // Worked cases: 30 + 5 + 4 = 39 bytes makes a size that ends exactly at the file's end, which is
  // accepted; a name a\0png ends at the zero byte and is listed as a; and second + 33 cuts inside
  // the second name, which needs 35 bytes.
  const std::vector<Case> cases = {
      {"empty file", "", {}},
      {"signature only", "PK\x03\x04", {}},
      {"header cut inside", header(4, 4, 5, 0, "").substr(0, 20), {}},
      {"name cut short", header(0, 0, 5, 0, "ab"), {}},
      {"name length beyond the file", header(0, 0, 0xFFFF, 0, "a.png"), {}},
      {"extra field beyond the file", header(0, 0, 5, 0xFFFF, "a.png"), {}},
      {"size beyond the file", header(1000, 1000, 5, 0, "a.pngDATA"), {}},
      {"size of 4 GiB - 1", header(0xFFFFFFFF, 0xFFFFFFFF, 5, 0, "a.pngDATA"), {}},
      {"size of 2 GiB", header(0x80000000, 0x80000000, 5, 0, "a.pngDATA"), {}},
      {"size reaching exactly the end", header(4, 4, 5, 0, "a.pngDATA"), {u"a.png"}},
      {"name with a zero byte", header(0, 0, 5, 0, std::string("a\0png", 5)), {u"a"}},
      {"empty name", header(4, 4, 0, 0, "DATA"), {}},
      {"name beginning with a zero byte", header(4, 4, 2, 0, std::string("\0aDATA", 6)), {}},
      {"garbage before the first header", "JUNK" + good, {}},
      {"garbage between entries", good.substr(0, second) + "JUNK" + good.substr(second), {u"a.png"}},
      {"no central directory", good.substr(0, good.find("PK\x01\x02")), {u"a.png", u"b.png"}},
      {"cut inside the second entry", good.substr(0, second + 33), {u"a.png"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    liba::ZipFile zip(archive(c.bytes));
    std::vector<std::u16string> names;
    for (std::u16string n = zip.next_entry(); !n.empty(); n = zip.next_entry()) {
      names.push_back(n);
      // Each listed entry's data must end inside the file; the sum is taken in 64 bits so that a
      // large offset plus size cannot wrap.
      EXPECT_LE(std::int64_t{zip.data_offset()} + zip.size(), static_cast<std::int64_t>(c.bytes.size()));
      EXPECT_EQ(read_all(zip).size(), static_cast<std::size_t>(zip.size()));
    }
    EXPECT_EQ(names, c.names);
    // After the scan ends no entry is current, so size reports 0.
    EXPECT_EQ(zip.size(), 0);
  }
}

}  // namespace
