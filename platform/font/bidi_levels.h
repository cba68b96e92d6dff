#pragma once
// The Unicode bidirectional algorithm for one line of text, which is a paragraph of its
// own: its direction comes from its first strong character (left to right when it has
// none), and white space at its end takes the paragraph's level.
//
// Threads: any.
#include <cstdint>
#include <span>
#include <vector>

namespace platform::font {

// True when the line holds a character that can make any of it run right to left (a
// right-to-left letter, an Arabic number, an explicit embedding, override or isolate).
// A line without one is all at level 0 and needs no reordering.
bool needs_bidi(std::span<const char32_t> text);

// The resolved embedding level of each character (odd: right to left); all zero when the
// algorithm fails, so the text still shows, in logical order.
std::vector<std::uint8_t> bidi_levels(std::span<const char32_t> text);

// The display order of runs whose levels are given in logical order (rule L2): the
// indices of the runs from left to right.
std::vector<std::size_t> visual_order(std::span<const std::uint8_t> run_levels);

}  // namespace platform::font
