// The 4096 lit texture colours, reduced by median cut to shadePalette and reached
// through ShadeTable[texel * 128 + level].
#pragma once
#include "display/types.h"

constexpr int kShadeLevels = 128;
constexpr int kShadeTableSize = 4096;

extern int16_t colourListCount;
extern Palette shadePalette;
extern int16_t shadePaletteCount;
extern uint8_t ShadeTable[kShadeTableSize];

void buildColourList();
void buildTexturePalette();

void medianCut(Rgb min, Rgb max, int16_t depth);
void shrinkBox(Rgb& min, Rgb& max);
struct SplitCorners {
  Rgb lowMax;
  Rgb highMin;
};
SplitCorners splitBox(Rgb min, Rgb max, int16_t axis);
uint8_t nearestColour(Rgb colour);
