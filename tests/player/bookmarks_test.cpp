/*
 * Tests for the bookmark list, which keeps paths in order of use, oldest first, each with a
 * playback position. A store moves its path to the end, a load drops entries that cannot be used,
 * and the list never grows past max_count.
 */
#include "player/bookmarks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bookmarks_test {

using player::Bookmark;
using player::Bookmarks;

TEST(Bookmarks, StoreMovesThePathToTheEndWithItsNewPosition) {
  Bookmarks bookmarks;
  bookmarks.store(u"/a.mp3", 10);
  bookmarks.store(u"/b.mp3", 20);
  bookmarks.store(u"/A.mp3", 30);  // another path: case counts
  bookmarks.store(u"/a.mp3", 40);
  EXPECT_EQ(bookmarks.entries(), (std::vector<Bookmark>{{u"/b.mp3", 20}, {u"/A.mp3", 30}, {u"/a.mp3", 40}}));
  EXPECT_EQ(bookmarks.position(u"/a.mp3"), 40);
  EXPECT_EQ(bookmarks.position(u"/A.mp3"), 30);
  EXPECT_EQ(bookmarks.position(u"/c.mp3"), 0);
  EXPECT_TRUE(bookmarks.contains(u"/b.mp3"));
  EXPECT_FALSE(bookmarks.contains(u"/B.mp3"));
  EXPECT_FALSE(bookmarks.contains(u""));
}

TEST(Bookmarks, LoadedDuplicatesStayAndTheMostRecentCounts) {
  Bookmarks bookmarks;
  // Only the two /a.mp3 entries stay: a position of 0 or -1, or an empty path, is dropped on load.
  bookmarks.assign({{u"/a.mp3", 5}, {u"/b.mp3", 0}, {u"/c.mp3", -1}, {u"", 3}, {u"/a.mp3", 7}});
  EXPECT_EQ(bookmarks.entries(), (std::vector<Bookmark>{{u"/a.mp3", 5}, {u"/a.mp3", 7}}));
  EXPECT_EQ(bookmarks.position(u"/a.mp3"), 7);
  // Storing removes only the most recent of them.
  bookmarks.store(u"/a.mp3", 9);
  EXPECT_EQ(bookmarks.entries(), (std::vector<Bookmark>{{u"/a.mp3", 5}, {u"/a.mp3", 9}}));
}

TEST(Bookmarks, TheOldestGoPastTheCap) {
  std::vector<Bookmark> many;
  for (std::size_t i = 0; i < Bookmarks::max_count + 5; ++i)
    many.push_back({u"/" + std::u16string(1, static_cast<char16_t>(0x4E00 + i)), 1});
  Bookmarks bookmarks;
  bookmarks.assign(many);
  ASSERT_EQ(bookmarks.entries().size(), Bookmarks::max_count);
  // Five entries over the cap, so many[0] to many[4] go and many[5] is the oldest kept.
  EXPECT_EQ(bookmarks.entries().front(), many[5]);
  EXPECT_EQ(bookmarks.entries().back(), many.back());

  // Re-storing a kept path keeps the count; a new one drops the oldest.
  bookmarks.store(many[5].path, 2);
  EXPECT_EQ(bookmarks.entries().size(), Bookmarks::max_count);
  // many[5] moved to the end, so many[6] is now the oldest.
  EXPECT_EQ(bookmarks.entries().front(), many[6]);
  bookmarks.store(u"/new.mp3", 3);
  EXPECT_EQ(bookmarks.entries().size(), Bookmarks::max_count);
  EXPECT_EQ(bookmarks.entries().front(), many[7]);
  EXPECT_EQ(bookmarks.position(many[5].path), 2);
  EXPECT_EQ(bookmarks.position(u"/new.mp3"), 3);
}

}  // namespace
