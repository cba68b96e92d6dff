#include "foundation/finder.h"

#include <algorithm>

#include "foundation/paths.h"
#include "foundation/text.h"
#include "platform/file_system/file_system.h"

namespace os {

namespace fs = platform::fs;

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
  // This folder stays on the walk path while its subfolders are walked.
  struct WalkPathScope {
    std::vector<FolderId>& walk_path;
    std::size_t depth;
    ~WalkPathScope() { walk_path.resize(depth); }
  } scope{walk_path, walk_path.size()};

  // One listing serves both passes: files are reported as they come, subfolders are kept
  // for after the last file, when the listing is closed again.
  std::vector<std::u16string> subfolders;
  {
    // The folder the reported paths name: one trailing separator goes, the root stays.
    std::u16string listed = strip_trailing_separator(folder);
    if (listed.empty() && !folder.empty()) listed = u"/";
    fs::DirectoryReader listing(native_path(listed));
    if (!listing.is_open()) return;
    if (recursive) {
      // A link back to a folder on the current walk path would make the walk endless.
      fs::FileId self;
      if (listing.identity(self)) {
        const FolderId id{self.device, self.inode};
        if (std::find(walk_path.begin(), walk_path.end(), id) != walk_path.end()) return;
        walk_path.push_back(id);
      }
    }
    std::string native;
    fs::EntryKind kind;
    while (listing.next(native, kind)) {
      if (kind == fs::EntryKind::other) continue;
      std::u16string name = from_native_path(native);
      if (kind == fs::EntryKind::file) {
        if (matches_mask(file_mask, name) && !on_file(path_join(folder, name))) return;
      } else if (name != u"." && name != u".." && matches_mask(folder_mask, name)) {
        subfolders.push_back(std::move(name));
      }
    }
  }

  for (const std::u16string& name : subfolders) {
    const std::u16string path = path_join(folder, name);
    if (!on_folder(path)) return;
    if (recursive) walk(path, file_mask, folder_mask, recursive, walk_path);
  }
}

}  // namespace os
