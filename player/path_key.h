#pragma once
// A path prepared once for the path order (path_order.h), so that sorting a long list
// normalises each path once instead of at every comparison.
//
// Threads: a value; any thread.
#include <cstddef>
#include <string>
#include <string_view>

namespace player {

class PathKey {
 public:
  explicit PathKey(std::u16string_view path);

  // True when this path comes before `other` in the path order.
  bool operator<(const PathKey& other) const;

 private:
  // The path with macros expanded, one trailing separator removed, lower-cased and with
  // '/' for every separator.
  std::u16string text_;
  // The length of its folder part: up to and including the last separator.
  std::size_t folder_ = 0;

  std::u16string_view folder() const { return std::u16string_view(text_).substr(0, folder_); }
  // Whether this key's folder is `ancestor`'s folder or lies below it: the first as many
  // characters as `ancestor`'s folder has, compared with it, each without one trailing
  // separator ("/music/a/" begins "/music/a/x/" but not "/music/ab/").
  bool folder_begins_with(const PathKey& ancestor) const;
};

}  // namespace player
