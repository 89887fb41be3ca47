// The colour list, texture colour t lit at level n in entry t * 128 + n.
#include <gtest/gtest.h>

#include "assets/images.h"
#include "assets/scratch.h"
#include "shading/shade_table.h"

namespace {

// Texture colour 0 is (0, 32, 63), colour 1 (200, 100, 70), colour 2 (63, 63, 63);
// the others are black.
void buildFixtureList() {
  for (Rgb& c : state::tables.texturePalette) c = {0, 0, 0};
  state::tables.texturePalette[0] = {0, 32, 63};
  state::tables.texturePalette[1] = {200, 100, 70};
  state::tables.texturePalette[2] = {63, 63, 63};
  state::tables.colourListCount = -5;
  buildColourList(state::tables, state::scratchArea.colourList);
}

Rgb listEntry(int texel, int level) { return state::scratchArea.colourList[texel * kShadeLevels + level]; }

TEST(ColourList, HoldsEveryTexelAtEveryLevel) {
  buildFixtureList();
  EXPECT_EQ(state::tables.colourListCount, 4096);
}

TEST(ColourList, ComponentLevelExamples) {
  buildFixtureList();
  struct Case {
    int firstLevel, lastLevel;
    int component;  // 0 red of colour 0 (value 0), 1 its green (32), 2 its blue (63)
    int value;
  };
  const Case cases[] = {
      {0, 118, 0, 0},    {119, 119, 0, 1},  {120, 120, 0, 3},  {121, 121, 0, 7},  {122, 122, 0, 11}, {123, 123, 0, 17},
      {124, 124, 0, 24}, {125, 125, 0, 30}, {126, 126, 0, 34}, {127, 127, 0, 36}, {63, 63, 1, 16},   {64, 64, 1, 17},
      {127, 127, 1, 60}, {0, 0, 2, 0},      {1, 1, 2, 1},      {63, 64, 2, 33},   {123, 127, 2, 63},
  };
  for (const Case& c : cases) {
    for (int level = c.firstLevel; level <= c.lastLevel; ++level) {
      const Rgb e = listEntry(0, level);
      const uint8_t got = c.component == 0 ? e.red : c.component == 1 ? e.green : e.blue;
      EXPECT_EQ(got, c.value) << "component " << c.component << " level " << level;
    }
  }
}

TEST(ColourList, ComponentsAbove63AreUsedAs63AndTheTableIsKept) {
  buildFixtureList();
  for (int level = 0; level < kShadeLevels; ++level) {
    const Rgb over = listEntry(1, level);
    const Rgb full = listEntry(2, level);
    EXPECT_EQ(over.red, full.red) << level;
    EXPECT_EQ(over.green, full.green) << level;
    EXPECT_EQ(over.blue, full.blue) << level;
  }
  const struct {
    int level, value;
  } cases[] = {{120, 50}, {121, 54}, {122, 58}, {123, 63}, {124, 63}, {125, 63}, {126, 63}, {127, 63}};
  for (const auto& c : cases) {
    const Rgb e = listEntry(1, c.level);
    EXPECT_EQ(e.red, c.value) << c.level;
    EXPECT_EQ(e.green, c.value) << c.level;
    EXPECT_EQ(e.blue, c.value) << c.level;
  }
  EXPECT_EQ(state::tables.texturePalette[1].red, 200);
  EXPECT_EQ(state::tables.texturePalette[1].green, 100);
  EXPECT_EQ(state::tables.texturePalette[1].blue, 70);
}

TEST(ColourList, EveryComponentLiesInTheDacRange) {
  for (Rgb& c : state::tables.texturePalette) c = {255, 64, 17};
  buildColourList(state::tables, state::scratchArea.colourList);
  for (int i = 0; i < state::tables.colourListCount; ++i) {
    EXPECT_LE(state::scratchArea.colourList[i].red, 63);
    EXPECT_LE(state::scratchArea.colourList[i].green, 63);
    EXPECT_LE(state::scratchArea.colourList[i].blue, 63);
  }
}

}  // namespace
