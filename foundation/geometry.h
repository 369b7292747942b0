// Integer geometry of the devices and the window toolkit. Coordinates are
// 32-bit; sums wrap instead of overflowing.
#pragma once

#include <cstdint>

namespace geometry_detail {
constexpr std::int32_t WrapAdd(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
constexpr std::int32_t WrapNeg(std::int32_t a) {
  return static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(a));
}
}  // namespace geometry_detail

// A position, or a size (x = width, y = height).
struct Point {
  std::int32_t x = 0;
  std::int32_t y = 0;

  constexpr Point() = default;
  constexpr Point(std::int32_t px, std::int32_t py) : x(px), y(py) {}

  // out = this + other.
  constexpr Point& Add(Point& out, const Point& other) const {
    out.x = geometry_detail::WrapAdd(x, other.x);
    out.y = geometry_detail::WrapAdd(y, other.y);
    return out;
  }
  constexpr bool operator==(const Point&) const = default;
};

// (x, y) is the top-left corner.
struct Rect {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;

  // With normalise non-zero a negative width (height) is made positive by
  // moving x (y) by it.
  constexpr void Set(std::int32_t px, std::int32_t py, std::int32_t w, std::int32_t h,
                     int normalise) {
    x = px;
    y = py;
    width = w;
    height = h;
    if (static_cast<std::int16_t>(normalise) == 0) return;
    if (width < 0) {
      x = geometry_detail::WrapAdd(x, width);
      width = geometry_detail::WrapNeg(width);
    }
    if (height < 0) {
      y = geometry_detail::WrapAdd(y, height);
      height = geometry_detail::WrapNeg(height);
    }
  }
  static constexpr void Copy(Rect& destination, const Rect& source) { destination = source; }
  // Origin from the first point, size from the second.
  constexpr void FromPoints(const Point& origin, const Point& size) {
    x = origin.x;
    y = origin.y;
    width = size.x;
    height = size.y;
  }
  // -1 when all four values are equal, else 0.
  static constexpr int Equals(const Rect& a, const Rect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height ? -1 : 0;
  }
  constexpr void Clear() { x = y = width = height = 0; }
  constexpr bool operator==(const Rect&) const = default;
};
