// The tables and palettes that the shading builds and the frame reads.
#pragma once
#include "assets/images.h"
#include "platform/types.h"

constexpr int kShadeLevels = 128;
constexpr int kShadeTableSize = 4096;
constexpr int kSphereTableSize = 256;

struct ShadingTables {
  Rgb texturePalette[kTextureColours];  // the 32 colours of texture.pal
  int16_t colourListCount;              // the lit texture colours in the scratch area's colour list
  Palette shadePalette;                 // the PhongTexture palette, by median cut
  int16_t shadePaletteCount;
  alignas(64) uint8_t ShadeTable[kShadeTableSize];  // [texel * 128 + level] into shadePalette
  alignas(64) int16_t SphereTable[kSphereTableSize];  // rotated normal component to sphere-map coordinate
  Palette stylePalette;                 // the grey ramp or the PhongPlastic palette, whichever was built last
};

namespace state {
extern ShadingTables tables;
}
