#include "foundation/finder.h"

#include <algorithm>

#include "foundation/paths.h"
#include "foundation/text.h"
#include "platform/file_system/file_system.h"

namespace os {

namespace fs = platform::fs;

namespace {

// The folder and the mask of a pattern made by path_join and expanded, the folder in
// native form. A pattern with no separator lists the current folder; "\*" lists the root.
void split_pattern(std::u16string_view pattern, std::string& folder, std::u16string& mask) {
  std::size_t separator = pattern.find_last_of(u"\\/");
  if (separator == std::u16string_view::npos) {
    folder.clear();
    mask = pattern;
    return;
  }
  folder = native_path(separator == 0 ? pattern.substr(0, 1) : pattern.substr(0, separator));
  mask = pattern.substr(separator + 1);
}

// One listing of a pattern: the entries whose names match its mask.
class PatternListing {
 public:
  explicit PatternListing(std::u16string_view pattern) : reader_(folder_of(pattern, mask_)) {}

  // The next matching entry. Names holding '\' are passed over: in the program's paths
  // they would name another file.
  bool next(std::u16string& name, bool& is_directory) {
    std::string native;
    while (reader_.next(native, is_directory)) {
      name = liba::utf8_to_utf16(native);
      if (name.find(u'\\') == std::u16string::npos && matches_mask(mask_, name)) return true;
    }
    return false;
  }

 private:
  static std::string folder_of(std::u16string_view pattern, std::u16string& mask) {
    std::string folder;
    split_pattern(pattern, folder, mask);
    return folder;
  }

  std::u16string mask_;
  fs::DirectoryReader reader_;
};

}  // namespace

bool matches_mask(std::u16string_view mask, std::u16string_view name) {
  // Greedy match that backtracks only to the last '*': linear in practice, never
  // exponential.
  std::size_t m = 0, n = 0;
  std::size_t star = std::u16string_view::npos, resume = 0;
  while (n < name.size()) {
    if (m < mask.size() && mask[m] == u'*') {
      star = m++;
      resume = n;
    } else if (m < mask.size() && (mask[m] == u'?' || liba::to_lower(mask[m]) == liba::to_lower(name[n]))) {
      ++m;
      ++n;
    } else if (star != std::u16string_view::npos) {
      m = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == u'*') ++m;
  return m == mask.size();
}

bool Finder::find(std::u16string_view folder, std::u16string_view file_mask, std::u16string_view folder_mask,
                  bool recursive) {
  std::vector<FolderId> walk_path;
  walk(folder, file_mask, folder_mask, recursive, walk_path);
  return true;
}

void Finder::walk(std::u16string_view folder, std::u16string_view file_mask, std::u16string_view folder_mask,
                  bool recursive, std::vector<FolderId>& walk_path) {
  {
    PatternListing files(expand_macros(path_join(folder, file_mask)));
    std::u16string name;
    bool is_directory = false;
    while (files.next(name, is_directory))
      if (!is_directory && !on_file(path_join(folder, name))) return;
  }

  // This folder stays on the walk path while its subfolders are walked.
  struct WalkPathScope {
    std::vector<FolderId>& walk_path;
    std::size_t depth;
    ~WalkPathScope() { walk_path.resize(depth); }
  } scope{walk_path, walk_path.size()};
  if (recursive) {
    fs::Status self = fs::stat_path(native_path(folder.empty() ? u"." : folder));
    if (self.exists) walk_path.push_back({self.device, self.inode});
  }
  PatternListing folders(expand_macros(path_join(folder, folder_mask)));
  std::u16string name;
  bool is_directory = false;
  while (folders.next(name, is_directory)) {
    if (!is_directory || name == u"." || name == u"..") continue;
    const std::u16string path = path_join(folder, name);
    if (!on_folder(path)) return;
    if (!recursive) continue;
    // A link back to a folder on the current walk path would make the walk endless.
    fs::Status status = fs::stat_path(native_path(path));
    if (!status.exists) continue;
    if (std::find(walk_path.begin(), walk_path.end(), FolderId{status.device, status.inode}) != walk_path.end())
      continue;
    walk(path, file_mask, folder_mask, recursive, walk_path);
  }
}

}  // namespace os
