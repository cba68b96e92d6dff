/*
 * Tests a reference-counted byte block with copy-on-write. Copies and slices share one block.
 * writable() and fill() copy first only when the block is shared, and a sole owner writes in
 * place. Out-of-range slices and a negative size clamp to what exists rather than failing.
 */
#include "audio/shared_buffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace shared_buffer_test {

using audio::SharedBuffer;

// Builds a string from data() and size(), so a slice compares by its own bytes only and not the
// whole block.
std::string text(const SharedBuffer& b) { return std::string(reinterpret_cast<const char*>(b.data()), b.size()); }

TEST(SharedBuffer, CopiesAndSlicesShareTheBlock) {
  SharedBuffer a("abcdefgh", 8);
  SharedBuffer b = a;
  SharedBuffer s = a.slice(2, 3);
  EXPECT_TRUE(b.shares_with(a));
  EXPECT_TRUE(s.shares_with(a));
  EXPECT_EQ(text(s), "cde");
  // The slice is a view at offset 2 of the same memory, not a copy.
  EXPECT_EQ(s.data(), a.data() + 2);
}

TEST(SharedBuffer, WritableOnASharedSliceCopiesOnlyTheSlice) {
  SharedBuffer whole("abcdefgh", 8);
  SharedBuffer s = whole.slice(2, 3);
  // The slice shares its block, so this copies just its 3 bytes into a private block before
  // handing out the pointer.
  std::uint8_t* p = s.writable();
  p[0] = 'X';
  EXPECT_FALSE(s.shares_with(whole));
  EXPECT_EQ(text(s), "Xde");
  EXPECT_EQ(text(whole), "abcdefgh");
  // Now private: writing again does not copy.
  EXPECT_EQ(s.writable(), p);
}

TEST(SharedBuffer, WritableOnAnUnsharedValueWritesInPlace) {
  SharedBuffer a("abc", 3);
  const std::uint8_t* before = a.data();
  // Sole owner, so the write lands in the existing block and data() keeps its address.
  a.writable()[1] = 'Z';
  EXPECT_EQ(a.data(), before);
  EXPECT_EQ(text(a), "aZc");
}

TEST(SharedBuffer, FillCopiesFirstWhenShared) {
  SharedBuffer a("abcd", 4);
  SharedBuffer b = a;
  b.fill('.');
  EXPECT_EQ(text(b), "....");
  EXPECT_EQ(text(a), "abcd");
}

TEST(SharedBuffer, AssignmentReleasesTheOldBlockAndOutlivesTheSource) {
  SharedBuffer keep;
  {
    SharedBuffer a("xyz", 3);
    SharedBuffer b("old", 3);
    // The assignment drops b's own block; b then shares a's.
    b = a;
    // keep takes "yz" from the block a and b shared. Both go out of scope next, so only keep holds
    // it then.
    keep = b.slice(1, 2);
  }
  EXPECT_EQ(text(keep), "yz");  // ASan would catch a block freed too early
}

TEST(SharedBuffer, EmptyValuesAndSlicesOutOfRange) {
  SharedBuffer e;
  EXPECT_EQ(e.size(), 0);
  EXPECT_TRUE(e.empty());
  // A negative size yields an empty value.
  SharedBuffer n(-5);
  EXPECT_EQ(n.size(), 0);
  SharedBuffer a("abcdef", 6);
  // A length past the end is cut to the 2 bytes left after offset 4.
  EXPECT_EQ(text(a.slice(4, 100)), "ef");
  // A start past the end gives an empty slice.
  EXPECT_EQ(a.slice(10, 2).size(), 0);
  // A negative start is moved to 0 and the length of 2 is kept, giving "ab".
  EXPECT_EQ(text(a.slice(-3, 2)), "ab");
}

}  // namespace
