#pragma once
// The longest prefix of a UTF-8 text that has at most max_bytes bytes and does not end
// inside a sequence (the bytes themselves are not checked: an invalid sequence is cut
// like a valid one). The displays hand out clipboard text through it.
#include <cstddef>
#include <string_view>

namespace platform {

std::string_view utf8_prefix(std::string_view text, std::size_t max_bytes);

}  // namespace platform
