#pragma once
// Reads a skin's property blob from disk: the first entry of a ZIP archive whose name has
// the extension "skin", or, when the file is no ZIP archive at all, the whole file.
//
// An archive that cannot give its blob is reported for what it is (compressed, without a
// blob, damaged) instead of being read as a bare blob, whose header would then only be
// called malformed.
//
// Threads: any thread; nothing is shared.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/whole_file.h"

namespace skinner {

struct SkinFile {
  // 16 MiB: a blob holds the property trees of a skin's forms, some tens of KiB; its
  // names and strings must lie in its first 64 KiB.
  static constexpr liba::FileCap cap{16 << 20, u"skin blob"};

  enum class Status {
    loaded,
    missing,               // the file cannot be opened: an empty blob
    short_archive_entry,   // the archive entry gave fewer bytes than it declares
    short_file,            // the plain file gave fewer bytes than its size
    too_large,             // the blob is larger than `cap` (logged); nothing was read
    compressed_archive,    // an entry up to and including the blob is compressed
    archive_without_blob,  // a readable archive with no entry named "*.skin"
    damaged_archive,       // the entries stop at `archive_end` on something unreadable
  };
  std::vector<std::uint8_t> bytes;  // empty unless loaded
  Status status = Status::missing;
  std::int64_t archive_end = 0;  // damaged_archive: where the readable entries stop
};

SkinFile read_skin_file(std::u16string_view path);

// What went wrong, in a few words for a message ("the archive's entries are compressed;
// ..."); empty for `loaded`. `missing` reads "cannot be opened".
std::string describe(const SkinFile& file);

}  // namespace skinner
