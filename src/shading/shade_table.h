// The 4096 lit texture colours, reduced by median cut to shadePalette and reached
// through ShadeTable[texel * 128 + level].
#pragma once
#include "shading/tables.h"

// From state::tables.texturePalette into the scratch area's colour list.
void buildColourList();
// From the colour list into state::tables.shadePalette and ShadeTable.
void buildTexturePalette();

void medianCut(Rgb min, Rgb max, int16_t depth);
void shrinkBox(Rgb& min, Rgb& max);
struct SplitCorners {
  Rgb lowMax;
  Rgb highMin;
};
SplitCorners splitBox(Rgb min, Rgb max, int16_t axis);
uint8_t nearestColour(Rgb colour);
