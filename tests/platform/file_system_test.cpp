// The file system seam: what a folder listing says each entry is.
#include "platform/file_system/file_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>

#include "tests/support/test_support.h"

namespace file_system_test {

namespace fs = platform::fs;
namespace stdfs = std::filesystem;

std::map<std::string, fs::EntryKind> list(const std::string& folder) {
  std::map<std::string, fs::EntryKind> entries;
  fs::DirectoryReader reader(folder);
  std::string name;
  for (fs::EntryKind kind; reader.next(name, kind);) entries[name] = kind;
  return entries;
}

// Links count as what they point to; a FIFO, a socket, a device or a link to nothing is
// neither a file nor a folder. Names come as the system has them, '\' and stray bytes too.
TEST(DirectoryReader, TellsFilesFoldersAndTheRest) {
  test::TempDir dir;
  test::write_file(dir.file("song.mp3"), "x");
  test::write_file(dir.file("a\\b.mp3"), "x");
  test::write_file(dir.file("caf\xE9.mp3"), "x");
  stdfs::create_directory(dir.file("folder"));
  stdfs::create_symlink(dir.file("song.mp3"), dir.file("link-to-file"));
  stdfs::create_directory_symlink(dir.file("folder"), dir.file("link-to-folder"));
  stdfs::create_symlink(dir.file("missing"), dir.file("dangling"));
  ASSERT_EQ(::mkfifo(dir.file("fifo.mp3").c_str(), 0600), 0);
  stdfs::create_symlink("/dev/null", dir.file("device.lng"));

  using K = fs::EntryKind;
  std::map<std::string, K> expected = {
      {"song.mp3", K::file},         {"a\\b.mp3", K::file},  {"caf\xE9.mp3", K::file},
      {"folder", K::directory},      {"link-to-file", K::file}, {"link-to-folder", K::directory},
      {"dangling", K::other},        {"fifo.mp3", K::other}, {"device.lng", K::other}};
  std::map<std::string, K> got = list(dir.path());
  got.erase(".");
  got.erase("..");
  EXPECT_EQ(got, expected);

  EXPECT_TRUE(list(dir.file("missing")).empty());
  EXPECT_TRUE(list(dir.file("song.mp3")).empty());
}

// The folder being listed names itself by device and inode, as a status query of its path
// would; a walk uses that to notice a link back to a folder it is already in.
TEST(DirectoryReader, KnowsTheFolderItLists) {
  test::TempDir dir;
  stdfs::create_directory(dir.file("folder"));
  stdfs::create_directory_symlink(dir.file("folder"), dir.file("link"));
  const fs::Status status = fs::stat_path(dir.file("folder"));
  for (const std::string& path : {dir.file("folder"), dir.file("link")}) {
    fs::DirectoryReader reader(path);
    ASSERT_TRUE(reader.is_open()) << path;
    fs::FileId id;
    ASSERT_TRUE(reader.identity(id));
    EXPECT_EQ(id.device, status.device);
    EXPECT_EQ(id.inode, status.inode);
  }
  fs::DirectoryReader missing(dir.file("missing"));
  EXPECT_FALSE(missing.is_open());
  fs::FileId id;
  EXPECT_FALSE(missing.identity(id));
}

}  // namespace
