#pragma once
// A file name as the user sees it. File names keep the bytes that are not UTF-8 as the
// lone units U+DC80..U+DCFF (liba::file_name_to_utf16), so that they open again by their
// bytes; on screen each such unit is the replacement character.
//
// Threads: a pure function; any thread.
#include <string>
#include <string_view>

namespace player {

// The name with every lone surrogate unit replaced by U+FFFD; pairs stay.
std::u16string shown_name(std::u16string_view name);

}  // namespace player
