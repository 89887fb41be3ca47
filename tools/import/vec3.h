// A point or direction in double precision, with the few operations the importer needs.
#pragma once
#include <algorithm>
#include <array>
#include <cmath>

namespace lumivo_import {

struct Vec3 {
  double x = 0, y = 0, z = 0;

  static Vec3 of(const std::array<float, 3>& p) { return {p[0], p[1], p[2]}; }

  Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  Vec3 operator*(double f) const { return {x * f, y * f, z * f}; }
  Vec3 operator/(double d) const { return {x / d, y / d, z / d}; }
  Vec3& operator+=(const Vec3& o) { return *this = *this + o; }
  bool isZero() const { return x == 0 && y == 0 && z == 0; }
  double length() const { return std::sqrt(x * x + y * y + z * z); }
};

inline Vec3 cross(const Vec3& a, const Vec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline Vec3 lowest(const Vec3& a, const Vec3& b) {
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
}
inline Vec3 highest(const Vec3& a, const Vec3& b) {
  return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
}

}  // namespace lumivo_import
