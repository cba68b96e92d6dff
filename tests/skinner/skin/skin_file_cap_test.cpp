// The skin blob is read whole under a cap: a plain file or an archive entry beyond it is
// refused before anything is allocated for it.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "skinner/skin/skin_file.h"
#include "tests/support/test_support.h"

namespace skin_file_cap_test {

constexpr std::uint32_t cap = 16u << 20;

// A stored entry's local header claiming `size` bytes; the bytes are a hole in a sparse
// file.
std::string local_header(const std::string& name, std::uint32_t size) {
  std::string h = test::u32(0x04034B50) + test::u16(10) + test::u16(0) + test::u16(0) + test::u32(0) + test::u32(0);
  return h + test::u32(size) + test::u32(size) + test::u16(static_cast<std::uint16_t>(name.size())) + test::u16(0) + name;
}

TEST(SkinFileCap, ABlobBeyondTheCapIsNotRead) {
  test::TempDir dir;
  struct Case {
    const char* what;
    std::string head;
    std::uintmax_t size;
    bool loads;
  } cases[] = {
      {"plain file at the cap", "x", cap, true},
      {"plain file beyond the cap", "x", cap + 1u, false},
      {"archive entry beyond the cap", local_header("blob.skin", cap + 1u), 30 + 9 + std::uintmax_t{cap} + 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::write_file(dir.file("s.skin"), c.head);
    std::filesystem::resize_file(dir.file("s.skin"), c.size);
    const skinner::SkinFile file = skinner::read_skin_file(dir.wide("s.skin"));
    EXPECT_EQ(file.status == skinner::SkinFile::Status::loaded, c.loads);
    EXPECT_EQ(file.bytes.size(), c.loads ? c.size : 0u);
  }
}

}  // namespace
