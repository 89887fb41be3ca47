// The list of pixels of the vector record walks (small_faces_simd128.cpp,
// small_faces_avx2.cpp, small_faces_avx512.cpp): each small face's scanlines add their
// 8 candidate pixels at the end, stored unconditionally, and the list advances by the
// line's span, so it holds the drawn pixels of many faces in drawing order; then they
// are drawn one by one.
// Internal linkage: each path's file compiles its own copy with its own instructions.
#pragma once
#include <cstdint>

#include "raster/fillers.h"

namespace raster {
namespace {

constexpr int kListFlush = 2048;  // a face adds at most 16 lines of 8
constexpr int kListSize = kListFlush + 16 * 8 + 16;

// Pixels waiting to be drawn, in order: the target offset, then the environment map's
// offset; the texture map's offset beside them.
template <bool kTexture>
struct PixelList {
  static constexpr int kFlush = kListFlush;
  int n = 0;
  // Both offsets as two 16-bit halves, read with no shift or mask.
  alignas(64) uint16_t entry[2 * kListSize];
  alignas(64) uint16_t texel[kTexture ? kListSize : 1];

  void draw(const FillMaps& maps) {
    // In locals: a store to the target could otherwise change the maps' pointers.
    uint8_t* const target = maps.target;
    const uint8_t *const env = maps.envMap, *const texture = maps.textureMap, *const shade = maps.shadeTable;
    // Two pixels a turn: the loop's own instructions cost as much as a pixel's loads.
#pragma GCC unroll 2
    for (int k = 0; k < n; ++k) {
      if constexpr (kTexture) {
        target[entry[2 * k]] = shade[(texture[texel[k]] & 31u) << 7 | (env[entry[2 * k + 1]] & 127u)];
      } else {
        target[entry[2 * k]] = env[entry[2 * k + 1]];
      }
    }
    n = 0;
  }
};

}  // namespace
}  // namespace raster
