#pragma once
// The language file format: plain text, one "key value" entry per line.
//
// Bytes: when the length is even, at least 2, and the first two bytes are FF FE, the rest
// is UTF-16LE; otherwise the whole file is narrow text, UTF-8 when it is valid UTF-8 and
// Windows-1252 otherwise (a UTF-8 byte-order mark is dropped).
//
// Text: at each step whitespace is skipped and a key token (a run of non-whitespace) is
// taken. A token beginning with "//" makes the rest of its line a comment. A token ending
// with "=" loses it and its value starts right after it, spaces included. Otherwise the
// value starts at the next non-whitespace character, on a later line if need be. The value
// runs to the next CR or LF or to the end; it keeps trailing spaces. A later entry for a
// key replaces the earlier one; an empty key is not stored.
//
// Any bytes give some table, possibly partial or empty: there is no error case.
#include <functional>
#include <string>
#include <string_view>

namespace liba {

std::u16string decode_language_bytes(std::string_view bytes);

// Calls `entry` with each (key, value) in file order.
void parse_language_text(std::u16string_view text,
                         const std::function<void(std::u16string_view key, std::u16string_view value)>& entry);

// The characters the language format treats as whitespace: the ASCII spaces (space, tab,
// CR, LF, vertical tab, form feed) and the Unicode spaces.
bool is_language_space(char16_t c);

}  // namespace liba
