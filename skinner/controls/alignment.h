#pragma once
// How a text or picture sits in its box, per axis. The values are those the canvas's text
// drawing takes (0 near edge, 1 centre, 2 far edge).
#include <cstdint>
#include <string_view>

namespace skinner {

enum class HAlignment : std::int32_t { left = 0, center = 1, right = 2 };
enum class VAlignment : std::int32_t { top = 0, vcenter = 1, bottom = 2 };

// The skin texts "LEFT", "CENTER", "RIGHT" and "TOP", "VCENTER", "BOTTOM", compared
// exactly; any other text gives `current`.
HAlignment horizontal_alignment_from_text(std::u16string_view text, HAlignment current);
VAlignment vertical_alignment_from_text(std::u16string_view text, VAlignment current);

// Where a box of `extent` starts inside a box of `size` starting at `start`: near at the
// start, centred with integer division, or flush with the far edge.
constexpr std::int32_t align_start(std::int32_t start, std::int32_t size, std::int32_t extent, std::int32_t alignment) {
  if (alignment == 1) return start + (size - extent) / 2;
  if (alignment == 2) return start + size - extent;
  return start;
}

}  // namespace skinner
