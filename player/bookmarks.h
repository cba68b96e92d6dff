#pragma once
// The audiobook resume points: a list of (path, position) ordered by the time of their
// last update, most recent last. The position is the file reader's own position value,
// stored unchanged.
//
// The list holds at most max_count entries: storing past that drops the oldest, and a
// loaded list keeps its max_count most recent ones, so Settings.xml, which is written
// whole at every start and stop of playback, cannot grow without end.
//
// Threads: the user-interface thread only.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace player {

struct Bookmark {
  std::u16string path;
  std::int32_t position = 0;
  bool operator==(const Bookmark&) const = default;
};

class Bookmarks {
 public:
  static constexpr std::size_t max_count = 1000;

  // The position of the most recent entry whose path equals `path` exactly
  // (case-sensitive); 0 when there is none.
  std::int32_t position(std::u16string_view path) const;
  // Whether any entry has exactly that path.
  bool contains(std::u16string_view path) const;
  // Removes the most recent entry of the path, if any, and appends (path, position).
  void store(std::u16string_view path, std::int32_t position);
  // Replaces the list with entries read from the settings file, in their order, without
  // merging entries of the same path. Entries with an empty path or a position not above
  // 0 are dropped; of the rest, the max_count last are kept.
  void assign(std::vector<Bookmark> entries);
  void clear() { entries_.clear(); }

  const std::vector<Bookmark>& entries() const { return entries_; }

 private:
  void drop_oldest_beyond_cap();

  std::vector<Bookmark> entries_;
};

}  // namespace player
