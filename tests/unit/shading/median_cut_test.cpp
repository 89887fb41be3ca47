// The boxes of the median cut, the nearest colour and the shade table.
#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <tuple>

#include "assets/images.h"
#include "assets/scratch.h"
#include "shading/shade_table.h"

namespace {

void setList(std::initializer_list<Rgb> entries) {
  state::tables.colourListCount = 0;
  for (Rgb e : entries) state::scratchArea.colourList[state::tables.colourListCount++] = e;
}

void expectRgb(Rgb got, int red, int green, int blue) {
  EXPECT_EQ(got.red, red);
  EXPECT_EQ(got.green, green);
  EXPECT_EQ(got.blue, blue);
}

bool insideBox(Rgb q, Rgb min, Rgb max) {
  return min.red <= q.red && q.red < max.red && min.green <= q.green && q.green < max.green && min.blue <= q.blue &&
         q.blue < max.blue;
}

TEST(ShrinkBox, TightBoundsOfTheEntriesInside) {
  setList({{3, 9, 4}, {7, 2, 60}, {5, 5, 5}, {40, 0, 0}});
  Rgb min{0, 0, 0}, max{10, 10, 64};
  shrinkBox(state::tables, state::scratchArea.colourList, min, max);
  expectRgb(min, 3, 2, 4);
  expectRgb(max, 8, 10, 61);
}

TEST(ShrinkBox, MaxIsExclusiveInEveryComponent) {
  setList({{10, 5, 5}, {5, 10, 5}, {5, 5, 10}, {5, 5, 5}});
  Rgb min{5, 5, 5}, max{10, 10, 10};
  shrinkBox(state::tables, state::scratchArea.colourList, min, max);
  expectRgb(min, 5, 5, 5);
  expectRgb(max, 6, 6, 6);
}

TEST(ShrinkBox, EmptyBoxSwapsItsCornersAndYieldsALeafFromThem) {
  setList({{0, 0, 0}, {5, 5, 5}});
  Rgb min{0, 0, 1}, max{1, 1, 1};
  shrinkBox(state::tables, state::scratchArea.colourList, min, max);
  expectRgb(min, 1, 1, 1);
  expectRgb(max, 0, 0, 1);

  state::tables.shadePaletteCount = 0;
  medianCut(state::tables, state::scratchArea.colourList, {0, 0, 1}, {1, 1, 1}, 0);
  EXPECT_EQ(state::tables.shadePaletteCount, 1);
  expectRgb(state::tables.shadePalette.entry[0], 1, 1, 1);  // extents (-1, -1, 0) halve to 0
}

TEST(MedianCut, LeafIsHalfTheExtentAboveTheMinAndAtMost63) {
  struct Case {
    Rgb entry;
    Rgb min, max;
    int red, green, blue;
  };
  const Case cases[] = {
      {{10, 20, 30}, {0, 0, 0}, {64, 64, 64}, 10, 20, 30},  // one entry: extents 1 halve to 0
      {{63, 63, 63}, {0, 0, 0}, {64, 64, 64}, 63, 63, 63},
      {{0, 0, 0}, {64, 64, 64}, {64, 64, 64}, 63, 63, 63},  // nothing inside: 64 becomes 63
  };
  for (const Case& c : cases) {
    setList({c.entry});
    state::tables.shadePaletteCount = 0;
    medianCut(state::tables, state::scratchArea.colourList, c.min, c.max, 0);
    expectRgb(state::tables.shadePalette.entry[0], c.red, c.green, c.blue);
  }
  setList({{0, 0, 0}, {9, 4, 1}});
  state::tables.shadePaletteCount = 0;
  medianCut(state::tables, state::scratchArea.colourList, {0, 0, 0}, {64, 64, 64}, 0);
  expectRgb(state::tables.shadePalette.entry[0], 5, 2, 1);  // extents 10, 5, 2
}

TEST(SplitBox, OneEntryInsideSplitsAtOne) {
  struct Case {
    Rgb entry;
    int16_t axis;
    bool inUpper;
  };
  const Case cases[] = {{{5, 6, 7}, 0, true},  {{0, 6, 7}, 0, false}, {{5, 6, 7}, 1, true},
                        {{5, 0, 7}, 1, false}, {{5, 6, 7}, 2, true},  {{5, 6, 0}, 2, false}};
  for (const Case& c : cases) {
    setList({c.entry});
    const Rgb min{0, 0, 0}, max{64, 64, 64};
    const SplitCorners s = splitBox(state::tables, state::scratchArea.colourList, min, max, c.axis);
    const uint8_t* low = &s.lowMax.red;
    const uint8_t* high = &s.highMin.red;
    for (int x = 0; x < 3; ++x) {
      EXPECT_EQ(low[x], x == c.axis ? 1 : 64);
      EXPECT_EQ(high[x], x == c.axis ? 1 : 0);
    }
    EXPECT_EQ(insideBox(c.entry, s.highMin, max), c.inUpper);
    EXPECT_EQ(insideBox(c.entry, min, s.lowMax), !c.inUpper);
  }
}

TEST(SplitBox, EntriesSharingTheAxisValueAllGoToTheLowerBox) {
  setList({{10, 3, 4}, {10, 9, 2}, {10, 1, 1}, {50, 50, 50}});
  const SplitCorners s = splitBox(state::tables, state::scratchArea.colourList, {0, 0, 0}, {20, 20, 20}, 0);
  expectRgb(s.lowMax, 11, 20, 20);
  expectRgb(s.highMin, 11, 0, 0);
}

TEST(SplitBox, LowerBoxTakesAtLeastHalfDuplicatesCounted) {
  struct Case {
    std::initializer_list<Rgb> entries;
    int split;
  };
  const Case cases[] = {
      {{}, 1},                                            // inside 0: stops at bin 0
      {{{0, 0, 1}, {0, 0, 2}}, 2},                        // half 1 reached in bin 1
      {{{0, 0, 2}, {0, 0, 2}, {0, 0, 2}, {0, 0, 9}}, 3},  // half 2
      {{{0, 0, 1}, {0, 0, 3}, {0, 0, 5}, {0, 0, 7}}, 4},  // half 2 after bins 1 and 3
      {{{0, 0, 1}, {0, 0, 3}, {0, 0, 5}, {0, 0, 7}, {0, 0, 63}}, 4},
      {{{0, 0, 63}, {0, 0, 63}}, 64},
  };
  for (const Case& c : cases) {
    setList(c.entries);
    const SplitCorners s = splitBox(state::tables, state::scratchArea.colourList, {0, 0, 0}, {64, 64, 64}, 2);
    EXPECT_EQ(s.lowMax.blue, c.split);
    EXPECT_EQ(s.highMin.blue, c.split);
  }
}

TEST(SplitBox, OnlyEntriesInsideTheBoxCount) {
  // Entries outside in another component do not weigh in the bins.
  setList({{0, 0, 1}, {30, 0, 2}, {30, 0, 3}, {30, 0, 4}, {0, 0, 5}});
  const SplitCorners s = splitBox(state::tables, state::scratchArea.colourList, {0, 0, 0}, {10, 64, 64}, 2);
  EXPECT_EQ(s.lowMax.blue, 2);
}

TEST(MedianCut, AxisChoiceTies) {
  struct Case {
    const char* name;
    std::initializer_list<Rgb> entries;
    Rgb lower, upper;
  };
  const Case cases[] = {
      // Extents 6, 6, 6: blue. The lower box (blue 0) holds three entries.
      {"blue before red and green", {{0, 0, 0}, {5, 0, 0}, {0, 5, 0}, {0, 0, 5}}, {3, 3, 0}, {0, 0, 5}},
      // Extents 6, 6, 1: red.
      {"red before green", {{0, 0, 0}, {5, 0, 0}, {0, 5, 0}}, {0, 3, 0}, {5, 0, 0}},
      // Extents 2, 6, 1: green.
      {"green when largest", {{0, 0, 0}, {1, 0, 0}, {0, 5, 0}}, {1, 0, 0}, {0, 5, 0}},
      // Extents 6, 1, 1: red; blue would put both entries in the lower box.
      {"red when largest", {{0, 0, 0}, {5, 0, 0}}, {0, 0, 0}, {5, 0, 0}},
      {"blue when largest", {{0, 0, 0}, {0, 0, 5}}, {0, 0, 0}, {0, 0, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setList(c.entries);
    state::tables.shadePaletteCount = 0;
    medianCut(state::tables, state::scratchArea.colourList, {0, 0, 0}, {64, 64, 64}, 1);
    ASSERT_EQ(state::tables.shadePaletteCount, 2);
    expectRgb(state::tables.shadePalette.entry[0], c.lower.red, c.lower.green, c.lower.blue);
    expectRgb(state::tables.shadePalette.entry[1], c.upper.red, c.upper.green, c.upper.blue);
  }
}

TEST(MedianCut, AlwaysEmits2ToTheDepthEntries) {
  setList({{1, 2, 3}});
  for (int16_t depth : {int16_t{0}, int16_t{1}, int16_t{3}, int16_t{8}}) {
    state::tables.shadePaletteCount = 0;
    medianCut(state::tables, state::scratchArea.colourList, {0, 0, 0}, {64, 64, 64}, depth);
    EXPECT_EQ(state::tables.shadePaletteCount, 1 << depth);
  }
  setList({});
  state::tables.shadePaletteCount = 0;
  medianCut(state::tables, state::scratchArea.colourList, {0, 0, 0}, {64, 64, 64}, 8);
  EXPECT_EQ(state::tables.shadePaletteCount, 256);
}

class NearestColour : public testing::Test {
 protected:
  void SetUp() override {
    for (Rgb& e : state::tables.shadePalette.entry) e = {63, 63, 63};
    state::tables.shadePalette.entry[3] = {10, 10, 10};
    state::tables.shadePalette.entry[4] = {12, 10, 10};
    state::tables.shadePalette.entry[5] = {12, 10, 10};
  }
};

TEST_F(NearestColour, TiesAndEqualEntriesKeepTheLowerIndex) {
  const struct {
    Rgb colour;
    int index;
  } cases[] = {
      {{11, 10, 10}, 3},                                        // distance 1 to entries 3 and 4
      {{12, 10, 10}, 4},                                        // equal to entries 4 and 5
      {{13, 11, 10}, 4}, {{10, 10, 10}, 3}, {{63, 63, 63}, 0},  // equal to every other entry
      {{62, 63, 63}, 0}, {{40, 40, 40}, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(nearestColour(state::tables.shadePalette, c.colour), c.index);
}

TEST_F(NearestColour, LargestDistanceIsBelowTheStartValue) {
  for (Rgb& e : state::tables.shadePalette.entry) e = {63, 63, 63};
  EXPECT_EQ(nearestColour(state::tables.shadePalette, {0, 0, 0}), 0);  // 3 x 63^2 = 11907 < 12000
  state::tables.shadePalette.entry[200] = {0, 0, 1};
  EXPECT_EQ(nearestColour(state::tables.shadePalette, {0, 0, 0}), 200);
}

class AllBlackTexture : public testing::Test {
 protected:
  void SetUp() override {
    for (Rgb& c : state::tables.texturePalette) c = {0, 0, 0};
    buildColourList(state::tables, state::scratchArea.colourList);
  }
};

TEST_F(AllBlackTexture, ColourListCounts) {
  std::map<int, int> counts;
  for (int i = 0; i < state::tables.colourListCount; ++i) {
    const Rgb e = state::scratchArea.colourList[i];
    ASSERT_EQ(e.red, e.green);
    ASSERT_EQ(e.red, e.blue);
    ++counts[e.red];
  }
  const std::map<int, int> expected{{0, 3808}, {1, 32},  {3, 32},  {7, 32},  {11, 32},
                                    {17, 32},  {24, 32}, {30, 32}, {34, 32}, {36, 32}};
  EXPECT_EQ(counts, expected);
}

TEST_F(AllBlackTexture, RootBoxShrinksAndSplitsOnBlueAtOne) {
  Rgb min{0, 0, 0}, max{64, 64, 64};
  shrinkBox(state::tables, state::scratchArea.colourList, min, max);
  expectRgb(min, 0, 0, 0);
  expectRgb(max, 37, 37, 37);
  const SplitCorners s = splitBox(state::tables, state::scratchArea.colourList, min, max, 2);
  expectRgb(s.lowMax, 37, 37, 1);
  expectRgb(s.highMin, 0, 0, 1);
}

TEST_F(AllBlackTexture, PaletteAndEveryShadeTableRow) {
  buildTexturePalette(state::tables, state::scratchArea.colourList);
  EXPECT_EQ(state::tables.shadePaletteCount, 256);
  expectRgb(state::tables.shadePalette.entry[0], 0, 0, 0);
  expectRgb(state::tables.shadePalette.entry[1], 1, 1, 1);
  expectRgb(state::tables.shadePalette.entry[2], 0, 0, 1);
  expectRgb(state::tables.shadePalette.entry[3], 0, 0, 1);
  const int top[] = {1, 136, 144, 160, 176, 192, 208, 224, 240};  // levels 119..127
  for (int texel = 0; texel < 32; ++texel) {
    for (int level = 0; level < kShadeLevels; ++level) {
      const int expected = level < 119 ? 0 : top[level - 119];
      EXPECT_EQ(state::tables.ShadeTable[texel * kShadeLevels + level], expected) << "texel " << texel << " level " << level;
    }
  }
}

TEST(ShadeTable, EveryEntryIsTheNearestPaletteColourOfItsListEntry) {
  for (int t = 0; t < 32; ++t)
    state::tables.texturePalette[t] = {static_cast<uint8_t>(t * 2), static_cast<uint8_t>(63 - t), static_cast<uint8_t>(t * 37 % 64)};
  buildColourList(state::tables, state::scratchArea.colourList);
  buildTexturePalette(state::tables, state::scratchArea.colourList);
  EXPECT_EQ(state::tables.shadePaletteCount, 256);
  for (int i = 0; i < kShadeTableSize; ++i) {
    const Rgb c = state::scratchArea.colourList[i];
    const Rgb chosen = state::tables.shadePalette.entry[state::tables.ShadeTable[i]];
    const auto distance = [&](Rgb e) {
      return (e.red - c.red) * (e.red - c.red) + (e.green - c.green) * (e.green - c.green) +
             (e.blue - c.blue) * (e.blue - c.blue);
    };
    for (int k = 0; k < 256; ++k) {
      const int d = distance(state::tables.shadePalette.entry[k]);
      ASSERT_TRUE(d > distance(chosen) || (d == distance(chosen) && k >= state::tables.ShadeTable[i])) << i << " " << k;
    }
  }
}

}  // namespace
