// Leftovers of replacements whose process died go at the next replacement of the same
// file; a live replacement's file, and anything else that lies in the folder, stays.
#include "platform/safe_write/file_replacement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace file_replacement_test {

std::vector<std::string> sorted_names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

bool replace_with(const std::string& path, const std::string& bytes) {
  platform::fs::FileReplacement replacement(path);
  return replacement.is_open() && replacement.write(bytes.data(), bytes.size()) && replacement.commit();
}

TEST(FileReplacementLeftovers, AbandonedTemporariesGoAndNothingElseDoes) {
  test::TempDir dir;
  const std::string target = dir.file("Settings.xml");
  test::write_file(target, "old");
  test::write_file(dir.file("victim"), "precious");
  // Left by saves that were killed: the pattern of this target's temporary files.
  for (const char* name : {"Settings.xml.tmp-abcdEFGH", "Settings.xml.tmp-01234567"})
    test::write_file(dir.file(name), "<Settings");
  // Not this target's leftovers, or not a file of its own: all stay.
  const std::vector<std::string> kept = {
      "Other.xml.tmp-abcdEFGH",     // another file's
      "Settings.xml.tmp-abcdEFG",   // one letter short
      "Settings.xml.tmp-abcdEFG!",  // not a letter of the pattern
      "Settings.xml.tmp-linkLINK",  // a symbolic link
      "Settings.xml.tmp-hardLINK",  // a second name of another file
  };
  for (std::size_t i = 0; i < 3; ++i) test::write_file(dir.file(kept[i]), "other");
  std::filesystem::create_symlink("victim", dir.file(kept[3]));
  std::filesystem::create_hard_link(dir.file("victim"), dir.file(kept[4]));

  ASSERT_TRUE(replace_with(target, "new"));
  EXPECT_EQ(test::read_file(target), "new");
  EXPECT_EQ(test::read_file(dir.file("victim")), "precious");
  std::vector<std::string> expected = kept;
  expected.push_back("Settings.xml");
  expected.push_back("victim");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(sorted_names(dir.path()), expected);
}

// Two replacements of one file at once (two threads, or two processes): the one made
// second does not take the first one's temporary file away, and both complete.
TEST(FileReplacementLeftovers, ALiveReplacementKeepsItsFile) {
  test::TempDir dir;
  const std::string target = dir.file("Settings.xml");
  platform::fs::FileReplacement first(target);
  ASSERT_TRUE(first.is_open());
  ASSERT_TRUE(first.write("first", 5));
  platform::fs::FileReplacement second(target);
  ASSERT_TRUE(second.is_open());
  EXPECT_TRUE(std::filesystem::exists(first.temporary_path()));
  ASSERT_TRUE(second.write("second", 6));
  EXPECT_TRUE(second.commit());
  EXPECT_TRUE(first.commit());
  EXPECT_EQ(test::read_file(target), "first");
  EXPECT_EQ(sorted_names(dir.path()), std::vector<std::string>{"Settings.xml"});
}

}  // namespace file_replacement_test
