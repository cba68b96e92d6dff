#pragma once
// Texts of the file browser: the size shown for a file row and the folder caption fitted
// to its frame.
//
// Threads: pure functions of their arguments; any thread.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace player {

// The size of a file of `bytes` bytes as the browser shows it, with no blank before the
// unit: empty for 0; up to 1023 bytes "512B"; below 1 MiB whole KiB, "300K"; else whole
// MiB, a comma and the first decimal, truncated, "3,4M".
std::u16string file_size_text(std::uint64_t bytes);

// The width of a text as it would be drawn (in pixels, with the caption's font).
using MeasureText = std::function<std::int32_t(std::u16string_view text)>;

// The text when it is narrower than `available`; otherwise "..." followed by the longest
// tail of the text that keeps the whole narrower than `available` ("..." alone when no
// tail does). A character is never split: a surrogate pair is kept or dropped whole.
// Assumes that a tail is never wider than a longer tail, as with any font.
std::u16string shorten_from_left(std::u16string_view text, std::int32_t available, const MeasureText& measure);

}  // namespace player
