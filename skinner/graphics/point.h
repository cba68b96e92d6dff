#pragma once
// Positions and sizes of the skin framework, in screen pixels.
#include <cstdint>

namespace skinner {

struct Point {
  std::int32_t x = 0;
  std::int32_t y = 0;

  constexpr Point() = default;
  constexpr Point(std::int32_t x_, std::int32_t y_) : x(x_), y(y_) {}
  friend constexpr bool operator==(Point a, Point b) = default;
  friend constexpr Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
  friend constexpr Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
  friend constexpr Point operator*(Point a, std::int32_t s) { return {a.x * s, a.y * s}; }
};

}  // namespace skinner
