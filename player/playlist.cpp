#include "player/playlist.h"

#include <algorithm>
#include <numeric>
#include <random>

#include "platform/system/system.h"
#include "player/path_key.h"
#include "player/path_order.h"

namespace player {

namespace {

// A number in 0 .. bound-1 (bound >= 1), every value equally likely: as many 15-bit draws
// as the bound needs make a wider number, and a draw from the uneven top of its range is
// drawn again, so that the remainder carries no bias.
std::uint32_t uniform_below(std::mt19937& engine, std::uint32_t bound) {
  std::uint64_t range = 1u << 15;
  int draws = 1;
  while (range < bound) {
    range <<= 15;
    ++draws;
  }
  const std::uint64_t limit = range - range % bound;
  for (;;) {
    std::uint64_t r = 0;
    for (int i = 0; i < draws; ++i) r = (r << 15) | (engine() >> 17);
    if (r < limit) return static_cast<std::uint32_t>(r % bound);
  }
}

}  // namespace

std::uint32_t Playlist::tick_seed() { return platform::sys::tick_count_ms(); }

Playlist::Playlist(SeedSource seed_source) : seed_source_(std::move(seed_source)) {}

void Playlist::build(std::u16string_view folder) {
  files_.clear();
  // The finder's own recursive walk carries the collection down the subtree: it refuses
  // to enter a link back to a folder it is already inside, so a looping tree ends.
  find(folder, u"*", u"*", subfolders);
  reorder();
}

bool Playlist::on_file(const std::u16string& path) {
  if (is_playable(path)) files_.push_back(path);
  return true;
}

void Playlist::reorder() {
  if (files_.empty()) return;
  if (random)
    shuffle();
  else
    sort();
}

void Playlist::shuffle() {
  std::mt19937 engine(seed_source_ ? seed_source_() : tick_seed());
  for (std::size_t i = 1; i < files_.size(); ++i)
    std::swap(files_[i], files_[uniform_below(engine, static_cast<std::uint32_t>(i + 1))]);
}

void Playlist::sort() {
  // Each path is normalised once; the order of the keys is the order of the paths.
  std::vector<PathKey> keys;
  keys.reserve(files_.size());
  for (const std::u16string& path : files_) keys.emplace_back(path);
  std::vector<std::size_t> order(files_.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
  std::vector<std::u16string> sorted;
  sorted.reserve(files_.size());
  for (std::size_t i : order) sorted.push_back(std::move(files_[i]));
  files_ = std::move(sorted);
}

bool Playlist::select(std::u16string_view path) {
  if (path.empty() || files_.empty()) return false;
  auto match = std::find(files_.rbegin(), files_.rend(), path);
  if (match == files_.rend()) return false;
  auto index = static_cast<std::int32_t>(files_.rend() - match - 1);
  if (random && index > 0) {
    // The shuffled cycle stays as it was; it only starts at the chosen file now.
    std::rotate(files_.begin(), files_.begin() + index, files_.end());
    index = 0;
  }
  set_current(index);
  return true;
}

bool Playlist::set_current(std::int32_t index) {
  if (files_.empty()) {
    current_ = 0;
    return false;
  }
  current_ = std::clamp(index, 0, count() - 1);
  return current_ == index;
}

bool Playlist::step(bool forward) {
  if (files_.empty()) return false;
  std::int32_t index = current_;
  if (forward) {
    index = current_ < count() - 1 ? current_ + 1 : count();
    if (index >= count() && repeat) {
      if (random) reorder();
      index = 0;
    }
  } else {
    index = current_ > 0 ? current_ - 1 : -1;
    if (index < 0 && repeat) index = count() - 1;
  }
  return set_current(index);
}

std::u16string Playlist::current_path() const {
  if (files_.empty()) return {};
  return files_[static_cast<std::size_t>(std::clamp(current_, 0, count() - 1))];
}

}  // namespace player
