#include "platform/font/line_breaks.h"

#include <unicode/ubrk.h>
#include <unicode/uchar.h>

#include <memory>

namespace platform::font {

namespace {

struct CloseIterator {
  void operator()(UBreakIterator* it) const { ubrk_close(it); }
};

// Opened on first use and kept: loading the rules costs far more than a line.
UBreakIterator* line_iterator() {
  static std::unique_ptr<UBreakIterator, CloseIterator> iterator = [] {
    UErrorCode status = U_ZERO_ERROR;
    UBreakIterator* it = ubrk_open(UBRK_LINE, "", nullptr, 0, &status);
    if (U_FAILURE(status)) {
      if (it) ubrk_close(it);
      it = nullptr;
    }
    return std::unique_ptr<UBreakIterator, CloseIterator>(it);
  }();
  return iterator.get();
}

char32_t code_point_at(std::u16string_view text, std::size_t i) {
  const char32_t c = text[i];
  if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
    return 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
  return c;
}

char32_t code_point_before(std::u16string_view text, std::size_t i) {
  const char32_t c = text[i - 1];
  if (c >= 0xDC00 && c <= 0xDFFF && i >= 2 && text[i - 2] >= 0xD800 && text[i - 2] <= 0xDBFF)
    return 0x10000 + ((text[i - 2] - 0xD800) << 10) + (c - 0xDC00);
  return c;
}

// Ideographs, kana and their punctuation, and the scripts broken by dictionary.
bool written_without_spaces(char32_t c) {
  switch (u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_LINE_BREAK)) {
    case U_LB_IDEOGRAPHIC:
    case U_LB_CONDITIONAL_JAPANESE_STARTER:
    case U_LB_COMPLEX_CONTEXT:
      return true;
    default:
      return false;
  }
}

}  // namespace

std::vector<bool> breaks_between_characters(std::u16string_view text) {
  std::vector<bool> breaks(text.size() + 1, false);
  bool any = false;
  for (char16_t c : text)
    if (c >= 0x0E00) any = true;  // nothing below Thai is written without spaces
  UBreakIterator* it = any && text.size() <= (1u << 30) ? line_iterator() : nullptr;
  if (!it) return breaks;
  UErrorCode status = U_ZERO_ERROR;
  ubrk_setText(it, text.data(), static_cast<std::int32_t>(text.size()), &status);
  if (U_FAILURE(status)) return breaks;
  for (std::int32_t at = ubrk_next(it); at != UBRK_DONE; at = ubrk_next(it)) {
    const auto i = static_cast<std::size_t>(at);
    if (i == 0 || i >= text.size() || text[i - 1] <= 32 || text[i] <= 32) continue;
    if (written_without_spaces(code_point_before(text, i)) || written_without_spaces(code_point_at(text, i)))
      breaks[i] = true;
  }
  // The text is the caller's; the iterator must not keep pointing at it.
  ubrk_setText(it, u"", 0, &status);
  return breaks;
}

}  // namespace platform::font
