#include "platform/display/utf8_prefix.h"

namespace platform {

std::string_view utf8_prefix(std::string_view text, std::size_t max_bytes) {
  if (text.size() <= max_bytes) return text;
  // Back over at most three continuation bytes to the lead byte of the cut sequence.
  std::size_t end = max_bytes;
  for (int i = 0; i < 3 && end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80; ++i) --end;
  if ((static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) end = max_bytes;  // no lead byte near: cut anywhere
  return text.substr(0, end);
}

}  // namespace platform
