#pragma once
// Walks a folder and reports each file and each subfolder to callbacks that a derived
// class overrides. No sorting and no filtering by type: both belong to the derived class.
//
// Threads: a finder is used by one thread at a time; the callbacks run on the thread that
// called find.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace os {

// True when the name matches the mask: '*' stands for any run of characters, '?' for one,
// anything else for itself regardless of case ("*", "*.lng").
bool matches_mask(std::u16string_view mask, std::u16string_view name);

class Finder {
 public:
  virtual ~Finder() = default;

  // Reports the folder's files matching file_mask through on_file, then its subfolders
  // matching folder_mask through on_folder, entering each after it is reported when
  // recursive is set. Reported paths are the folder as passed (macros unexpanded), one
  // '/' and the entry's name, byte for byte (os::from_native_path); "." and ".." are never
  // reported. A file is a regular file or a link to one; a FIFO, a device, a socket or a
  // link to nothing is passed over. A callback returning false ends the walk of the folder
  // it was called for. A folder that cannot be read reports nothing. A subfolder that is
  // already being walked higher up (a link back to an ancestor) is reported but not
  // entered again. Each folder is listed once; it is closed before its subfolders are
  // entered. Returns true in every case.
  bool find(std::u16string_view folder, std::u16string_view file_mask, std::u16string_view folder_mask,
            bool recursive);

  // A file (an entry that is not a folder) was found; false stops.
  virtual bool on_file(const std::u16string& path) { return true; }
  // A subfolder was found; false stops.
  virtual bool on_folder(const std::u16string& path) { return true; }

 private:
  struct FolderId {
    std::uint64_t device;
    std::uint64_t inode;
    bool operator==(const FolderId&) const = default;
  };
  void walk(std::u16string_view folder, std::u16string_view file_mask, std::u16string_view folder_mask,
            bool recursive, std::vector<FolderId>& walk_path);
};

}  // namespace os
