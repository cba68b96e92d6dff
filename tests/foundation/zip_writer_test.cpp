/*
 * Tests ZipWriter by reading its archives back with ZipFile and by checking raw header bytes at
 * fixed offsets of the ZIP format. read_back writes the archive to a temporary file and collects
 * each scanned entry with its data. The byte checks find the end record in the last 22 bytes,
 * follow its offset to the central directory and compare each central header with the local header
 * it points to. Other tests cover the UTF-8 flag, entries given as already compressed or with a
 * data descriptor, and the limits of a plain ZIP.
 */
#include "foundation/zip_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/zip_file.h"
#include "platform/bytes/byte_order.h"
#include "tests/support/test_support.h"

namespace zip_writer_test {

struct Entry {
  std::string name;
  std::string data;
};

// What the reader finds in the archive, entry by entry.
std::vector<Entry> read_back(const std::string& bytes) {
  // The directory and file exist only for this call; the entries are copied out before it returns.
  test::TempDir dir;
  test::write_file(dir.file("a.zip"), bytes);
  liba::ZipFile zip(dir.wide("a.zip"));
  std::vector<Entry> entries;
  for (std::u16string name = zip.next_entry(); !name.empty(); name = zip.next_entry()) {
    std::string data(static_cast<std::size_t>(zip.size()), '\0');
    // The buffer is sized from the entry's recorded size; a negative read result is clamped to 0
    // before the resize.
    data.resize(static_cast<std::size_t>(std::max(0, zip.read(data.data(), zip.size()))));
    // Each UTF-16 unit becomes one char, which holds for the ASCII names used with this helper.
    entries.push_back({std::string(name.begin(), name.end()), data});
  }
  return entries;
}

TEST(ZipWriter, StoredEntriesReadBackAndTheDirectoryIndexesThem) {
  liba::ZipWriter zip;
  ASSERT_TRUE(zip.add("check.txt", std::string_view("123456789")));
  ASSERT_TRUE(zip.add("empty", std::string_view()));
  ASSERT_TRUE(zip.add("dir/bytes.bin", std::vector<std::uint8_t>{0, 1, 0xFF}));
  const std::string bytes = zip.finish_string();
  // Calling finish_string twice gives the same bytes, so finishing leaves the entries in place.
  EXPECT_EQ(bytes, zip.finish_string()) << "the same entries give the same bytes";

  const std::vector<Entry> entries = read_back(bytes);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].name + "=" + entries[0].data, "check.txt=123456789");
  EXPECT_EQ(entries[1].name + "=" + entries[1].data, "empty=");
  EXPECT_EQ(entries[2].name + "=" + entries[2].data, std::string("dir/bytes.bin=\0\1\xFF", 17));

  // The end record points at the central directory; each central header names the local
  // header of the same entry, with the same CRC and sizes (the check value of CRC-32 for
  // "123456789" is 0xCBF43926).
  const std::size_t end = bytes.size() - 22;
  ASSERT_EQ(platform::load_le32(bytes.data() + end), 0x06054B50u);
  // In the end record, offset 10 holds the total entry count, 12 the directory size and 16 its
  // offset, so offset plus size must land on the end record.
  EXPECT_EQ(platform::load_le16(bytes.data() + end + 10), 3);
  std::size_t central = platform::load_le32(bytes.data() + end + 16);
  EXPECT_EQ(central + platform::load_le32(bytes.data() + end + 12), end);
  for (std::size_t i = 0; i < 3; ++i) {
    ASSERT_EQ(platform::load_le32(bytes.data() + central), 0x02014B50u) << i;
    // In a central header, the CRC and sizes sit at 16, the name length at 28, the local header
    // offset at 42 and the name at 46; in a local header, the CRC starts at 14.
    const std::uint32_t local = platform::load_le32(bytes.data() + central + 42);
    EXPECT_EQ(local, zip.header_offset(i));
    ASSERT_EQ(platform::load_le32(bytes.data() + local), 0x04034B50u) << i;
    EXPECT_EQ(bytes.substr(local + 14, 12), bytes.substr(central + 16, 12)) << "CRC and sizes of entry " << i;
    const std::uint16_t name_length = platform::load_le16(bytes.data() + central + 28);
    EXPECT_EQ(bytes.substr(central + 46, name_length), entries[i].name);
    // Only the name length is added to the fixed 46 bytes, so the walk expects central headers
    // with no extra field or comment.
    central += 46 + name_length;
  }
  EXPECT_EQ(platform::load_le32(bytes.data() + zip.header_offset(0) + 14), 0xCBF43926u);
  // Walking all three headers must end exactly at the end record.
  EXPECT_EQ(central, end);
}

TEST(ZipWriter, OnlyUtf8NamesCarryTheUtf8Flag) {
  struct Case {
    std::string name;
    std::uint16_t flags;
  };
  // Bit 11 of the flags marks a UTF-8 name; plain ASCII and the name holding a lone 0xE9, which is
  // not valid UTF-8, carry no flag.
  for (const Case& c : std::vector<Case>{{"plain.png", 0}, {"\xC3\xA9t\xC3\xA9.png", 1 << 11}, {"caf\xE9.png", 0}}) {
    liba::ZipWriter zip;
    ASSERT_TRUE(zip.add(c.name, std::string_view("x")));
    const std::string bytes = zip.finish_string();
    EXPECT_EQ(platform::load_le16(bytes.data() + 6), c.flags) << c.name;
    // With one entry, the central header is 46 bytes plus the name, just before the 22-byte end
    // record; flags sit at 8 there and at 6 in the local header.
    const std::size_t central = bytes.size() - 22 - 46 - c.name.size();
    EXPECT_EQ(platform::load_le16(bytes.data() + central + 8), c.flags) << c.name << " (central header)";
  }
}

TEST(ZipWriter, CompressedAndStreamedEntriesAreRecordedAsGiven) {
  liba::ZipWriter zip;
  liba::ZipWriter::Layout streamed;
  streamed.data_descriptor = true;
  streamed.extra = std::string("\x01\x00\x00\x00", 4);
  // The bytes are taken as already compressed by method 8; the original size and CRC are recorded
  // as given, and the compressed size, 3, comes from the data length.
  ASSERT_TRUE(zip.add_compressed("packed", "zzz", 8, 1000, 0x12345678));
  ASSERT_TRUE(zip.add("streamed", std::string_view("DATA"), streamed));
  const std::string bytes = zip.finish_string();

  const std::size_t packed = zip.header_offset(0);
  EXPECT_EQ(platform::load_le16(bytes.data() + packed + 8), 8) << "method";
  EXPECT_EQ(platform::load_le32(bytes.data() + packed + 14), 0x12345678u);
  EXPECT_EQ(platform::load_le32(bytes.data() + packed + 18), 3u);
  EXPECT_EQ(platform::load_le32(bytes.data() + packed + 22), 1000u);

  const std::size_t at = zip.header_offset(1);
  // Flag bit 3 marks that the CRC and sizes follow the data in a descriptor.
  EXPECT_EQ(platform::load_le16(bytes.data() + at + 6), 1 << 3) << "flags";
  EXPECT_EQ(bytes.substr(at + 14, 12), std::string(12, '\0')) << "CRC and sizes wait for the descriptor";
  EXPECT_EQ(platform::load_le16(bytes.data() + at + 28), 4) << "extra field length";
  // 30-byte header, 8-byte name, 4-byte extra field, then 4 data bytes.
  const std::size_t descriptor = at + 30 + 8 + 4 + 4;
  EXPECT_EQ(bytes.substr(at + 30, 16), std::string("streamed\x01\x00\x00\x00" "DATA", 16));
  EXPECT_EQ(platform::load_le32(bytes.data() + descriptor), 0x08074B50u);
  EXPECT_EQ(platform::load_le32(bytes.data() + descriptor + 4), 0x9B661ED7u) << "CRC-32 of DATA";
  EXPECT_EQ(platform::load_le32(bytes.data() + descriptor + 8), 4u);
  // Signature, CRC and two sizes make a 16-byte descriptor, so the central directory starts 16
  // bytes after it.
  EXPECT_EQ(platform::load_le32(bytes.data() + descriptor + 16), 0x02014B50u) << "the central directory follows";
}

TEST(ZipWriter, RefusesWhatAPlainZipCannotHold) {
  liba::ZipWriter zip;
  ASSERT_TRUE(zip.add("first", std::string_view("1")));
  const std::string before = zip.finish_string();
  liba::ZipWriter::Layout long_extra;
  long_extra.extra = std::string(0x10000, 'e');
  // 0x10000 is one more than a 16-bit length field holds, for the name and for the extra field
  // alike.
  EXPECT_FALSE(zip.add(std::string(0x10000, 'n'), std::string_view("x")));
  EXPECT_FALSE(zip.add("e", std::string_view("x"), long_extra));
  EXPECT_EQ(zip.finish_string(), before) << "a refused entry adds nothing";

  liba::ZipWriter many;
  // 0xFFFF entries fill the 16-bit entry count; empty names and empty data are accepted.
  for (int i = 0; i < 0xFFFF; ++i) ASSERT_TRUE(many.add("", std::string_view()));
  EXPECT_FALSE(many.add("", std::string_view())) << "65,536 entries";
}

}  // namespace
