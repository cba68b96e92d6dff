#pragma once
// The ordered list of playable files the player walks through. The controller builds it
// from a folder at every play command, picks the file to start with, steps forwards and
// backwards as tracks end or the user skips, and reorders it when random play changes.
// The list is never saved; only the three flags outlive a rebuild.
//
// Threads: the user-interface thread only.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/finder.h"

namespace player {

class Playlist : public os::Finder {
 public:
  // Gives the seed of each shuffle. The program seeds from the millisecond tick count;
  // tests pass a fixed or counting seed to make shuffles repeatable.
  using SeedSource = std::function<std::uint32_t()>;
  static std::uint32_t tick_seed();

  explicit Playlist(SeedSource seed_source = tick_seed);

  // Shuffle on reorder, and again each time a forward step wraps past the end.
  bool random = true;
  // Wrap around at either end when stepping.
  bool repeat = true;
  // Build collects the folder's whole subtree instead of the folder alone.
  bool subfolders = false;

  // Empties the list, collects the playable files of the folder (and of every folder
  // below it when `subfolders` is set) and reorders them. The current index is left as it
  // was.
  void build(std::u16string_view folder);
  // Random: a fresh shuffle, every order equally likely. Otherwise: the path order.
  // Nothing happens to an empty list; the current index is left as it was.
  void reorder();
  // Makes the last entry equal to `path` (exactly, case-sensitive) current. In random
  // mode the list is first rotated so that entry comes first, keeping the cyclic order of
  // the shuffle. False, changing nothing, for an empty path, an empty list or no match.
  bool select(std::u16string_view path);
  // Stores the index clamped to the list; true when it was within it already.
  bool set_current(std::int32_t index);
  // Moves to the next (forward) or previous file; past an end it wraps around when
  // `repeat` is set (reshuffling first when wrapping forwards in random mode), otherwise
  // it stays at that end and gives false. False for an empty list.
  bool step(bool forward);
  // The path at the current index; empty when the list is empty.
  std::u16string current_path() const;
  std::int32_t count() const { return static_cast<std::int32_t>(files_.size()); }
  std::int32_t current() const { return current_; }
  // The paths in play order.
  const std::vector<std::u16string>& files() const { return files_; }

 private:
  // Collects a playable file; always goes on.
  bool on_file(const std::u16string& path) override;
  void shuffle();
  void sort();

  SeedSource seed_source_;
  std::vector<std::u16string> files_;
  std::int32_t current_ = 0;
};

}  // namespace player
