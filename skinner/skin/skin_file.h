#pragma once
// Reads a skin's property blob from disk: the first entry of a ZIP archive whose name has
// the extension "skin", or, when the file is no such archive, the whole file.
//
// Threads: any thread; nothing is shared.
#include <cstdint>
#include <string_view>
#include <vector>

namespace skinner {

struct SkinFile {
  enum class Status {
    loaded,
    missing,               // the file cannot be opened: an empty blob
    short_archive_entry,   // the archive entry gave fewer bytes than it declares
    short_file,            // the plain file gave fewer bytes than its size
  };
  std::vector<std::uint8_t> bytes;
  Status status = Status::missing;
};

SkinFile read_skin_file(std::u16string_view path);

}  // namespace skinner
