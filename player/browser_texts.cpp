#include "player/browser_texts.h"

#include <vector>

#include "foundation/text.h"

namespace player {

std::u16string file_size_text(std::uint64_t bytes) {
  constexpr std::uint64_t kib = 1024, mib = 1024 * 1024;
  if (bytes == 0) return {};
  if (bytes < kib) return liba::widen(std::to_string(bytes)) + u"B";
  if (bytes < mib) return liba::widen(std::to_string(bytes / kib)) + u"K";
  const std::uint64_t tenths = (bytes % mib) * 10 / mib;
  return liba::widen(std::to_string(bytes / mib)) + u"," + liba::widen(std::to_string(tenths)) + u"M";
}

std::u16string shorten_from_left(std::u16string_view text, std::int32_t available, const MeasureText& measure) {
  if (text.empty() || measure(text) < available) return std::u16string(text);

  // Where each tail may start: after one or more whole characters.
  std::vector<std::size_t> starts;
  for (std::size_t i = 1; i <= text.size(); ++i)
    if (i == text.size() || !(text[i] >= 0xDC00 && text[i] <= 0xDFFF && text[i - 1] >= 0xD800 && text[i - 1] <= 0xDBFF))
      starts.push_back(i);

  auto shortened = [&](std::size_t start) { return u"..." + std::u16string(text.substr(start)); };
  // The first start whose tail fits: tails only get narrower as they get shorter, so a
  // binary search finds it with few measurements even for a long path. The empty tail is
  // the last resort.
  std::size_t low = 0, high = starts.size() - 1;
  while (low < high) {
    const std::size_t middle = low + (high - low) / 2;
    if (measure(shortened(starts[middle])) < available)
      high = middle;
    else
      low = middle + 1;
  }
  return shortened(starts[low]);
}

}  // namespace player
