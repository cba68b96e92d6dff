/*
 * Implements the format the header describes: decode_language_bytes turns the file's bytes into
 * UTF-16 text, and parse_language_text walks that text with a single index, passing each key and
 * value to the callback as views into the text it was given.
 */
#include "skinner/skin/language_file.h"

#include "foundation/text.h"

namespace liba {

bool is_language_space(char16_t c) {
  // Characters below 0x85 that are not ASCII spaces return false here, before the Unicode list is
  // checked.
  if (c == 0x20 || (c >= 0x09 && c <= 0x0D)) return true;
  if (c < 0x85) return false;
  return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
         c == 0x202F || c == 0x205F || c == 0x3000;
}

std::u16string decode_language_bytes(std::string_view bytes) {
  if (bytes.size() >= 2 && bytes.size() % 2 == 0 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      static_cast<unsigned char>(bytes[1]) == 0xFE) {
    // The two mark bytes are dropped; the even-length test leaves no odd byte for the UTF-16
    // decoder.
    return from_utf16le_bytes(bytes.substr(2));
  }
  // A UTF-8 byte-order mark is not part of the first key.
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF" && is_valid_utf8(bytes)) bytes.remove_prefix(3);
  return narrow_to_wide(bytes);
}

void parse_language_text(std::u16string_view text,
                         const std::function<void(std::u16string_view, std::u16string_view)>& entry) {
  const std::size_t n = text.size();
  auto is_line_end = [](char16_t c) { return c == u'\r' || c == u'\n'; };
  std::size_t i = 0;
  while (true) {
    while (i < n && is_language_space(text[i])) ++i;
    if (i == n) return;
    const std::size_t key_begin = i;
    while (i < n && !is_language_space(text[i])) ++i;
    std::u16string_view key = text.substr(key_begin, i - key_begin);
    // The comment skip stops before the CR or LF, which the next whitespace skip then consumes.
    if (key.starts_with(u"//")) {
      while (i < n && !is_line_end(text[i])) ++i;
      continue;
    }
    // For "title= Hello" the token is "title=", the key becomes "title" and the value is " Hello",
    // with its space.
    if (key.ends_with(u'=')) {
      key.remove_suffix(1);
      // The value starts right after the "=", where the key token ended.
    } else {
      while (i < n && is_language_space(text[i])) ++i;
    }
    const std::size_t value_begin = i;
    while (i < n && !is_line_end(text[i])) ++i;
    // A token of "=" alone gives an empty key: its line is still consumed but not reported.
    if (!key.empty()) entry(key, text.substr(value_begin, i - value_begin));
  }
}

}  // namespace liba
