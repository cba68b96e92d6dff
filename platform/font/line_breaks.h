#pragma once
// Where a line of text may break between two characters with no space between them: in
// scripts written without spaces between words (Chinese, Japanese, and, by dictionary,
// Thai, Lao, Khmer and Burmese), by the Unicode line-breaking rules (ICU's line break
// iterator), which keep closing punctuation and small kana off the start of a line and
// opening brackets off its end. Breaks at spaces, and breaks the rules allow inside the
// words of scripts that use spaces (after a hyphen, say), are not reported: breaking at
// spaces is the caller's own rule.
//
// Threads: main thread only (one iterator is kept open between calls).
#include <string_view>
#include <vector>

namespace platform::font {

// A flag for each position 0..text.size(): true at i when a line may end before text[i]
// (neither text[i - 1] nor text[i] being a space or control character). Positions inside
// a surrogate pair are never breaks. All false when the rules cannot be loaded.
std::vector<bool> breaks_between_characters(std::u16string_view text);

}  // namespace platform::font
