/*
 * Tests the playlist's pieces: which file names count as playable, the path order and its strict
 * weak ordering, the folder walk in build, and how select, set_current, step and reorder move the
 * current index and the order of files(). Each test writes a temporary folder of empty files
 * through Folder and builds a Playlist on it. The playlist is seeded by counting_seed, so its
 * shuffles repeat from run to run. sorted_playlist turns random off before build, so files() comes
 * out in path order and indexes can be predicted.
 */
#include "player/playlist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "foundation/text.h"
#include "player/path_order.h"
#include "tests/support/test_support.h"

namespace playlist_test {

namespace stdfs = std::filesystem;
using player::Playlist;

// A seed source that counts up, so that every shuffle differs and a run repeats.
Playlist::SeedSource counting_seed(std::uint32_t first = 1) {
  // The lambda keeps its own copy of the counter, and mutable lets it count up: counting_seed(1)
  // yields 1, then 2, then 3. Each Playlist gets a fresh counter, so two playlists built alike
  // draw the same seeds.
  return [next = first]() mutable { return next++; };
}

// A folder of empty files (and folders, for names ending in '/').
class Folder {
 public:
  explicit Folder(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
      // A trailing '/' marks a folder to create; every other name becomes an empty file.
      if (name.back() == '/')
        stdfs::create_directories(dir.file(name));
      else
        test::write_file(dir.file(name), "");
    }
  }
  // With no name this is the folder itself, the path that tests pass to build.
  std::u16string path(const std::string& name = "") const { return dir.wide(name); }
  // The full paths the playlist holds for these names, in this order.
  std::vector<std::u16string> paths(const std::vector<std::string>& names) const {
    std::vector<std::u16string> out;
    for (const std::string& name : names) out.push_back(path(name));
    return out;
  }
  test::TempDir dir;
};

// Five files in path order: the playlist's files() are then a..e as built with random off.
const std::vector<std::string> five = {"a.mp3", "b.mp3", "c.mp3", "d.mp3", "e.mp3"};

// Random is off before build, so the one seed drawn here has no effect on the order and files() is
// in path order.
Playlist sorted_playlist(const Folder& folder) {
  Playlist playlist(counting_seed());
  playlist.random = false;
  playlist.build(folder.path());
  return playlist;
}

// Extensions match in any letter case, and only in the last path part; '\' also separates parts,
// and a name that is only ".mp3" still counts. A non-ASCII look-alike letter in the extension does
// not match.
TEST(IsPlayable, TakesTheFourExtensionsInAnyCaseAfterTheLastSeparatorOnly) {
  const std::vector<std::pair<std::u16string, bool>> cases = {
      {u"Song.MP3", true},
      {u"/m/a.wav", true},
      {u"/m/a.Ogg", true},
      {u"/m/a.mpc", true},
      {u"archive.mp3.zip", false},
      {u"readme", false},
      {u"/folder.mp3/file", false},
      {u"\\folder.mp3\\file", false},
      {u"/m/.mp3", true},
      {u"/m/a.mp", false},
      {u"/m/a.mp33", false},
      {u"/m/a.", false},
      {u"", false},
      {u"/m/a.m\u0440\u0033", false},
  };
  for (const auto& [path, playable] : cases)
    EXPECT_EQ(player::is_playable(path), playable) << liba::utf16_to_utf8(path);
}

// The expected order puts a folder's own files before its subfolders: "/m/Z.mp3" comes before
// "/m/sub1/b.mp3", and "/music/a/x.mp3" comes before "/music/a/x/y.mp3". The path written with '\'
// falls inside the '/' path's subtree.
TEST(PathOrder, FolderFilesByNameThenEachSubtreeInNameOrder) {
  // Both separators count; names compare without regard to case.
  const std::vector<std::u16string> expected = {
      u"/m/a.mp3",      u"/m/Z.mp3",       u"/m/sub1/b.mp3",    u"\\m\\sub1\\deep\\c.mp3",
      u"/m/sub2/d.mp3", u"/music/a/x.mp3", u"/music/a/x/y.mp3", u"/music/ab/z.mp3",
  };
  std::vector<std::u16string> shuffled = {expected[7], expected[3], expected[0], expected[5],
                                          expected[2], expected[6], expected[4], expected[1]};
  // The input is a fixed mix of the expected order, so a failure is the same on every run.
  std::sort(shuffled.begin(), shuffled.end(), player::path_order_less);
  EXPECT_EQ(shuffled, expected);
}

TEST(PathOrder, IsAStrictWeakOrderOverAwkwardNames) {
  // Characters below '/' (blank, '-', '.') inside folder names, bare names, a trailing
  // separator, '\' and '/' for the same folder: std::sort relies on these holding.
  const std::vector<std::u16string> paths = {
      u"/m/a b/x.mp3",
      u"/m/a/y.mp3",
      u"/m/a/sub/z.mp3",
      u"/m/a.x/q.mp3",
      u"/m/a-/r.mp3",
      u"/m/A/s.mp3",
      u"/m/a",
      u"/m/b.mp3",
      u"x.mp3",
      u"Y.mp3",
      u"/m/a/",
      u"\\m\\a\\t.mp3",
      u"/",
      u"/m//a.mp3",
      u"/m/\u00e9/e.mp3",
      u"/m/\u00c9/f.mp3",
  };
  const auto less = player::path_order_less;
  // The three nested loops cover all 16×16×16 triples, checking that no path is less than itself,
  // that no pair is less both ways, and that less is transitive.
  for (const auto& a : paths) {
    EXPECT_FALSE(less(a, a)) << liba::utf16_to_utf8(a);
    for (const auto& b : paths) {
      EXPECT_FALSE(less(a, b) && less(b, a)) << liba::utf16_to_utf8(a) << " / " << liba::utf16_to_utf8(b);
      for (const auto& c : paths) {
        if (less(a, b) && less(b, c)) {
          EXPECT_TRUE(less(a, c));
        }
        // Incomparability is transitive too.
        if (!less(a, b) && !less(b, a) && !less(b, c) && !less(c, b)) {
          EXPECT_TRUE(!less(a, c) && !less(c, a));
        }
      }
    }
  }
}

// The .txt files are left out. Without subfolders, Zed and alpha are not entered at all; with
// them, alpha comes before Zed because names compare without regard to case.
TEST(Playlist, BuildKeepsPlayableFilesInPathOrderAndEntersSubfoldersOnlyWhenAsked) {
  Folder folder({"b.MP3", "A.mp3", "c.wav", "notes.txt", "Zed/", "Zed/d.ogg", "alpha/", "alpha/deep/",
                 "alpha/deep/e.mpc", "alpha/f.txt"});
  Playlist playlist = sorted_playlist(folder);
  EXPECT_EQ(playlist.files(), folder.paths({"A.mp3", "b.MP3", "c.wav"}));

  playlist.subfolders = true;
  playlist.build(folder.path());
  EXPECT_EQ(playlist.files(), folder.paths({"A.mp3", "b.MP3", "c.wav", "alpha/deep/e.mpc", "Zed/d.ogg"}));

  // A folder passed with a trailing separator gives the same paths.
  playlist.build(folder.path() + u"/");
  // The list has the same count and the same first path, so the trailing separator gives no
  // doubled separator in the paths.
  EXPECT_EQ(playlist.count(), 5);
  EXPECT_EQ(playlist.files().front(), folder.path("A.mp3"));
}

TEST(Playlist, SubfolderWalkEndsInALoopingTreeAndCollectsEachFileOnce) {
  Folder folder({"a.mp3", "sub/", "sub/b.mp3"});
  // sub/up leads back to the root, and sub/root points at the root by its full path. The walk has
  // to end despite both links and add no file a second time.
  stdfs::create_directory_symlink("..", folder.dir.file("sub/up"));
  stdfs::create_directory_symlink(folder.dir.path(), folder.dir.file("sub/root"));
  Playlist playlist(counting_seed());
  playlist.random = false;
  playlist.subfolders = true;
  playlist.build(folder.path());
  EXPECT_EQ(playlist.files(), folder.paths({"a.mp3", "sub/b.mp3"}));
}

TEST(Playlist, FileNamesThatAreNotUtf8AreKeptByteForByte) {
  // The byte 0xE9 is not valid UTF-8. folder.path turns it into U+DCE9, and utf16_to_file_name
  // must give back the same bytes for the file to be found.
  Folder folder({"caf\xE9.mp3", "ok.mp3"});
  Playlist playlist = sorted_playlist(folder);
  ASSERT_EQ(playlist.count(), 2);
  const std::u16string odd = folder.path("caf\xE9.mp3");
  EXPECT_NE(odd.find(char16_t{0xDCE9}), std::u16string::npos);
  EXPECT_TRUE(playlist.select(odd));
  EXPECT_EQ(playlist.current_path(), odd);
  EXPECT_TRUE(test::file_exists(liba::utf16_to_file_name(playlist.current_path())));
}

TEST(Playlist, EmptyListHasNothingToSelectOrStep) {
  // Each pass writes a fresh folder and runs with repeat off, then on. The only playable file is
  // in a subfolder, which is not walked, so the list is empty.
  for (bool repeat : {false, true}) {
    Folder folder({"notes.txt", "sub/", "sub/a.mp3"});
    Playlist playlist(counting_seed());
    playlist.repeat = repeat;
    playlist.build(folder.path());
    EXPECT_EQ(playlist.count(), 0);
    EXPECT_FALSE(playlist.step(true));
    EXPECT_FALSE(playlist.step(false));
    EXPECT_FALSE(playlist.select(folder.path("sub/a.mp3")));
    EXPECT_FALSE(playlist.set_current(0));
    EXPECT_EQ(playlist.current_path(), u"");
  }
  // A folder that does not exist is an empty folder.
  Playlist playlist(counting_seed());
  playlist.build(u"/no/such/folder");
  EXPECT_EQ(playlist.count(), 0);
}

TEST(Playlist, SetCurrentClampsToTheList) {
  Folder folder(five);
  Playlist playlist = sorted_playlist(folder);
  // Each case gives the index passed, the expected return and the resulting current index. An
  // index out of range returns false but still clamps: 5 and INT32_MAX give 4, while -1 and
  // INT32_MIN give 0.
  const std::vector<std::tuple<std::int32_t, bool, std::int32_t>> cases = {
      {0, true, 0},   {4, true, 4},          {2, true, 2},          {5, false, 4},
      {-1, false, 0}, {INT32_MAX, false, 4}, {INT32_MIN, false, 0},
  };
  for (const auto& [index, in_range, current] : cases) {
    EXPECT_EQ(playlist.set_current(index), in_range) << index;
    EXPECT_EQ(playlist.current(), current) << index;
    EXPECT_EQ(playlist.current_path(), playlist.files()[static_cast<std::size_t>(current)]);
  }
}

TEST(Playlist, SelectFindsTheExactPathAndRotatesTheShuffleToIt) {
  Folder folder(five);
  Playlist playlist = sorted_playlist(folder);
  const std::vector<std::u16string> sorted = playlist.files();

  // In path order the list stays as it is.
  ASSERT_TRUE(playlist.select(sorted[3]));
  EXPECT_EQ(playlist.current(), 3);
  EXPECT_EQ(playlist.files(), sorted);

  // Letter case, an empty path and a path not in the list change nothing.
  for (const std::u16string& miss : {folder.path("B.MP3"), std::u16string(), folder.path("f.mp3")}) {
    EXPECT_FALSE(playlist.select(miss));
    EXPECT_EQ(playlist.current(), 3);
  }

  // Random: the entry at index 3 of five comes first, the cycle kept: 3, 4, 0, 1, 2.
  playlist.random = true;
  const std::vector<std::u16string> shuffled = playlist.files();
  ASSERT_TRUE(playlist.select(shuffled[3]));
  EXPECT_EQ(playlist.current(), 0);
  EXPECT_EQ(playlist.files(),
            (std::vector<std::u16string>{shuffled[3], shuffled[4], shuffled[0], shuffled[1], shuffled[2]}));
  // The first entry needs no rotation.
  ASSERT_TRUE(playlist.select(shuffled[3]));
  EXPECT_EQ(playlist.files()[0], shuffled[3]);
}

TEST(Playlist, StepWrapsOnlyWithRepeatAndReshufflesOnlyForwardsInRandomMode) {
  // A case starts at index from and steps once. It expects the return value found, the index to,
  // and, in reshuffled, whether files() changed order. For example, random with repeat going
  // forwards from 4 wraps to 0 and reshuffles, while going backwards from 0 wraps to 4 and keeps
  // the order.
  struct Case {
    bool random, repeat, forward;
    std::int32_t from;
    bool found;
    std::int32_t to;
    bool reshuffled;
  };
  const std::vector<Case> cases = {
      {false, false, true, 1, true, 2, false},  {false, false, false, 1, true, 0, false},
      {false, false, true, 4, false, 4, false}, {false, false, false, 0, false, 0, false},
      {false, true, true, 4, true, 0, false},   {false, true, false, 0, true, 4, false},
      {true, true, true, 4, true, 0, true},     {true, true, false, 0, true, 4, false},
      {true, false, true, 4, false, 4, false},  {true, true, true, 2, true, 3, false},
  };
  Folder folder(five);
  for (const Case& c : cases) {
    Playlist playlist(counting_seed());
    playlist.random = c.random;
    playlist.repeat = c.repeat;
    playlist.build(folder.path());
    const std::vector<std::u16string> before = playlist.files();
    playlist.set_current(c.from);
    SCOPED_TRACE(testing::Message() << "random " << c.random << " repeat " << c.repeat << " forward " << c.forward
                                    << " from " << c.from);
    EXPECT_EQ(playlist.step(c.forward), c.found);
    EXPECT_EQ(playlist.current(), c.to);
    EXPECT_EQ(playlist.files() != before, c.reshuffled);
    // Whatever the order, the same paths must remain: the two lists are compared after sorting.
    std::vector<std::u16string> a = playlist.files(), b = before;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_EQ(a, b);
  }
}

TEST(Playlist, ReorderSortsWhenRandomIsOffAndShufflesAfreshWhenOn) {
  Folder folder({"c.mp3", "A.mp3", "b.MP3", "d.wav", "e.ogg", "f.mpc", "g.mp3", "h.mp3"});
  Playlist playlist(counting_seed());
  playlist.build(folder.path());
  const std::vector<std::u16string> sorted =
      folder.paths({"A.mp3", "b.MP3", "c.mp3", "d.wav", "e.ogg", "f.mpc", "g.mp3", "h.mp3"});
  const std::vector<std::u16string> first = playlist.files();
  // The playlist is random unless told otherwise, so build has shuffled. Eight files give 8! =
  // 40320 orders.
  EXPECT_NE(first, sorted);  // eight files: a seed that leaves them sorted is 1 in 40320
  // The counting seed gives this reorder the next seed, so the new order differs from the first.
  playlist.reorder();
  EXPECT_NE(playlist.files(), first);
  playlist.random = false;
  playlist.reorder();
  EXPECT_EQ(playlist.files(), sorted);
  playlist.set_current(6);
  playlist.reorder();
  EXPECT_EQ(playlist.current(), 6);  // reordering leaves the index alone
}

TEST(Playlist, ShuffleIsRepeatableForASeedAndMakesEveryOrderEquallyLikely) {
  Folder folder({"a.mp3", "b.mp3", "c.mp3"});
  auto order_for_seed = [&](std::uint32_t seed) {
    Playlist playlist([seed] { return seed; });
    playlist.build(folder.path());
    std::string order;
    // path[size - 5] is the letter just before ".mp3", so an order reads like "bca".
    for (const std::u16string& path : playlist.files()) order += static_cast<char>(path[path.size() - 5]);
    return order;
  };
  EXPECT_EQ(order_for_seed(42), order_for_seed(42));

  // 6000 shuffles of three files: each of the six orders about 1000 times. A biased
  // shuffle (such as swapping with any index, not one up to i) misses this by far.
  std::map<std::string, int> seen;
  // The loop multiplies each seed, wrapping modulo 2^32, to spread the seeds over the range. The
  // bounds 850 and 1150 lie around the expected 1000 for each of the six orders.
  for (std::uint32_t seed = 0; seed < 6000; ++seed) ++seen[order_for_seed(seed * 2654435761u)];
  ASSERT_EQ(seen.size(), 6u);
  for (const auto& [order, times] : seen) {
    EXPECT_GT(times, 850) << order;
    EXPECT_LT(times, 1150) << order;
  }
}

}  // namespace
