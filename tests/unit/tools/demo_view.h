// The demo's vertex transform, back-face test and depth bins for one mesh, as the
// tests of asset sets check them at every rotation.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "make_assets/asset_format.h"

namespace demo_view {

// The vertex transform for one vertex: screen column, row and depth.
struct Projected {
  int16_t x, y, z;
};

struct Rotation {
  int32_t cosX, sinX, cosY, sinY;
};

inline Rotation rotationFor(int angleX, int angleY) {
  auto trig = [](int a, bool sine) {
    const double r = a / 512.0 * M_PI * 2;
    return static_cast<int32_t>((sine ? std::sin(r) : std::cos(r)) * 256);
  };
  return {trig(angleX, false), trig(angleX, true), trig(angleY, false), trig(angleY, true)};
}

inline Projected project(const ModelVertex& p, const Rotation& m, int16_t viewDistance) {
  const int32_t y1 = (p.y * m.cosX - p.z * m.sinX) >> 8;
  const int32_t z1 = (p.y * m.sinX + p.z * m.cosX) >> 8;
  const int32_t x2 = (p.x * m.cosY - z1 * m.sinY) >> 8;
  const int32_t z2 = (p.x * m.sinY + z1 * m.cosY) >> 8;
  const int16_t X = static_cast<int16_t>(x2), Y = static_cast<int16_t>(y1), Z = static_cast<int16_t>(z2);
  const int16_t d = static_cast<int16_t>((Z >> 8) + viewDistance);
  return {static_cast<int16_t>(X / d + 160), static_cast<int16_t>(Y / d + 100), Z};
}

// The back-face test.
inline int64_t screenOrientation(const Projected& v1, const Projected& v2, const Projected& v3) {
  return int64_t(v2.x - v1.x) * (v1.y - v3.y) - int64_t(v2.y - v1.y) * (v1.x - v3.x);
}

// At the nearest distance and every rotation (in steps of 8 of the 512 angles), every
// vertex stays on the screen's rows and every face in depth bins 0..79.
inline void expectOnScreenAndInTheBinsAtEveryRotation(const assetkit::Mesh& mesh) {
  for (int angleX = 0; angleX < 512; angleX += 8) {
    for (int angleY = 0; angleY < 512; angleY += 8) {
      const Rotation m = rotationFor(angleX, angleY);
      std::vector<Projected> s;
      s.reserve(mesh.positions.size());
      for (const ModelVertex& p : mesh.positions) {
        s.push_back(project(p, m, 200));
        ASSERT_GE(s.back().y, 0) << angleX << " " << angleY;
        ASSERT_LE(s.back().y, 199) << angleX << " " << angleY;
      }
      for (const assetkit::Triangle& f : mesh.faces) {
        const int bin = (s[f[0]].z >> 11) + (s[f[1]].z >> 11) + (s[f[2]].z >> 11) + 40;
        ASSERT_GE(bin, 0) << angleX << " " << angleY;
        ASSERT_LT(bin, 80) << angleX << " " << angleY;
      }
    }
  }
}

}  // namespace demo_view
