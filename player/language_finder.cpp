#include "player/language_finder.h"

#include <algorithm>

#include "foundation/paths.h"
#include "player/path_order.h"

namespace player {

// Clears paths_ before the search, so a repeated call does not add up results.
std::vector<std::u16string> LanguageFinder::find_names(std::u16string_view folder) {
  paths_.clear();
  find(os::expand_macros(folder), u"*.lng", u"*", false);
  std::vector<std::u16string> names;
  names.reserve(paths_.size());
  // The finder joins with '/'; a '\\' is part of a Linux name.
  for (const std::u16string& path : paths_) names.push_back(path.substr(path.rfind(u'/') + 1));
  std::sort(names.begin(), names.end(), [](const std::u16string& a, const std::u16string& b) {
    // Names that path order treats as equal, such as "english.lng" and "English.lng", are ordered
    // by exact comparison, so the result is always the same.
    return path_order_less(a, b) || (!path_order_less(b, a) && a < b);
  });
  return names;
}

bool LanguageFinder::on_file(const std::u16string& path) {
  paths_.push_back(path);
  return true;
}

}  // namespace player
