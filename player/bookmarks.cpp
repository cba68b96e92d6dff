/*
 * Keeps the list oldest first, searches it from the back so that the most recent entry of a path
 * wins, and trims from the front whenever it holds more than max_count entries.
 */
#include "player/bookmarks.h"

#include <algorithm>

namespace player {

namespace {
template <class Entries>
auto latest_of(Entries& entries, std::u16string_view path) {
  return std::find_if(entries.rbegin(), entries.rend(), [&](const Bookmark& b) { return b.path == path; });
}
}  // namespace

std::int32_t Bookmarks::position(std::u16string_view path) const {
  auto found = latest_of(entries_, path);
  return found == entries_.rend() ? 0 : found->position;
}

bool Bookmarks::contains(std::u16string_view path) const { return latest_of(entries_, path) != entries_.rend(); }

void Bookmarks::store(std::u16string_view path, std::int32_t position) {
  auto found = latest_of(entries_, path);
  // std::next(found).base() is the forward iterator to the element that found points at.
  if (found != entries_.rend()) entries_.erase(std::next(found).base());
  entries_.push_back({std::u16string(path), position});
  drop_oldest_beyond_cap();
}

void Bookmarks::assign(std::vector<Bookmark> entries) {
  // Duplicates of a path stay; lookups only ever find the most recent of them.
  std::erase_if(entries, [](const Bookmark& b) { return b.path.empty() || b.position <= 0; });
  entries_ = std::move(entries);
  drop_oldest_beyond_cap();
}

void Bookmarks::drop_oldest_beyond_cap() {
  if (entries_.size() > max_count)
    entries_.erase(entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(entries_.size() - max_count));
}

}  // namespace player
