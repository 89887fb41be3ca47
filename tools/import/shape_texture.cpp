#include "shape_texture.h"

#include <algorithm>
#include <cstdlib>

#include "make_assets/asset_format.h"

namespace lumivo_import {

void shapeTexture(std::vector<uint8_t>& texture, std::vector<uint8_t>& palette) {
  constexpr int kSide = assetkit::kMapSide, kSquare = kSide / 8, kRamp = 15;
  palette.assign(assetkit::kPaletteBytes, 0);
  const auto setColour = [&](int index, int r, int g, int b) {
    palette[3 * index] = uint8_t(r);
    palette[3 * index + 1] = uint8_t(g);
    palette[3 * index + 2] = uint8_t(b);
  };
  // 0..14 the darker squares, 15..29 the lighter ones, each from its edge to its middle.
  for (int k = 0; k < kRamp; ++k) {
    setColour(k, 30 + k, 27 + k, 23 + k);
    setColour(kRamp + k, 46 + k * 12 / 14, 43 + k * 12 / 14, 38 + k * 11 / 14);
  }
  setColour(30, 36, 25, 16);
  setColour(31, 62, 60, 56);
  texture.resize(assetkit::kMapBytes);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const bool light = ((x / kSquare) + (y / kSquare)) % 2 == 0;
      // 0 at the square's edge to kSquare / 2 at its middle.
      const int inward = std::min({x % kSquare, kSquare - 1 - x % kSquare, y % kSquare, kSquare - 1 - y % kSquare});
      const int step = std::min(kRamp - 1, inward * (kRamp - 1) / (kSquare / 2 - 1));
      texture[size_t(y) * kSide + x] = uint8_t((light ? kRamp : 0) + step);
    }
  }
}

}  // namespace lumivo_import
