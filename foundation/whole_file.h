#pragma once
// Reading a whole file, or a whole archive entry, into memory: the one way the program
// takes an untrusted file in one piece.
//
// One rule for every kind of file: the size is compared with the kind's cap before
// anything is allocated; the bytes are then read from the start, and the read succeeds
// only when it gives exactly the size the source reports, no fewer (a short read) and no
// more (a size that did not tell the truth, such as a file past the 32-bit sizes of the
// stream layer). Every failure but a missing file writes one log line naming the file,
// its kind and the reason, and leaves no bytes.
//
// Threads: any thread; nothing is shared between calls.
#include <cstdint>
#include <string_view>
#include <vector>

#include "foundation/streams.h"

namespace liba {

// The most bytes one kind of file may have, and what the log calls that kind
// ("language file").
struct FileCap {
  std::int32_t bytes;
  std::u16string_view kind;
};

enum class WholeRead {
  ok,
  missing,     // the file cannot be opened: no log line, the caller decides
  too_large,   // over the cap, or more bytes than the size said
  short_read,  // fewer bytes than the size said
};

// Reads `source` from its start to its size into `bytes`; `name` is what the log line
// calls it.
WholeRead read_whole(ResourceReader& source, FileCap cap, std::u16string_view name, std::vector<std::uint8_t>& bytes);

// Opens the file (path macros are expanded) and reads all of it as above.
WholeRead read_whole_file(std::u16string_view path, FileCap cap, std::vector<std::uint8_t>& bytes);

// A short English phrase for the log and the tools: "too large", "read short", ...
std::u16string_view describe(WholeRead outcome);

}  // namespace liba
