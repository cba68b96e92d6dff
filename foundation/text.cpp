#include "foundation/text.h"

#include <cstdio>

#include "platform/bytes/byte_order.h"

namespace liba {
namespace {

constexpr char32_t replacement = 0xFFFD;

// Decodes one UTF-8 sequence at s[i]; advances i. Returns replacement on any fault
// (overlong forms, surrogates, values above U+10FFFF, truncated sequences).
char32_t decode_utf8(std::string_view s, std::size_t& i, bool& valid) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char b0 = byte(i);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  int extra;
  char32_t cp;
  char32_t min;
  if ((b0 & 0xE0) == 0xC0) { extra = 1; cp = b0 & 0x1F; min = 0x80; }
  else if ((b0 & 0xF0) == 0xE0) { extra = 2; cp = b0 & 0x0F; min = 0x800; }
  else if ((b0 & 0xF8) == 0xF0) { extra = 3; cp = b0 & 0x07; min = 0x10000; }
  else { ++i; valid = false; return replacement; }
  std::size_t k = i + 1;
  for (int n = 0; n < extra; ++n, ++k) {
    if (k >= s.size() || (byte(k) & 0xC0) != 0x80) {
      i = k;
      valid = false;
      return replacement;
    }
    cp = (cp << 6) | (byte(k) & 0x3F);
  }
  i = k;
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    valid = false;
    return replacement;
  }
  return cp;
}

void append_utf16(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out.push_back(static_cast<char16_t>(cp));
  } else {
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  }
}

// The code point at s[i], a surrogate pair taken whole (i moves to its second unit); a
// lone surrogate is replacement.
char32_t next_code_point(std::u16string_view s, std::size_t& i) {
  char32_t cp = s[i];
  if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
    cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
    ++i;
  } else if (cp >= 0xD800 && cp <= 0xDFFF) {
    cp = replacement;
  }
  return cp;
}

void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// A byte of a file name that is not UTF-8 travels as this plus the byte (0x80..0xFF;
// bytes below 0x80 are always valid).
constexpr char16_t escape_base = 0xDC00;

// Windows-1252 0x80..0x9F; 0 marks the five undefined bytes (kept as C1 controls).
constexpr char16_t cp1252_high[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

}  // namespace

std::u16string utf8_to_utf16(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  bool valid = true;
  for (std::size_t i = 0; i < utf8.size();) append_utf16(out, decode_utf8(utf8, i, valid));
  return out;
}

bool is_valid_utf8(std::string_view bytes) {
  bool valid = true;
  for (std::size_t i = 0; i < bytes.size() && valid;) decode_utf8(bytes, i, valid);
  return valid;
}

std::string utf16_to_utf8(std::u16string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) append_utf8(out, next_code_point(s, i));
  return out;
}

std::u16string file_name_to_utf16(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t start = i;
    bool valid = true;
    const char32_t cp = decode_utf8(bytes, i, valid);
    if (valid) {
      append_utf16(out, cp);
    } else {
      // Only the first byte of a faulty sequence is escaped; the scan goes on after it,
      // so a valid sequence behind a stray byte is still read as one.
      out.push_back(static_cast<char16_t>(escape_base + static_cast<unsigned char>(bytes[start])));
      i = start + 1;
    }
  }
  return out;
}

std::string utf16_to_file_name(std::u16string_view name) {
  std::string out;
  out.reserve(name.size());
  for (std::size_t i = 0; i < name.size(); ++i) {
    // A pair is taken first: decoding never leaves a high surrogate alone, so a unit in
    // the escape range that follows one belongs to a character.
    const std::size_t start = i;
    const char32_t cp = next_code_point(name, i);
    if (i == start && name[i] >= escape_base + 0x80 && name[i] <= escape_base + 0xFF)
      out.push_back(static_cast<char>(name[i] - escape_base));
    else
      append_utf8(out, cp);
  }
  return out;
}

std::string utf16le_bytes(std::u16string_view text) {
  std::string bytes;
  bytes.reserve(text.size() * 2);
  for (char16_t c : text) platform::append_le16(bytes, c);
  return bytes;
}

std::u16string from_utf16le_bytes(std::string_view bytes) {
  std::u16string text(bytes.size() / 2, u'\0');
  for (std::size_t i = 0; i < text.size(); ++i)
    text[i] = static_cast<char16_t>(platform::load_le16(bytes.data() + 2 * i));
  return text;
}

std::u16string windows1252_to_utf16(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  for (char ch : bytes) {
    auto b = static_cast<unsigned char>(ch);
    char16_t c = b;
    if (b >= 0x80 && b < 0xA0 && cp1252_high[b - 0x80] != 0) c = cp1252_high[b - 0x80];
    out.push_back(c);
  }
  return out;
}

std::u16string narrow_to_wide(std::string_view bytes) {
  return is_valid_utf8(bytes) ? utf8_to_utf16(bytes) : windows1252_to_utf16(bytes);
}

char16_t to_lower(char16_t c) {
  if (c < 0x80) return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
  if ((c >= 0xC0 && c <= 0xDE && c != 0xD7)) return static_cast<char16_t>(c + 32);
  if (c >= 0x100 && c <= 0x17F) {
    // Latin Extended-A pairs upper/lower in even/odd order, except a shifted run.
    if (c == 0x130) return u'i';
    if (c == 0x178) return 0xFF;
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c % 2) ? static_cast<char16_t>(c + 1) : c;
    if (c == 0x138 || c == 0x149 || c == 0x17F) return c;
    return (c % 2 == 0) ? static_cast<char16_t>(c + 1) : c;
  }
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return static_cast<char16_t>(c + 32);
  if (c >= 0x410 && c <= 0x42F) return static_cast<char16_t>(c + 32);
  if (c >= 0x400 && c <= 0x40F) return static_cast<char16_t>(c + 80);
  return c;
}

std::u16string to_lower(std::u16string_view s) {
  std::u16string out(s);
  for (char16_t& c : out) c = to_lower(c);
  return out;
}

bool equal_ignore_case(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (to_lower(a[i]) != to_lower(b[i])) return false;
  return true;
}

std::u16string widen(std::string_view ascii) { return std::u16string(ascii.begin(), ascii.end()); }

std::u16string to_u16(std::int32_t value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%d", value);
  return widen(buffer);
}

std::u16string to_u16(long value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%ld", value);
  return widen(buffer);
}

std::u16string to_u16(double value) {
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, "%f", value);
  return widen(buffer);
}

}  // namespace liba
