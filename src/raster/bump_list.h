// The bump fillers' list of pixels of the 256-bit and 128-bit record walks
// (small_faces_avx2.cpp, small_faces_simd128.cpp): each listed pixel's target offset,
// environment map offset, height-sample offsets and texel offset, in drawing order;
// then the pixels are coloured in passes. Internal linkage: each path's file compiles
// its own copy with its own instructions, and brings the vector pass of the pushed
// envMap positions (Pushed::positions, over the list rounded up to its vectors).
#pragma once
#include <cstdint>

#include "raster/fillers.h"
#include "raster/shade_index.h"

namespace raster {
namespace {

// The pixels waiting to be drawn: the target offset, the environment map's offset, the
// height samples' offsets (right, left, below and above the texture position) and the
// texel's.
template <bool kTexture, class Pushed>
struct BumpList {
  static constexpr int kFlush = 512;  // the list and its maps share the first-level cache
  // A face adds at most 16 lines of 8, and the vector pass reads up to 16 past the end.
  static constexpr int kSize = kFlush + 16 * 8 + 16;
  int n = 0;
  alignas(32) uint16_t place[kSize], env[kSize], right[kSize], left[kSize], below[kSize], above[kSize];
  alignas(32) uint16_t texel[kTexture ? kSize : 1];

  // On the way to the colours: the slopes right minus left and below minus above, then
  // the envMap offsets and which pixels keep their level.
  alignas(32) int16_t across[kSize], down[kSize];
  alignas(32) uint16_t envAt[kSize];
  alignas(32) uint8_t keep[kSize];

  // As the scalar bump filler: the slopes push the envMap position to (pu, pv); the
  // level there, or 0 when (pu, pv) leaves 0..255. The pushed positions are worked
  // out by the vector pass between the scalar reads.
  void draw(const FillMaps& maps) {
    const uint8_t *const envMap = maps.envMap, *const bump = maps.bumpMap, *const texture = maps.textureMap,
                         *const shades = maps.shadeTable;
    for (int k = 0; k < n; ++k) {
      across[k] = int16_t(bump[right[k]] - bump[left[k]]);
      down[k] = int16_t(bump[below[k]] - bump[above[k]]);
    }
    Pushed::positions(env, across, down, envAt, keep, n);
    uint8_t* const target = maps.target;
    for (int k = 0; k < n; ++k) {
      uint8_t colour = envMap[envAt[k]];
      if constexpr (kTexture) colour = shades[shadeIndex(texture[texel[k]], colour)];
      target[place[k]] = colour & keep[k];
    }
    n = 0;
  }
};

}  // namespace
}  // namespace raster
