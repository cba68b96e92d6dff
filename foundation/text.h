#pragma once
// Text conversions, all in one place. The program's strings are UTF-16; file names at the
// operating-system boundary are bytes, UTF-8 where they are valid UTF-8; narrow text from
// outside (ZIP entry names, ID3v1 fields, language files without a byte-order mark) is
// UTF-8 when it is valid UTF-8, else Windows-1252.
#include <cstdint>
#include <string>
#include <string_view>

namespace liba {

std::u16string utf8_to_utf16(std::string_view utf8);  // invalid sequences become U+FFFD
std::string utf16_to_utf8(std::u16string_view utf16);  // lone surrogates become U+FFFD
bool is_valid_utf8(std::string_view bytes);
// File names must come back byte for byte, so their conversion keeps every byte: valid
// UTF-8 converts as above, and each byte that is not part of a valid sequence becomes the
// lone unit U+DC80..U+DCFF (0x80..0xFF + 0xDC00), which turns back into that byte. Any
// other lone surrogate becomes U+FFFD. Such a unit is drawn as the replacement character.
std::u16string file_name_to_utf16(std::string_view bytes);
std::string utf16_to_file_name(std::u16string_view name);
std::u16string windows1252_to_utf16(std::string_view bytes);
// UTF-16 units as bytes, low byte first, and back (a trailing odd byte is dropped).
std::string utf16le_bytes(std::u16string_view text);
std::u16string from_utf16le_bytes(std::string_view bytes);
// The rule for narrow text from outside: UTF-8 when valid, else Windows-1252.
std::u16string narrow_to_wide(std::string_view bytes);

// Lower case of one UTF-16 unit, for case-insensitive comparisons of names: ASCII,
// Latin-1, Latin Extended-A, Greek and Cyrillic; other units are returned unchanged.
char16_t to_lower(char16_t c);
std::u16string to_lower(std::u16string_view s);
bool equal_ignore_case(std::u16string_view a, std::u16string_view b);

// ASCII literals and numbers as UTF-16 ("%d", "%ld", "%f" formats).
std::u16string widen(std::string_view ascii);
std::u16string to_u16(std::int32_t value);
std::u16string to_u16(long value);
std::u16string to_u16(double value);

}  // namespace liba
