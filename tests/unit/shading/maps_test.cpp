// The sphere-map table and the phong and light maps.
#include "shading/maps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

#include "platform/buffers.h"
#include "support/demo_fixture.h"

namespace {

int cell(int row, int column) { return state::buffers.envMap[row * 256 + column]; }

bool inLitRegion(int u, int v) { return std::min(u, 255 - u) + std::min(v, 255 - v) >= 128; }

// The cell and its mirror images under u <-> 255 - u and v <-> 255 - v.
bool isMirrorOf(int u, int v, int row, int column) {
  return (u == row || u == 255 - row) && (v == column || v == 255 - column);
}

TEST(SphereTable, EntriesFollowTheArcSineOfTheComponent) {
  buildSphereTable(state::tables.SphereTable);
  const struct {
    int entry, value;
  } cases[] = {{0, 0},     {1, 9},     {2, 13},    {3, 17},    {32, 58},   {64, 84},   {96, 106},  {127, 126},
               {128, 127}, {129, 127}, {160, 147}, {192, 169}, {224, 195}, {253, 236}, {254, 240}, {255, 244}};
  for (const auto& c : cases) EXPECT_EQ(state::tables.SphereTable[c.entry], c.value) << "entry " << c.entry;
}

TEST(SphereTable, RisesToAtMost244AndIsNotSymmetric) {
  buildSphereTable(state::tables.SphereTable);
  for (int k = 1; k < 256; ++k) EXPECT_GE(state::tables.SphereTable[k], state::tables.SphereTable[k - 1]) << k;
  EXPECT_EQ(*std::max_element(state::tables.SphereTable, state::tables.SphereTable + 256), 244);
  EXPECT_NE(state::tables.SphereTable[0] + state::tables.SphereTable[255], 2 * state::tables.SphereTable[128]);
}

TEST(SphereTable, LookedUpByNormalComponent) {
  buildSphereTable(state::tables.SphereTable);
  const struct { int n, coordinate; } cases[] = {{0, 127}, {-256, 0}, {254, 244}, {-1, 126}, {1, 127}};
  for (const auto& c : cases) EXPECT_EQ(state::tables.SphereTable[(c.n + 256) >> 1], c.coordinate) << "n " << c.n;
}

class Maps : public testing::Test {
 protected:
  void SetUp() override {
    attachTestBuffers();
    std::fill(state::buffers.envMap, state::buffers.envMap + kBlockSize, 0xAA);  // every cell must be written
  }
};

void expectSymmetric() {
  for (int u = 0; u < 256; ++u) {
    for (int v = 0; v < 256; ++v) {
      ASSERT_EQ(cell(u, v), cell(255 - u, v)) << u << "," << v;
      ASSERT_EQ(cell(u, v), cell(u, 255 - v)) << u << "," << v;
      ASSERT_EQ(cell(u, v), cell(v, u)) << u << "," << v;
    }
  }
}

TEST_F(Maps, PhongMapCentreIsTheLargestAndNoCellHolds1Or255) {
  buildPhongMap(state::buffers.envMap);
  for (auto [u, v] : {std::pair{127, 127}, {127, 128}, {128, 127}, {128, 128}}) EXPECT_EQ(cell(u, v), 254);
  const int largest = *std::max_element(state::buffers.envMap, state::buffers.envMap + kBlockSize);
  EXPECT_EQ(largest, 254);
  EXPECT_EQ(std::count(state::buffers.envMap, state::buffers.envMap + kBlockSize, 1), 0);
  EXPECT_EQ(std::count(state::buffers.envMap, state::buffers.envMap + kBlockSize, 255), 0);
}

TEST_F(Maps, PhongMapSmallestWrittenValueIs2AtTheDiamondsTips) {
  buildPhongMap(state::buffers.envMap);
  int smallest = 256;
  for (uint32_t o = 0; o < kBlockSize; ++o)
    if (state::buffers.envMap[o] != 0) smallest = std::min<int>(smallest, state::buffers.envMap[o]);
  EXPECT_EQ(smallest, 2);
  for (auto [u, v] : {std::pair{1, 127}, {127, 1}, {254, 128}, {128, 254}, {1, 128}, {254, 127}, {127, 254}, {128, 1}})
    EXPECT_EQ(cell(u, v), 2) << u << "," << v;
}

TEST_F(Maps, PhongMapRow127RisesBy2PerColumn) {
  buildPhongMap(state::buffers.envMap);
  for (int column = 100; column <= 127; ++column) EXPECT_EQ(cell(127, column), 200 + 2 * (column - 100)) << column;
}

TEST_F(Maps, PhongMapIsWrittenExactlyOnTheDiamond) {
  buildPhongMap(state::buffers.envMap);
  int written = 0;
  for (int u = 0; u < 256; ++u) {
    for (int v = 0; v < 256; ++v) {
      EXPECT_EQ(cell(u, v) != 0, inLitRegion(u, v)) << u << "," << v;
      written += cell(u, v) != 0;
    }
  }
  EXPECT_EQ(written, 32512);
  const struct {
    int u, v;
    bool lit;
  } cases[] = {{1, 127, true}, {1, 126, false}, {64, 64, true}, {63, 64, false}, {0, 127, false}, {255, 128, false}};
  for (const auto& c : cases) EXPECT_EQ(cell(c.u, c.v) != 0, c.lit) << c.u << "," << c.v;
}

TEST_F(Maps, PhongMapIsSymmetric) {
  buildPhongMap(state::buffers.envMap);
  expectSymmetric();
}

// The value of cell (u, v) before truncation, worked out without the float steps:
// 255 or 128 times (pi/2 - theta) / (pi/2), theta the angle between the cell's
// normal and the viewer, plus the offset. Negative outside the lit region.
double unroundedValue(int u, int v, double factor, double offset) {
  const double halfPi = 1.5707963267948966;
  const double su = std::sin((127.5 - u) / 127.5 * halfPi), sv = std::sin((127.5 - v) / 127.5 * halfPi);
  const double f = 1 - su * su - sv * sv;
  if (f < 0) return -1;
  return std::asin(std::sqrt(f)) / halfPi * factor + offset;
}

// Away from the cells where the last bit decides, every cell is the truncation.
int expectFollowsTheAngle(double factor, double offset) {
  int checked = 0;
  for (int u = 0; u < 128; ++u) {
    for (int v = 0; v < 128; ++v) {
      const double exact = unroundedValue(u, v, factor, offset);
      if (exact < 0 || exact - std::floor(exact) < 0.001 || exact - std::floor(exact) > 0.999) continue;
      EXPECT_EQ(cell(u, v), static_cast<int>(exact)) << u << "," << v;
      ++checked;
    }
  }
  return checked;
}

struct ToleranceCell {
  int u, v;
  int nearest;  // the integer within 0.00001 of the value: the cell holds it or one less
};

void expectToleranceCells(std::initializer_list<ToleranceCell> cells) {
  for (const ToleranceCell& c : cells) {
    for (auto [u, v] : {std::pair{c.u, c.v}, {255 - c.u, c.v}, {c.u, 255 - c.v}, {255 - c.u, 255 - c.v}}) {
      EXPECT_GE(cell(u, v), c.nearest - 1) << u << "," << v;
      EXPECT_LE(cell(u, v), c.nearest) << u << "," << v;
    }
  }
}

TEST_F(Maps, PhongMapFollowsTheAngleToTheViewer) {
  buildPhongMap(state::buffers.envMap);
  EXPECT_GT(expectFollowsTheAngle(255, 1), 7900);
  expectToleranceCells({{51, 85, 52}, {85, 51, 52}, {51, 102, 86}, {102, 51, 86}, {85, 102, 154}, {102, 85, 154}});
}

TEST_F(Maps, LightMapFollowsTheAngleToTheViewer) {
  buildLightMap(state::buffers.envMap);
  EXPECT_GT(expectFollowsTheAngle(128, 0), 7900);
  expectToleranceCells({{85, 85, 64}});
}

TEST_F(Maps, LightMapCentreAndRow127) {
  buildLightMap(state::buffers.envMap);
  for (auto [u, v] : {std::pair{127, 127}, {127, 128}, {128, 127}, {128, 128}}) EXPECT_EQ(cell(u, v), 127);
  EXPECT_EQ(*std::max_element(state::buffers.envMap, state::buffers.envMap + kBlockSize), 127);
  for (int column = 100; column <= 127; ++column) EXPECT_EQ(cell(127, column), column) << column;
}

TEST_F(Maps, LightMapIsZeroOutsideTheDiamondAndAtItsEightTips) {
  buildLightMap(state::buffers.envMap);
  const auto tip = [](int u, int v) { return isMirrorOf(u, v, 1, 127) || isMirrorOf(u, v, 127, 1); };
  int zeroTips = 0;
  for (int u = 0; u < 256; ++u) {
    for (int v = 0; v < 256; ++v) {
      if (tip(u, v)) {
        EXPECT_EQ(cell(u, v), 0) << u << "," << v;
        ++zeroTips;
      } else {
        EXPECT_EQ(cell(u, v) != 0, inLitRegion(u, v)) << u << "," << v;
      }
    }
  }
  EXPECT_EQ(zeroTips, 8);
}

TEST_F(Maps, LightMapIsSymmetric) {
  buildLightMap(state::buffers.envMap);
  expectSymmetric();
}

TEST_F(Maps, EachBuildOverwritesTheWholeMap) {
  buildPhongMap(state::buffers.envMap);
  buildLightMap(state::buffers.envMap);
  EXPECT_EQ(cell(127, 127), 127);
  EXPECT_EQ(cell(0, 0), 0);
  buildPhongMap(state::buffers.envMap);
  EXPECT_EQ(cell(127, 127), 254);
}

}  // namespace
