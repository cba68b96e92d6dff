#include "player/shown_name.h"

namespace player {

namespace {
bool is_high(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool is_low(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
}  // namespace

std::u16string shown_name(std::u16string_view name) {
  std::u16string out(name);
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (is_high(out[i]) && i + 1 < out.size() && is_low(out[i + 1])) {
      ++i;  // a pair: one character beyond the first plane
    } else if (is_high(out[i]) || is_low(out[i])) {
      out[i] = u'\uFFFD';
    }
  }
  return out;
}

}  // namespace player
