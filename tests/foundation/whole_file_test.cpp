// Reading whole files and archive entries under a cap: one rule for sizes and short reads.
#include "foundation/whole_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/zip_file.h"
#include "foundation/zip_writer.h"
#include "tests/support/test_support.h"

namespace whole_file_test {

using liba::WholeRead;

constexpr liba::FileCap cap{8, u"test file"};

std::string text(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(WholeFile, ReadsFilesUpToTheirCap) {
  test::TempDir dir;
  struct Case {
    const char* what;
    std::string bytes;
    std::uintmax_t sparse_size;  // 0: the bytes as they are; else grown to this size with a hole
    WholeRead expected;
  } cases[] = {
      {"empty", "", 0, WholeRead::ok},
      {"at the cap", "12345678", 0, WholeRead::ok},
      {"one byte over", "123456789", 0, WholeRead::too_large},
      // Past what the 32-bit sizes of the stream layer can say.
      {"past 2 GiB", "1234", (std::uintmax_t{1} << 31) + 3, WholeRead::too_large},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::write_file(dir.file("f"), c.bytes);
    if (c.sparse_size) std::filesystem::resize_file(dir.file("f"), c.sparse_size);
    std::vector<std::uint8_t> bytes{1, 2, 3};
    EXPECT_EQ(liba::read_whole_file(dir.wide("f"), cap, bytes), c.expected);
    EXPECT_EQ(text(bytes), c.expected == WholeRead::ok ? c.bytes : "");
  }
  std::vector<std::uint8_t> bytes{1};
  EXPECT_EQ(liba::read_whole_file(dir.wide("missing"), cap, bytes), WholeRead::missing);
  EXPECT_TRUE(bytes.empty());
}

// A source whose size and data disagree, as a file does that changes while it is read.
class Disagreeing final : public liba::ResourceReader {
 public:
  Disagreeing(std::int32_t size, std::string data) : size_(size), data_(std::move(data)) {}
  std::int32_t read(void* buffer, std::int32_t count) override {
    const auto n = static_cast<std::int32_t>(std::min<std::size_t>(count, data_.size() - at_));
    std::memcpy(buffer, data_.data() + at_, static_cast<std::size_t>(n));
    at_ += static_cast<std::size_t>(n);
    return n;
  }
  std::int32_t skip(std::int32_t) override { return 0; }
  std::int32_t size() override { return size_; }
  bool seek(std::int32_t position) override {
    at_ = static_cast<std::size_t>(position);
    return position == 0;
  }
  std::int32_t tell() override { return static_cast<std::int32_t>(at_); }

 private:
  std::int32_t size_;
  std::string data_;
  std::size_t at_ = 3;  // not at the start: the whole is read from there all the same
};

TEST(WholeFile, TheReadMustGiveExactlyTheSize) {
  struct Case {
    std::int32_t size;
    std::string data;
    WholeRead expected;
  } cases[] = {
      {5, "abcde", WholeRead::ok},
      {5, "abcd", WholeRead::short_read},
      {5, "abcdef", WholeRead::too_large},
  };
  for (const Case& c : cases) {
    Disagreeing source(c.size, c.data);
    std::vector<std::uint8_t> bytes;
    EXPECT_EQ(liba::read_whole(source, cap, u"source", bytes), c.expected) << c.data;
    EXPECT_EQ(text(bytes), c.expected == WholeRead::ok ? c.data : "") << c.data;
  }
}

TEST(WholeFile, ReadsAnArchiveEntryUnderItsCap) {
  test::TempDir dir;
  liba::ZipWriter writer;
  writer.add("small", std::string("12345678"));
  writer.add("large", std::string("123456789"));
  test::write_file(dir.file("a.zip"), writer.finish_string());
  liba::ZipFile zip(dir.wide("a.zip"));
  std::vector<std::uint8_t> bytes;
  ASSERT_TRUE(zip.find(u"small"));
  zip.skip(2);
  EXPECT_EQ(liba::read_whole(zip, cap, u"small", bytes), WholeRead::ok);
  EXPECT_EQ(text(bytes), "12345678");
  ASSERT_TRUE(zip.find(u"large"));
  EXPECT_EQ(liba::read_whole(zip, cap, u"large", bytes), WholeRead::too_large);
  EXPECT_TRUE(bytes.empty());
}

}  // namespace
