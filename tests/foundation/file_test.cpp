#include "foundation/file.h"

#include <gtest/gtest.h>

#include <string>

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
