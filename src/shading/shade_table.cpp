// shadePalette by median cut, then ShadeTable, the nearest palette entry
// of every lit texture colour.
#include "shading/shade_table.h"

#include <algorithm>


namespace {

constexpr int16_t kFarther = 12000;  // above the largest distance, 3 x 63^2 = 11907
constexpr int16_t kPaletteDepth = 8;

// shadePalette with one array per component, so that the 256 distances of one
// colour are computed in a tight loop the compiler turns into vector code.
struct PaletteComponents {
  alignas(64) int16_t value[3][256];
};

PaletteComponents splitPalette(const Palette& palette) {
  PaletteComponents p;
  for (int k = 0; k < 256; ++k) {
    p.value[0][k] = palette.entry[k].red;
    p.value[1][k] = palette.entry[k].green;
    p.value[2][k] = palette.entry[k].blue;
  }
  return p;
}

uint8_t nearestIn(const PaletteComponents& p, Rgb colour) {
  const int16_t red = colour.red, green = colour.green, blue = colour.blue;
  alignas(64) int16_t distance[256];
  // Signed differences; the 16-bit sum is at most 3 x 63^2, below the start value.
  for (int k = 0; k < 256; ++k) {
    const auto dr = static_cast<int16_t>(p.value[0][k] - red);
    const auto dg = static_cast<int16_t>(p.value[1][k] - green);
    const auto db = static_cast<int16_t>(p.value[2][k] - blue);
    distance[k] = static_cast<int16_t>(dr * dr + dg * dg + db * db);
  }
  int16_t best = kFarther;
  for (int k = 0; k < 256; ++k) best = std::min(best, distance[k]);
  // The scan keeps an entry only when it is strictly nearer, so it ends on the
  // lowest index at the smallest distance.
  int index = 0;
  while (distance[index] != best) ++index;
  return static_cast<uint8_t>(index);
}

}  // namespace

uint8_t nearestColour(const Palette& palette, Rgb colour) { return nearestIn(splitPalette(palette), colour); }

void buildTexturePalette(ShadingTables& tables, const ColourList& colourList) {
  tables.shadePaletteCount = 0;
  medianCut(tables, colourList, Rgb{0, 0, 0}, Rgb{64, 64, 64}, kPaletteDepth);
  const PaletteComponents palette = splitPalette(tables.shadePalette);
  for (int i = 0; i < tables.colourListCount; ++i) tables.ShadeTable[i] = nearestIn(palette, colourList[i]);
}
