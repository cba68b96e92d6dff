#pragma once
// One row of the file browser: the up row, a subfolder or a playable file.
//
// Threads: a value; any thread.
#include <cstdint>
#include <string>

namespace player {

enum class FileKind : std::int32_t { none = 0, up = 1, folder = 2, file = 4 };

struct FileRow {
  // The entry's full path without a trailing separator, byte for byte as the file system
  // names it (os::from_native_path); the folder above for the up row.
  std::u16string path;
  // The text shown: the entry's name with every byte that is not UTF-8 as U+FFFD, or
  // "..." for the up row.
  std::u16string name;
  // file_size_text of the file's size; empty for folders and the up row.
  std::u16string size_text;
  FileKind kind = FileKind::none;

  bool operator==(const FileRow&) const = default;
};

}  // namespace player
