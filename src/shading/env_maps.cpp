// The phong map and the light map, the two computed contents of envMap.
// One quadrant (rows and columns 0..127) is computed, the other three mirror it.
#include <cmath>
#include <cstring>
#include <numbers>

#include "shading/maps.h"

namespace {

constexpr double kHalfPi = std::numbers::pi / 2;
constexpr int kQuadrant = 128;

struct MapScale {
  double factor;
  double offset;
};
constexpr MapScale kPhongScale{255, 1};
constexpr MapScale kLightScale{128, 0};

// sin(a)^2 of the float angle of row or column k. The angle depends on k alone,
// so each of the 128 values is computed once; the result is the same as per cell.
struct SquaredSines {
  double value[kQuadrant];
};

SquaredSines squaredSines() {
  SquaredSines sines;
  for (int k = 0; k < kQuadrant; ++k) {
    const float angle = static_cast<float>(((127.5 - k) / 127.5) * kHalfPi);
    sines.value[k] = std::pow(std::sin(double{angle}), 2);
  }
  return sines;
}

uint8_t cellValue(double sumOfSquares, MapScale scale) {
  const float f = static_cast<float>(1 - sumOfSquares);
  if (f < 0) return 0;  // outside the lit region (the diamond u' + v' >= 128)
  const float root = static_cast<float>(std::sqrt(double{f}));
  const float q = static_cast<float>(std::asin(double{root}));
  return static_cast<uint8_t>(double{q} / kHalfPi * scale.factor + scale.offset);
}

void buildMap(ByteMap envMap, MapScale scale) {
  std::memset(envMap, 0, kBlockSize);
  const SquaredSines sines = squaredSines();
  for (int i = 0; i < kQuadrant; ++i)
    for (int j = 0; j < kQuadrant; ++j) envMap[i * 256 + j] = cellValue(sines.value[i] + sines.value[j], scale);
  for (int i = 0; i < kQuadrant; ++i) {
    for (int j = 0; j < kQuadrant; ++j) {
      const int o = i * 256 + j;
      const uint8_t value = envMap[o];
      envMap[65535 - o] = value;
      envMap[i * 256 + (255 - j)] = value;
      envMap[(255 - i) * 256 + j] = value;
    }
  }
}

}  // namespace

void buildPhongMap(ByteMap envMap) { buildMap(envMap, kPhongScale); }

void buildLightMap(ByteMap envMap) { buildMap(envMap, kLightScale); }
