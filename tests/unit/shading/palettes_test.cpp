// The grey ramp and the PhongPlastic palette, entry by entry.
#include "shading/palettes.h"

#include <gtest/gtest.h>

namespace {

struct Entry {
  int first, last;
  int red, green, blue;
};

void expectEntries(const Entry& c) {
  for (int e = c.first; e <= c.last; ++e) {
    const Rgb got = state::tables.stylePalette.entry[e];
    EXPECT_EQ(got.red, c.red) << "entry " << e;
    EXPECT_EQ(got.green, c.green) << "entry " << e;
    EXPECT_EQ(got.blue, c.blue) << "entry " << e;
  }
}

TEST(PhongPlasticPalette, EntriesAtChosenAnglesAreExact) {
  state::tables.stylePalette = Palette{};
  for (Rgb& e : state::tables.stylePalette.entry) e = {9, 9, 9};
  buildPhongPlasticPalette(state::tables.stylePalette);
  const Entry cases[] = {
      {0, 4, 0, 0, 0},        {5, 5, 1, 0, 0},        {127, 128, 28, 7, 19},  {240, 240, 43, 13, 30},
      {248, 248, 61, 31, 48}, {249, 249, 63, 35, 52}, {254, 255, 63, 47, 63},
  };
  for (const Entry& c : cases) expectEntries(c);
}

TEST(PhongPlasticPalette, RedStaysAt63FromEntry249AndNothingFallsAsTheIndexGrows) {
  buildPhongPlasticPalette(state::tables.stylePalette);
  for (int e = 249; e < 256; ++e) EXPECT_EQ(state::tables.stylePalette.entry[e].red, 63) << e;
  for (int e = 1; e < 256; ++e) {
    EXPECT_GE(state::tables.stylePalette.entry[e].red, state::tables.stylePalette.entry[e - 1].red) << e;
    EXPECT_GE(state::tables.stylePalette.entry[e].green, state::tables.stylePalette.entry[e - 1].green) << e;
    EXPECT_GE(state::tables.stylePalette.entry[e].blue, state::tables.stylePalette.entry[e - 1].blue) << e;
  }
}

TEST(GreyRamp, FourEntriesPerGreyLevelUpTo63) {
  for (Rgb& e : state::tables.stylePalette.entry) e = {9, 9, 9};
  buildGreyRamp(state::tables.stylePalette);
  const Entry cases[] = {{0, 3, 0, 0, 0}, {4, 7, 1, 1, 1}, {128, 131, 32, 32, 32}, {252, 255, 63, 63, 63}};
  for (const Entry& c : cases) expectEntries(c);
  for (int k = 0; k < 64; ++k) expectEntries({4 * k, 4 * k + 3, k, k, k});
}

}  // namespace
