#pragma once
#include <cstdint>

#include "shading/tables.h"

namespace raster {

// ShadeTable[texel x 128 + level]. The demo's data keeps texels in 0..31 and
// levels in 0..127 (the texture loader and the light map), where this is exactly that index; masking the
// texel to 5 bits and the level to 7 bits guarantees any other byte still reads
// one of the 4096 entries.
constexpr uint16_t shadeIndex(uint8_t texel, uint8_t level) {
  return uint16_t(((texel & 31u) << 7) | (level & 127u));
}
static_assert(shadeIndex(31, 127) == kShadeTableSize - 1);
static_assert(shadeIndex(255, 255) == kShadeTableSize - 1);

}  // namespace raster
