#include "platform/font/bidi_levels.h"

#include <fribidi.h>

#include <algorithm>
#include <numeric>

namespace platform::font {

namespace {

// FriBidi counts in int; longer lines (never seen on a screen) stay in logical order.
constexpr std::size_t max_length = 1 << 24;

}  // namespace

bool needs_bidi(std::span<const char32_t> text) {
  for (char32_t c : text) {
    // Below Hebrew nothing is right to left or an explicit mark.
    if (c < 0x0590) continue;
    const FriBidiCharType type = fribidi_get_bidi_type(c);
    if (FRIBIDI_IS_RTL(type) || type == FRIBIDI_TYPE_AN || FRIBIDI_IS_EXPLICIT(type) || FRIBIDI_IS_ISOLATE(type))
      return true;
  }
  return false;
}

std::vector<std::uint8_t> bidi_levels(std::span<const char32_t> text) {
  const auto length = static_cast<FriBidiStrIndex>(text.size());
  std::vector<std::uint8_t> out(text.size(), 0);
  if (text.empty() || text.size() > max_length) return out;
  std::vector<FriBidiCharType> types(text.size());
  std::vector<FriBidiBracketType> brackets(text.size());
  std::vector<FriBidiLevel> levels(text.size());
  const auto* chars = reinterpret_cast<const FriBidiChar*>(text.data());
  fribidi_get_bidi_types(chars, length, types.data());
  fribidi_get_bracket_types(chars, length, types.data(), brackets.data());
  FriBidiParType direction = FRIBIDI_PAR_ON;
  if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), length, &direction, levels.data()) == 0)
    return out;
  // Only for the white space at the line's end (the rest of rule L1): no order is asked for.
  if (fribidi_reorder_line(0, types.data(), length, 0, direction, levels.data(), nullptr,
                           nullptr) == 0)
    return out;
  for (std::size_t i = 0; i < text.size(); ++i) out[i] = static_cast<std::uint8_t>(std::max<int>(0, levels[i]));
  return out;
}

std::vector<std::size_t> visual_order(std::span<const std::uint8_t> run_levels) {
  std::vector<std::size_t> order(run_levels.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  if (run_levels.empty()) return order;
  const std::uint8_t highest = *std::max_element(run_levels.begin(), run_levels.end());
  std::uint8_t lowest_odd = 255;
  for (std::uint8_t l : run_levels)
    if (l % 2 == 1) lowest_odd = std::min(lowest_odd, l);
  if (lowest_odd == 255) return order;
  // From the highest level down to the lowest odd one, every maximal sequence of runs at
  // that level or above is reversed.
  for (int level = highest; level >= lowest_odd; --level) {
    std::size_t k = 0;
    while (k < order.size()) {
      if (run_levels[order[k]] < level) {
        ++k;
        continue;
      }
      std::size_t end = k;
      while (end < order.size() && run_levels[order[end]] >= level) ++end;
      std::reverse(order.begin() + static_cast<std::ptrdiff_t>(k), order.begin() + static_cast<std::ptrdiff_t>(end));
      k = end;
    }
  }
  return order;
}

}  // namespace platform::font
