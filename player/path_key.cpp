/*
 * Gives PathKey its order: the constructor normalises the path once and records its folder length.
 * A comparison puts the files of a folder before those of its subfolders and otherwise compares
 * plain text.
 */
#include "player/path_key.h"

#include "foundation/paths.h"

namespace player {

namespace {
std::u16string_view without_trailing_separator(std::u16string_view text) {
  if (!text.empty() && os::is_separator(text.back())) text.remove_suffix(1);
  return text;
}
}  // namespace

PathKey::PathKey(std::u16string_view path) : text_(os::normalise_path(path)) {
  const std::size_t separator = text_.find_last_of(u"/\\");
  // E.g. "/music/a/x.mp3" gives folder_ 9, the length of "/music/a/"; a path with no separator has
  // an empty folder.
  folder_ = separator == std::u16string::npos ? 0 : separator + 1;
}

bool PathKey::folder_begins_with(const PathKey& ancestor) const {
  if (folder_ < ancestor.folder_) return false;
  return without_trailing_separator(folder().substr(0, ancestor.folder_)) ==
         without_trailing_separator(ancestor.folder());
}

bool PathKey::operator<(const PathKey& other) const {
  if (folder() == other.folder()) return text_ < other.text_;
  // Every file of a folder comes before the files of its subfolders.
  if (other.folder_begins_with(*this)) return true;
  if (folder_begins_with(other)) return false;
  return text_ < other.text_;
}

}  // namespace player
