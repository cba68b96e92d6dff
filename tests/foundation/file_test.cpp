#include "foundation/file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <limits>
#include <mutex>
#include <string>
#include <thread>

#include "tests/support/test_support.h"

using os::File;

TEST(File, AFileThatCannotBeOpenedDoesNothing) {
  test::TempDir dir;
  for (std::string name : {"missing", ""}) {
    SCOPED_TRACE(name);
    File f(dir.wide(name.empty() ? "" : name), os::Read);  // "" is the folder itself
    EXPECT_FALSE(f.is_ok());
    ASSERT_EQ(f.errors().size(), 1u);
    EXPECT_EQ(f.errors()[0], u"can't open file");
    char buffer[8] = "unset";
    EXPECT_EQ(f.read(buffer, 8), 0);
    EXPECT_EQ(std::string(buffer), "unset");
    EXPECT_EQ(f.write("x", 1), 0);
    EXPECT_EQ(f.size(), 0);
    EXPECT_FALSE(f.seek(0));
    EXPECT_EQ(f.tell(), 0);
    EXPECT_EQ(f.skip(1), 0);
    f.flush();
  }
  EXPECT_FALSE(test::file_exists(dir.file("missing")));  // Read never creates
}

TEST(File, ReadSeekSkipAndTell) {
  test::TempDir dir;
  test::write_file(dir.file("ten"), "0123456789");
  File f(dir.wide("ten"), os::Read);
  ASSERT_TRUE(f.is_ok());
  EXPECT_EQ(f.size(), 10);
  char b[16] = {};
  EXPECT_EQ(f.read(b, 0), 0);  // zero counts touch nothing
  EXPECT_EQ(f.skip(0), 0);
  EXPECT_EQ(f.tell(), 0);
  EXPECT_EQ(f.read(b, 6), 6);
  EXPECT_EQ(std::string(b, 6), "012345");
  EXPECT_EQ(f.skip(-4), -4);  // backwards
  EXPECT_EQ(f.tell(), 2);
  EXPECT_EQ(f.skip(-3), 0);  // not before the start
  EXPECT_EQ(f.tell(), 2);
  EXPECT_EQ(f.read(b, 16), 8);  // a short count at the end
  EXPECT_EQ(std::string(b, 8), "23456789");
  EXPECT_EQ(f.read(b, 16), 0);
  EXPECT_TRUE(f.seek(5));
  EXPECT_EQ(f.tell(), 5);
  EXPECT_EQ(f.read(b, 1), 1);
  EXPECT_EQ(b[0], '5');
  EXPECT_FALSE(f.seek(-1));
  EXPECT_EQ(f.tell(), 6);
  EXPECT_TRUE(f.seek(100));  // past the end: reads give nothing, the position stays
  EXPECT_EQ(f.read(b, 1), 0);
  EXPECT_EQ(f.tell(), 100);
  EXPECT_EQ(f.skip(-97), -97);
  EXPECT_EQ(f.read(b, 1), 1);
  EXPECT_EQ(b[0], '3');
  EXPECT_EQ(f.write("x", 1), 0);  // opened for reading only
  EXPECT_EQ(test::read_file(dir.file("ten")), "0123456789");

  // Through the reader interface, and with an error recorded through the writer part.
  liba::ResourceReader& reader = f;
  EXPECT_TRUE(reader.seek(0));
  EXPECT_EQ(reader.read(b, 2), 2);
  static_cast<liba::StreamWriter&>(f).add_error(u"broken");
  EXPECT_FALSE(reader.is_ok());
  EXPECT_EQ(reader.read(b, 2), 0);
}

TEST(File, OpenModes) {
  test::TempDir dir;
  struct Case {
    os::FileMode mode;
    const char* existing;  // nullptr: no file before
    std::int32_t size_after_open, tell_after_open;
    const char* after_write;  // the file after writing "XY"
  };
  const Case cases[] = {
      {os::Write, "hello", 0, 0, "XY"},           // truncates
      {os::Write, nullptr, 0, 0, "XY"},           // creates
      {os::Append, "hello", 5, 5, "helloXY"},     // at the end
      {os::Append, nullptr, 0, 0, "XY"},          // creates
      {os::ReadWrite, "hello", 5, 0, "XYllo"},    // keeps the content
      {os::ReadWrite, nullptr, 0, 0, "XY"},       // creates
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + (c.existing ? " existing" : " new"));
    const std::string path = dir.file("f");
    std::remove(path.c_str());
    if (c.existing) test::write_file(path, c.existing);
    {
      File f(dir.wide("f"), c.mode);
      ASSERT_TRUE(f.is_ok());
      EXPECT_EQ(f.size(), c.size_after_open);
      EXPECT_EQ(f.tell(), c.tell_after_open);
      EXPECT_EQ(f.write("XY", 2), 2);
      f.flush();
    }
    EXPECT_EQ(test::read_file(path), c.after_write);
  }
  // A file opened for reading and writing reads what it wrote.
  File rw(dir.wide("f"), os::ReadWrite);
  EXPECT_TRUE(rw.seek(1));
  char b[2];
  EXPECT_EQ(rw.read(b, 2), 1);
  EXPECT_EQ(b[0], 'Y');
}

namespace {

// Opens the FIFO for reading and writing after a delay, which lets an open blocked on its
// other end go on; so a fault shows as a slow open instead of a test that never ends.
class FifoUnblocker {
 public:
  explicit FifoUnblocker(std::string path)
      : thread_([this, path = std::move(path)] {
          std::unique_lock lock(mutex_);
          if (done_cv_.wait_for(lock, std::chrono::seconds(2), [this] { return done_; })) return;
          int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK);
          if (fd >= 0) ::close(fd);
        }) {}
  ~FifoUnblocker() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    done_cv_.notify_all();
    thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable done_cv_;
  bool done_ = false;
  std::thread thread_;
};

}  // namespace

// A FIFO or a device named like a song, a picture or a language file is not a file: the
// open fails at once in every mode, and nothing waits for a writer or a reader.
TEST(File, OnlyRegularFilesOpenAndNoOpenWaits) {
  test::TempDir dir;
  const std::string fifo = dir.file("song.mp3");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  test::write_file(dir.file("real.lng"), "text");
  std::filesystem::create_symlink(dir.file("real.lng"), dir.file("link.lng"));
  std::filesystem::create_symlink(fifo, dir.file("link-to-fifo.png"));

  struct Case {
    const char* what;
    std::u16string path;
  };
  const Case cases[] = {{"a FIFO", dir.wide("song.mp3")},
                        {"a link to a FIFO", dir.wide("link-to-fifo.png")},
                        {"a character device", u"/dev/null"},
                        {"a folder", dir.wide()}};
  for (const Case& c : cases)
    for (os::FileMode mode : {os::Read, os::Write, os::Append, os::ReadWrite}) {
      SCOPED_TRACE(std::string(c.what) + ", mode " + std::to_string(mode));
      FifoUnblocker unblocker(fifo);
      const auto start = std::chrono::steady_clock::now();
      File f(c.path, mode);
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
      EXPECT_FALSE(f.is_ok());
    }
  EXPECT_EQ(test::read_file(dir.file("real.lng")), "text");

  // A link to a regular file is that file.
  File link(dir.wide("link.lng"), os::Read);
  ASSERT_TRUE(link.is_ok());
  char b[4];
  EXPECT_EQ(link.read(b, 4), 4);
  EXPECT_EQ(std::string(b, 4), "text");
}

// Sizes and positions are 32-bit. A longer file (a long recording) reads as its first
// 2 GiB - 1 bytes: its size never wraps and no position goes past what tell can say.
TEST(File, FilesPastTwoGigabytesEndAtTheLastPositionThatFits) {
  test::TempDir dir;
  constexpr std::int32_t reach = std::numeric_limits<std::int32_t>::max();
  for (std::uint64_t length : {std::uint64_t{1} << 31, (std::uint64_t{1} << 31) + 4096, (std::uint64_t{1} << 32) + 5}) {
    SCOPED_TRACE(length);
    const std::string path = dir.file("long.wav");
    test::write_file(path, "RIFF");
    std::filesystem::resize_file(path, length);  // sparse: costs no space
    File f(dir.wide("long.wav"), os::Read);
    ASSERT_TRUE(f.is_ok());
    EXPECT_EQ(f.size(), reach);
    char b[16];
    EXPECT_EQ(f.read(b, 4), 4);
    EXPECT_EQ(std::string(b, 4), "RIFF");
    EXPECT_TRUE(f.seek(reach - 3));
    EXPECT_EQ(f.read(b, 16), 3);  // stops at the reach
    EXPECT_EQ(f.tell(), reach);
    EXPECT_EQ(f.read(b, 16), 0);
    EXPECT_EQ(f.skip(1), 0);
    EXPECT_EQ(f.tell(), reach);
    EXPECT_EQ(f.skip(-10), -10);
    EXPECT_EQ(f.tell(), reach - 10);
  }
}

// Names as Linux has them: a '\' is a character of the name, and bytes that are not UTF-8
// (Latin-1 names from an old memory card) still name their own file.
TEST(File, NamesOpenByteForByte) {
  test::TempDir dir;
  std::filesystem::create_directory(dir.file("a"));
  const char* names[] = {"a\\b.mp3", "a/b.mp3", "caf\xE9.mp3", "caf\xFF.mp3", "caf\xC3\xA9.mp3", "\xED\xB2\x80"};
  for (const char* name : names) test::write_file(dir.file(name), std::string("content of ") + name);
  for (const char* name : names) {
    SCOPED_TRACE(name);
    File f(dir.wide(name), os::Read);
    ASSERT_TRUE(f.is_ok());
    std::string content(64, '\0');
    content.resize(static_cast<std::size_t>(f.read(content.data(), 64)));
    EXPECT_EQ(content, std::string("content of ") + name);
  }
  {
    File written(dir.wide("new\xE9"), os::Write);
    EXPECT_EQ(written.write("x", 1), 1);
  }
  EXPECT_EQ(test::read_file(dir.file("new\xE9")), "x");
}
