#pragma once
// A skin colour: red, green, blue as stored in the skin, and a fourth byte that drawing
// ignores.
#include <cstdint>

namespace skinner {

struct Color {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  std::uint8_t extra = 0;

  friend constexpr bool operator==(Color a, Color b) = default;
  // 0xFFRRGGBB, the canvas's pixel form.
  constexpr std::uint32_t argb() const {
    return 0xFF000000u | (std::uint32_t{red} << 16) | (std::uint32_t{green} << 8) | blue;
  }
};

}  // namespace skinner
