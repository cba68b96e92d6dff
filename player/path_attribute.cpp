/*
 * Stores paths as settings attributes so that file names whose bytes are not valid UTF-8 survive a
 * round trip. set_path_attr writes the readable form and, only when it differs from the path, a
 * percent-encoded copy of the path's bytes. get_path_attr prefers that copy while it still matches
 * the readable form.
 */
#include "player/path_attribute.h"

#include "foundation/text.h"

namespace player {

namespace {

constexpr std::u16string_view bytes_suffix = u"Bytes";

std::u16string bytes_name(std::u16string_view name) { return std::u16string(name) + std::u16string(bytes_suffix); }

int hex_value(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}

}  // namespace

std::u16string readable_path(std::u16string_view path) {
  std::u16string out(path);
  // A unit U+DC80..U+DCFF right after a high surrogate ends a character beyond the BMP
  // (U+1F4B2 is D83D DCB2): only a lone one stands for a stray byte.
  for (std::size_t i = 0; i < out.size(); ++i) {
    // E.g. a lone DCE9 becomes U+FFFD, while the DCB2 in D83D DCB2 is kept.
    const bool after_high = i > 0 && path[i - 1] >= 0xD800 && path[i - 1] <= 0xDBFF;
    if (path[i] >= 0xDC80 && path[i] <= 0xDCFF && !after_high) out[i] = 0xFFFD;
  }
  return out;
}

std::u16string percent_encode(std::string_view bytes) {
  static constexpr char16_t digits[] = u"0123456789ABCDEF";
  std::u16string out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    // Space, control bytes, '%', DEL and every byte from 0x80 up are escaped: 0xE9 gives "%E9", a
    // space "%20", '%' itself "%25", so decoding is unambiguous.
    if (b > 0x20 && b < 0x7F && b != '%') {
      out.push_back(static_cast<char16_t>(b));
    } else {
      out.push_back(u'%');
      out.push_back(digits[b >> 4]);
      out.push_back(digits[b & 0xF]);
    }
  }
  return out;
}

bool percent_decode(std::u16string_view text, std::string& bytes) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'%') {
      // A '%' needs two more units: for "%E" the test fails, since i + 2 equals the size.
      if (i + 2 >= text.size()) return false;
      const int high = hex_value(text[i + 1]), low = hex_value(text[i + 2]);
      if (high < 0 || low < 0) return false;
      // E.g. "%e9": high 14, low 9, byte 0xE9; lower-case digits are accepted though encoding
      // writes upper-case.
      out.push_back(static_cast<char>(high * 16 + low));
      i += 2;
    } else if (c > 0x20 && c < 0x7F) {
      out.push_back(static_cast<char>(c));
    } else {
      return false;
    }
  }
  // Assigned only on success, so a failed decode leaves `bytes` as it was.
  bytes = std::move(out);
  return true;
}

void set_path_attr(const os::XmlNode& element, std::u16string_view name, std::u16string_view path) {
  const std::u16string readable = readable_path(path);
  os::set_text_attr(element, name, readable);
  if (readable != path) os::set_text_attr(element, bytes_name(name), percent_encode(liba::utf16_to_file_name(path)));
}

bool get_path_attr(const os::XmlNode& node, std::u16string_view name, std::u16string& path) {
  std::u16string readable;
  if (!os::get_text_attr(node, name, readable)) return false;
  std::u16string encoded;
  std::string bytes;
  // A missing or undecodable Bytes attribute falls back to the readable form below.
  if (os::get_text_attr(node, bytes_name(name), encoded) && percent_decode(encoded, bytes)) {
    std::u16string exact = liba::file_name_to_utf16(bytes);
    if (readable_path(exact) == readable) {
      path = std::move(exact);
      return true;
    }
  }
  path = std::move(readable);
  return true;
}

}  // namespace player
