// The median cut of the colour list into shadePalette.
// Boxes keep no lists of their entries: every shrink and every split scans the
// whole colour list and tests the box bounds. The scans run over a
// copy of the list split into one array per component, in tight loops that the
// compiler turns into vector code; the results are those of the plain scan.
#include <algorithm>

#include "shading/shade_table.h"

namespace {

constexpr int kComponentValues = 64;
constexpr uint8_t kLargestComponent = 63;
// Fills the copy past the list's count; no box holds it, since q.X < max.X fails for 255.
constexpr uint8_t kNowhere = 255;

uint8_t& component(Rgb& colour, int16_t axis) {
  return axis == 0 ? colour.red : axis == 1 ? colour.green : colour.blue;
}

// The copy of the colour list the scans read, made once per call from outside.
struct ComponentLists {
  alignas(64) uint8_t value[3][kColourListSize];
};

ComponentLists copyColourList(const ColourList& colourList, int16_t count) {
  ComponentLists lists;
  for (int i = 0; i < kColourListSize; ++i) {
    const bool used = i < count;
    lists.value[0][i] = used ? colourList[i].red : kNowhere;
    lists.value[1][i] = used ? colourList[i].green : kNowhere;
    lists.value[2][i] = used ? colourList[i].blue : kNowhere;
  }
  return lists;
}

// A box whose max is not above its min in some component holds nothing.
bool holdsNothing(Rgb min, Rgb max) { return max.red <= min.red || max.green <= min.green || max.blue <= min.blue; }

// Marks the entries inside a box that can hold entries with 0xFF, the others with 0.
// min.X <= q.X < max.X is one unsigned comparison per component: q.X - min.X wraps
// above the extent when q.X < min.X.
void markInside(const ComponentLists& lists, Rgb min, Rgb max, uint8_t* __restrict mark) {
  const uint8_t lowR = min.red, lowG = min.green, lowB = min.blue;
  const auto extR = static_cast<uint8_t>(max.red - min.red);
  const auto extG = static_cast<uint8_t>(max.green - min.green);
  const auto extB = static_cast<uint8_t>(max.blue - min.blue);
  const uint8_t* __restrict r = lists.value[0];
  const uint8_t* __restrict g = lists.value[1];
  const uint8_t* __restrict b = lists.value[2];
  for (int i = 0; i < kColourListSize; ++i) {
    const bool in = (static_cast<uint8_t>(r[i] - lowR) < extR) & (static_cast<uint8_t>(g[i] - lowG) < extG) &
                    (static_cast<uint8_t>(b[i] - lowB) < extB);
    mark[i] = static_cast<uint8_t>(-static_cast<int>(in));
  }
}

// Outside entries count as 255 for the smallest and as 0 for the largest. A box
// with entries inside has its smallest below its max and its largest plus 1 above
// its min, so the start values newMin = max and newMax = min of the scan drop out.
uint8_t smallestInside(const uint8_t* __restrict v, const uint8_t* __restrict mark) {
  uint8_t low = kNowhere;
  for (int i = 0; i < kColourListSize; ++i) low = std::min<uint8_t>(low, static_cast<uint8_t>(v[i] | ~mark[i]));
  return low;
}

uint8_t aboveLargestInside(const uint8_t* __restrict v, const uint8_t* __restrict mark) {
  uint8_t high = 0;
  for (int i = 0; i < kColourListSize; ++i) high = std::max<uint8_t>(high, static_cast<uint8_t>((v[i] + 1) & mark[i]));
  return high;
}

void shrinkScanned(const ComponentLists& lists, Rgb& min, Rgb& max) {
  // The scan starts from the swapped corners, so a box with nothing inside ends swapped.
  if (holdsNothing(min, max)) {
    std::swap(min, max);
    return;
  }
  alignas(64) uint8_t mark[kColourListSize];
  markInside(lists, min, max, mark);
  // Over the entries inside: the smallest component and the largest plus 1.
  uint8_t smallest[3], aboveLargest[3];
  for (int x = 0; x < 3; ++x) {
    smallest[x] = smallestInside(lists.value[x], mark);
    aboveLargest[x] = aboveLargestInside(lists.value[x], mark);
  }
  if (aboveLargest[0] == 0) {  // nothing inside
    std::swap(min, max);
    return;
  }
  min = {smallest[0], smallest[1], smallest[2]};
  max = {aboveLargest[0], aboveLargest[1], aboveLargest[2]};
}

SplitCorners splitScanned(const ComponentLists& lists, Rgb min, Rgb max, int16_t axis) {
  int16_t bins[kComponentValues] = {};
  int16_t insideCount = 0;
  if (!holdsNothing(min, max)) {
    alignas(64) uint8_t mark[kColourListSize];
    markInside(lists, min, max, mark);
    const uint8_t* v = lists.value[axis];
    for (int i = 0; i < kColourListSize; ++i) {
      if (!mark[i]) continue;
      ++insideCount;
      ++bins[v[i]];
    }
  }
  // Walk up to the bin that brings the lower part to at least half of the entries;
  // with 0 or 1 entries inside that is bin 0.
  int16_t half = static_cast<int16_t>(insideCount / 2);
  int k = 0;
  for (;; ++k) {
    half = static_cast<int16_t>(half - bins[k]);
    if (half <= 0) break;
  }
  const auto split = static_cast<uint8_t>(k + 1);
  SplitCorners corners{max, min};
  component(corners.lowMax, axis) = split;
  component(corners.highMin, axis) = split;
  return corners;
}

int16_t extent(uint8_t low, uint8_t high) { return static_cast<int16_t>(int16_t{high} - int16_t{low}); }

// A leaf lies in 0..64 (64 only for a box without entries), shown as at most 63.
uint8_t leafComponent(int16_t extent, uint8_t low) {
  const int value = extent / 2 + low;  // the division truncates toward zero
  return static_cast<uint8_t>(value > kLargestComponent ? kLargestComponent : value);
}

void cut(ShadingTables& tables, const ComponentLists& lists, Rgb min, Rgb max, int16_t depth) {
  shrinkScanned(lists, min, max);
  // Signed: negative where the shrink swapped the corners of an empty box.
  const int16_t dR = extent(min.red, max.red);
  const int16_t dG = extent(min.green, max.green);
  const int16_t dB = extent(min.blue, max.blue);
  if (depth == 0) {
    tables.shadePalette.entry[tables.shadePaletteCount] = {leafComponent(dR, min.red), leafComponent(dG, min.green),
                                                           leafComponent(dB, min.blue)};
    ++tables.shadePaletteCount;
    return;
  }
  // Ties go to blue before red and green, and to red before green.
  int16_t axis;
  if (dB >= dR && dB >= dG)
    axis = 2;
  else if (dR >= dG && dR >= dB)
    axis = 0;
  else
    axis = 1;
  const SplitCorners corners = splitScanned(lists, min, max, axis);
  cut(tables, lists, min, corners.lowMax, static_cast<int16_t>(depth - 1));
  cut(tables, lists, corners.highMin, max, static_cast<int16_t>(depth - 1));
}

}  // namespace

void shrinkBox(const ShadingTables& tables, const ColourList& colourList, Rgb& min, Rgb& max) {
  shrinkScanned(copyColourList(colourList, tables.colourListCount), min, max);
}

SplitCorners splitBox(const ShadingTables& tables, const ColourList& colourList, Rgb min, Rgb max, int16_t axis) {
  return splitScanned(copyColourList(colourList, tables.colourListCount), min, max, axis);
}

void medianCut(ShadingTables& tables, const ColourList& colourList, Rgb min, Rgb max, int16_t depth) {
  // The list does not change during the cut.
  const ComponentLists lists = copyColourList(colourList, tables.colourListCount);
  cut(tables, lists, min, max, depth);
}
