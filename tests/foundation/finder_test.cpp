/*
 * Checks the directory walk of os::Finder, the wildcard matcher os::matches_mask and the file
 * facts given by os::FileInfo. The fixture builds a small tree in a temporary folder.
 * RecordingFinder turns each on_file and on_folder callback into a "F path" or "D path" string and
 * returns false once that string equals stop_at, which is how a test ends part of a walk. run()
 * calls find with the folder, a file mask, the mask u"*" and the recursive flag, and hands back
 * the events in call order. Most tests compare them as a set and add size or position checks where
 * order or duplicates matter.
 */
#include "foundation/finder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "foundation/file.h"
#include "foundation/file_info.h"
#include "foundation/paths.h"
#include "foundation/text.h"
#include "tests/support/test_support.h"

namespace finder_test {

namespace stdfs = std::filesystem;
using os::FileInfo;

// Records what the walk reports, as "F path" and "D path", and can stop at one path.
class RecordingFinder : public os::Finder {
 public:
  // Filled in callback order, one string per reported entry; tests read both the text and the
  // position of each event.
  std::vector<std::string> events;
  // Left empty, it never stops a walk, because every event starts with "F " or "D " and so is
  // never empty.
  std::string stop_at;

 protected:
  // The returned bool is the only way a subclass tells the finder to stop; both callbacks share
  // record so files and folders stop alike.
  bool on_file(const std::u16string& path) override { return record("F ", path); }
  bool on_folder(const std::u16string& path) override { return record("D ", path); }

 private:
  // The UTF-16 path is converted to UTF-8 so events compare directly with strings built from
  // root(); the result is false exactly when the new event equals stop_at.
  bool record(const char* kind, const std::u16string& path) {
    events.push_back(kind + liba::utf16_to_utf8(path));
    return events.back() != stop_at;
  }
};

// Compares without order where the tests do not fix the order within a pass; duplicates collapse,
// so tests that care about repeats also check the count.
std::set<std::string> as_set(const std::vector<std::string>& v) { return {v.begin(), v.end()}; }

// root/ a.mp3 B.LNG c.lng sub1/(x.lng) sub2/(deep/(y.lng))
class FinderTest : public ::testing::Test {
 protected:
  // a.mp3 alone has content, B.LNG is upper case to test case folding, and sub2/deep gives a
  // second level for recursion and early stops.
  void SetUp() override {
    test::write_file(dir.file("a.mp3"), "12345");
    test::write_file(dir.file("B.LNG"), "");
    test::write_file(dir.file("c.lng"), "");
    stdfs::create_directories(dir.file("sub1"));
    test::write_file(dir.file("sub1/x.lng"), "");
    stdfs::create_directories(dir.file("sub2/deep"));
    test::write_file(dir.file("sub2/deep/y.lng"), "");
  }
  // The folder as the program names it.
  std::string root() const { return liba::utf16_to_utf8(dir.wide()); }
  // find is expected to return true even when a callback stops it or the folder cannot be read,
  // since the stop and missing-folder tests also go through here.
  std::vector<std::string> run(const std::string& folder, const char16_t* file_mask, bool recursive,
                               const std::string& stop_at = "") {
    RecordingFinder finder;
    finder.stop_at = stop_at;
    EXPECT_TRUE(finder.find(liba::utf8_to_utf16(folder), file_mask, u"*", recursive));
    return finder.events;
  }

  test::TempDir dir;
};

// Without recursion the root gives 3 file events followed by 2 folder events; only which group
// each event falls in is checked, not the order inside it.
TEST_F(FinderTest, FilesComeBeforeFoldersAndFoldersAreNotEnteredUnlessRecursive) {
  const std::string r = root();
  std::vector<std::string> events = run(r, u"*", false);
  // ASSERT rather than EXPECT, so the slices below are never taken from a shorter vector.
  ASSERT_EQ(events.size(), 5u);
  EXPECT_EQ(as_set({events.begin(), events.begin() + 3}),
            (std::set<std::string>{"F " + r + "/a.mp3", "F " + r + "/B.LNG", "F " + r + "/c.lng"}));
  EXPECT_EQ(as_set({events.begin() + 3, events.end()}),
            (std::set<std::string>{"D " + r + "/sub1", "D " + r + "/sub2"}));
}

// "*.lng" drops a.mp3 but not sub1 or sub2, so the mask applies to files only; "?.MP3" matches
// a.mp3 with '?' taking one character and case ignored.
TEST_F(FinderTest, FileMaskNarrowsOnlyTheFilePassAndIgnoresCase) {
  const std::string r = root();
  EXPECT_EQ(as_set(run(r, u"*.lng", false)),
            (std::set<std::string>{"F " + r + "/B.LNG", "F " + r + "/c.lng", "D " + r + "/sub1",
                                   "D " + r + "/sub2"}));
  EXPECT_EQ(as_set(run(r, u"?.MP3", false)),
            (std::set<std::string>{"F " + r + "/a.mp3", "D " + r + "/sub1", "D " + r + "/sub2"}));
}

// With "*.lng" the 7 events are B.LNG, c.lng, sub1, x.lng, sub2, deep and y.lng; a.mp3 is the only
// entry left out.
TEST_F(FinderTest, RecursiveWalkAnnouncesEachFolderBeforeItsContent) {
  const std::string r = root();
  std::vector<std::string> events = run(r, u"*.lng", true);
  EXPECT_EQ(as_set(events),
            (std::set<std::string>{"F " + r + "/B.LNG", "F " + r + "/c.lng", "D " + r + "/sub1",
                                   "F " + r + "/sub1/x.lng", "D " + r + "/sub2", "D " + r + "/sub2/deep",
                                   "F " + r + "/sub2/deep/y.lng"}));
  EXPECT_EQ(events.size(), 7u);
  // The set check above makes every looked-up event present, so at never returns events.size()
  // here.
  auto at = [&](const std::string& e) { return std::find(events.begin(), events.end(), e) - events.begin(); };
  EXPECT_LT(at("D " + r + "/sub1"), at("F " + r + "/sub1/x.lng"));
  EXPECT_LT(at("D " + r + "/sub2"), at("D " + r + "/sub2/deep"));
  EXPECT_LT(at("D " + r + "/sub2/deep"), at("F " + r + "/sub2/deep/y.lng"));
  // Depth first: sub1's file comes right after sub1.
  EXPECT_EQ(at("F " + r + "/sub1/x.lng"), at("D " + r + "/sub1") + 1);
}

TEST_F(FinderTest, FalseFromACallbackEndsOnlyTheFolderItWasCalledFor) {
  const std::string r = root();
  // Stopping at a file: that folder's folder pass never runs.
  std::vector<std::string> events = run(r, u"*.mp3", true, "F " + r + "/a.mp3");
  // Exactly one event: sub1 and sub2 are never reported, let alone entered.
  EXPECT_EQ(events, std::vector<std::string>{"F " + r + "/a.mp3"});
  // Stopping at a nested folder ends sub2's walk; the walk of the root goes on.
  events = run(r, u"*.lng", true, "D " + r + "/sub2/deep");
  // Whether sub1 is walked before or after sub2 is not fixed, so only counts are checked: y.lng is
  // absent and x.lng appears once either way.
  EXPECT_EQ(std::count(events.begin(), events.end(), "F " + r + "/sub2/deep/y.lng"), 0);
  EXPECT_EQ(std::count(events.begin(), events.end(), "F " + r + "/sub1/x.lng"), 1);
}

TEST_F(FinderTest, FolderTextIsKeptAsPassed) {
  const std::string r = root();
  // One trailing separator of either kind is dropped; the rest of the text stays.
  for (const std::string& folder : {r + "\\", r + "/"})
    EXPECT_EQ(as_set(run(folder, u"*.mp3", false)),
              (std::set<std::string>{"F " + r + "/a.mp3", "D " + r + "/sub1", "D " + r + "/sub2"}))
        << folder;
  // dir.path() is the native form; the events repeat this text exactly as the folder prefix.
  const std::string slashes = dir.path() + "/sub1";
  EXPECT_EQ(run(slashes, u"*", false), std::vector<std::string>{"F " + slashes + "/x.lng"});

  // An empty folder lists the current folder and reports bare names.
  const stdfs::path old = stdfs::current_path();
  // The current folder is changed for the whole process, so it is restored straight after the one
  // walk that needs it, before any check.
  stdfs::current_path(dir.file("sub1"));
  std::vector<std::string> bare = run("", u"*", false);
  stdfs::current_path(old);
  // No separator is put in front of the name when the folder is empty.
  EXPECT_EQ(bare, std::vector<std::string>{"F x.lng"});
}

// The mask "TUNEWELL_foundation_test?" finds the program file "tunewell_foundation_tests" through
// case folding and '?' taking the final 's'; the third argument matches no folder here, so only
// the file event is expected.
TEST_F(FinderTest, MacroFolderIsListedExpandedButReportedAsPassed) {
  // %app_path% is the folder of this test program.
  RecordingFinder finder;
  finder.find(u"%app_path%", u"TUNEWELL_foundation_test?", u"no-such-folder", false);
  EXPECT_EQ(finder.events, std::vector<std::string>{"F %app_path%/tunewell_foundation_tests"});
  finder.events.clear();
  // Same file, found through a trailing separator and an exact mask; the event still starts with
  // the macro text, not the expanded folder.
  finder.find(u"%app_path%/", u"tunewell_foundation_tests", u"", false);
  EXPECT_EQ(finder.events, std::vector<std::string>{"F %app_path%/tunewell_foundation_tests"});
}

// A missing folder and a file given as the folder both give no events at all.
TEST_F(FinderTest, UnreadableFoldersReportNothing) {
  EXPECT_TRUE(run(root() + "/missing", u"*", true).empty());
  // A file where a folder is expected.
  EXPECT_TRUE(run(root() + "/a.mp3", u"*", true).empty());

  // The probe decides whether removed permissions really stop reading; when it succeeds, as for
  // root, the test cannot show anything and is skipped after restoring access.
  stdfs::permissions(dir.file("sub1"), stdfs::perms::none);
  std::error_code error;
  stdfs::directory_iterator probe(dir.file("sub1"), error);
  if (!error) {
    stdfs::permissions(dir.file("sub1"), stdfs::perms::owner_all);
    GTEST_SKIP() << "permissions do not stop this user from reading (root)";
  }
  const std::string r = root();
  std::vector<std::string> events = run(r, u"*.lng", true);
  stdfs::permissions(dir.file("sub1"), stdfs::perms::owner_all);
  // sub1 is still reported as a folder, but nothing inside it is: 6 is the 7 events of the full
  // recursive walk minus x.lng.
  EXPECT_EQ(std::count(events.begin(), events.end(), "D " + r + "/sub1"), 1);
  EXPECT_EQ(std::count(events.begin(), events.end(), "F " + r + "/sub2/deep/y.lng"), 1);
  EXPECT_EQ(events.size(), 6u);
}

// to_root (an absolute link) and up (the relative ".." from sub1) both lead back to the root,
// while alias leads to sub2, which is not an ancestor of the folder holding the link.
TEST_F(FinderTest, LinksBackToAnAncestorAreReportedButNotEntered) {
  stdfs::create_directory_symlink(dir.path(), dir.file("sub2/deep/to_root"));
  stdfs::create_directory_symlink("..", dir.file("sub1/up"));
  stdfs::create_directory_symlink(dir.file("sub2"), dir.file("alias"));  // not a loop: entered
  const std::string r = root();
  std::vector<std::string> events = run(r, u"*.lng", true);
  EXPECT_EQ(as_set(events),
            (std::set<std::string>{"F " + r + "/B.LNG", "F " + r + "/c.lng", "D " + r + "/sub1",
                                   "F " + r + "/sub1/x.lng", "D " + r + "/sub1/up", "D " + r + "/sub2",
                                   "D " + r + "/sub2/deep", "F " + r + "/sub2/deep/y.lng",
                                   "D " + r + "/sub2/deep/to_root", "D " + r + "/alias",
                                   "D " + r + "/alias/deep", "F " + r + "/alias/deep/y.lng",
                                   "D " + r + "/alias/deep/to_root"}));
  // 13 = the 7 normal events + up + to_root + alias, alias/deep, alias/deep/y.lng and
  // alias/deep/to_root; the count also catches any repeated event that the set would hide.
  EXPECT_EQ(events.size(), 13u);
}

// Only folders and regular files (or links to them) are entries: a FIFO named like a song
// or a link to nothing is neither, and is passed over.
TEST_F(FinderTest, OnlyRegularFilesAreReportedAsFiles) {
  ASSERT_EQ(::mkfifo(dir.file("pipe.mp3").c_str(), 0600), 0);
  stdfs::create_symlink(dir.file("missing.mp3"), dir.file("dangling.mp3"));
  // A link to a regular file is reported as a file under the link's own name.
  stdfs::create_symlink(dir.file("a.mp3"), dir.file("link.mp3"));
  // A FIFO is not reported as a folder either, whatever its name.
  ASSERT_EQ(::mkfifo(dir.file("pipe-folder").c_str(), 0600), 0);
  const std::string r = root();
  EXPECT_EQ(as_set(run(r, u"*", false)),
            (std::set<std::string>{"F " + r + "/a.mp3", "F " + r + "/B.LNG", "F " + r + "/c.lng",
                                   "F " + r + "/link.mp3", "D " + r + "/sub1", "D " + r + "/sub2"}));
}

// Names as Linux has them are found and name their own file again: '\' is a character of
// a name, and bytes that are not UTF-8 (Latin-1 names from an old memory card) come back
// as they were, so two such names never become one.
TEST(FinderNames, EveryNameIsFoundAndOpensItsOwnFile) {
  // Keeps the UTF-16 paths untouched, so the check below can turn them back to native bytes
  // without going through UTF-8.
  class PathFinder : public os::Finder {
   public:
    std::vector<std::u16string> files, folders;

   protected:
    bool on_file(const std::u16string& path) override {
      files.push_back(path);
      return true;
    }
    bool on_folder(const std::u16string& path) override {
      folders.push_back(path);
      return true;
    }
  };
  test::TempDir dir;
  // A backslash inside a folder name must not split it into two components.
  stdfs::create_directory(dir.file("back\\slash"));
  // "caf\xE9" and "caf\xFF" are not valid UTF-8, and "caf\xC3\xA9" is the UTF-8 form of the
  // Latin-1 "caf\xE9", so each pair must stay two distinct files.
  const std::vector<std::string> names = {"a\\b.mp3", "caf\xE9.mp3", "caf\xFF.mp3", "caf\xC3\xA9.mp3",
                                          "back\\slash/in.mp3"};
  for (const std::string& name : names) test::write_file(dir.file(name), "content of " + name);

  PathFinder finder;
  // The mask is upper case while every name ends in ".mp3", so all five files match only if case
  // is ignored.
  finder.find(dir.wide(), u"*.MP3", u"*", true);
  EXPECT_EQ(finder.folders, std::vector<std::u16string>{dir.wide("back\\slash")});
  std::set<std::string> found;
  for (const std::u16string& path : finder.files) {
    found.insert(os::native_path(path));
    // Opening each file by its reported path shows that the path leads back to the same file.
    os::File file(path, os::Read);
    ASSERT_TRUE(file.is_ok()) << os::native_path(path);
    std::string content(64, '\0');
    content.resize(static_cast<std::size_t>(file.read(content.data(), 64)));
    // The prefix removed is the folder plus one separator, so for example "back\\slash/in.mp3"
    // must read "content of back\\slash/in.mp3".
    EXPECT_EQ(content, "content of " + os::native_path(path).substr(dir.path().size() + 1));
  }
  std::set<std::string> expected;
  for (const std::string& name : names) expected.insert(dir.file(name));
  EXPECT_EQ(found, expected);
}

// The mask must match the whole name: ".bak" after the extension fails, "lng" lacks the dot, '?'
// takes exactly one character, "*" and "" both match the empty name, and É against é shows case
// folding beyond ASCII.
TEST(FinderMask, Wildcards) {
  struct Case {
    const char16_t* mask;
    const char16_t* name;
    bool match;
  };
  for (const Case& c : std::vector<Case>{{u"*", u"anything.txt", true},
                                         {u"*", u"", true},
                                         {u"*.lng", u"english.LNG", true},
                                         {u"*.lng", u"english.lng.bak", false},
                                         {u"*.lng", u"lng", false},
                                         {u"*.lng", u".lng", true},
                                         {u"a?c", u"abc", true},
                                         {u"a?c", u"ac", false},
                                         {u"*a*b*c", u"xxaxxbxxbxc", true},
                                         {u"*a*b*c", u"xxaxxbxxbx", false},
                                         {u"\u00c9*", u"\u00e9t\u00e9", true},
                                         {u"", u"", true},
                                         {u"", u"a", false}})
    EXPECT_EQ(os::matches_mask(c.mask, c.name), c.match)
        << liba::utf16_to_utf8(c.mask) << " " << liba::utf16_to_utf8(c.name);
}

TEST(FileInfo, FilesFoldersAndMissingPaths) {
  test::TempDir dir;
  test::write_file(dir.file("song.mp3"), std::string(1500, 'x'));
  stdfs::create_directory(dir.file("folder"));

  FileInfo file(dir.wide("song.mp3"));
  EXPECT_TRUE(file.exists());
  EXPECT_FALSE(file.is_directory());
  // For a file the directory bit is clear.
  EXPECT_EQ(file.attributes() & FileInfo::directory_attribute, 0);
  EXPECT_EQ(file.size(), 1500u);
  EXPECT_EQ(file.last_error(), 0);
  EXPECT_EQ(file.path(), dir.wide("song.mp3"));
  EXPECT_GE(file.modified().year, 2024);
  EXPECT_GE(file.modified().month, 1);
  EXPECT_LE(file.modified().month, 12);

  // With and without a trailing separator of either kind: the same answer.
  const std::u16string folder = dir.wide("folder");
  FileInfo plain(folder), backslash(folder + u"\\"), slash(folder + u"/");
  for (const FileInfo* info : {&plain, &backslash, &slash}) {
    EXPECT_TRUE(info->exists());
    // Equality, not a bit test: a folder carries no attribute bits other than directory_attribute.
    EXPECT_EQ(info->attributes(), FileInfo::directory_attribute);
    EXPECT_EQ(info->modified(), plain.modified());
    EXPECT_EQ(info->status_changed(), plain.status_changed());
  }
  // path() keeps the text as passed, trailing separator included.
  EXPECT_EQ(backslash.path(), folder + u"\\");

  // A long recording's size does not wrap.
  test::write_file(dir.file("long.wav"), "RIFF");
  // 2^32 + 5 = 4294967301 bytes; held in 32 bits the size would read as 5.
  stdfs::resize_file(dir.file("long.wav"), (std::uint64_t{1} << 32) + 5);  // sparse
  EXPECT_EQ(FileInfo(dir.wide("long.wav")).size(), (std::uint64_t{1} << 32) + 5);

  FileInfo missing(dir.wide("missing.mp3"));
  EXPECT_FALSE(missing.exists());
  // A missing path gives attributes -1, size 0 and a non-zero error rather than failing outright.
  EXPECT_EQ(missing.attributes(), -1);
  EXPECT_EQ(missing.size(), 0u);
  EXPECT_NE(missing.last_error(), 0);

  EXPECT_TRUE(FileInfo(u"/").is_directory()) << "the root keeps its separator";
  EXPECT_TRUE(FileInfo(u"%app_path%").is_directory());
}

}  // namespace
