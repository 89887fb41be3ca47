// The 4096 lit texture colours, reduced by median cut to shadePalette and reached
// through ShadeTable[texel * 128 + level].
#pragma once
#include "assets/scratch.h"
#include "shading/tables.h"

// The lit colours, in the scratch area while the shade table is built; the tables
// hold how many of its entries are used (colourListCount).
using ColourList = Rgb[kColourListSize];

// From tables.texturePalette into the colour list and tables.colourListCount.
void buildColourList(ShadingTables& tables, ColourList& colourList);
// From the colour list into tables.shadePalette, shadePaletteCount and ShadeTable.
void buildTexturePalette(ShadingTables& tables, const ColourList& colourList);

// The steps of the median cut, over the colour list's first tables.colourListCount
// entries: the cut appends its leaves to tables.shadePalette (from shadePaletteCount).
void medianCut(ShadingTables& tables, const ColourList& colourList, Rgb min, Rgb max, int16_t depth);
void shrinkBox(const ShadingTables& tables, const ColourList& colourList, Rgb& min, Rgb& max);
struct SplitCorners {
  Rgb lowMax;
  Rgb highMin;
};
SplitCorners splitBox(const ShadingTables& tables, const ColourList& colourList, Rgb min, Rgb max, int16_t axis);
// The lowest index of the palette's entries nearest to the colour.
uint8_t nearestColour(const Palette& palette, Rgb colour);
