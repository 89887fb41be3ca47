// The bump fillers' set-up, height samples and pushed positions.
#include <random>

#include "raster_fixture.h"

namespace {

struct Pair {
  Filler plain, bumped;
};

void PrintTo(const Pair& p, std::ostream* os) { *os << fillerName(p.plain) << " and " << fillerName(p.bumped); }

class ConstantBump : public RasterTest, public testing::WithParamInterface<Pair> {};

// With one height everywhere pu and pv are the integer parts of eu and ev: each
// bump filler draws exactly its plain counterpart's pixels, except for triangles
// that its column set-up drops (then it draws nothing).
TEST_P(ConstantBump, DrawsExactlyThePlainFillersPixels) {
  static uint8_t plainTarget[kBlockSize];
  std::mt19937 random(53);
  auto between = [&](int lo, int hi) { return int16_t(std::uniform_int_distribution<int>(lo, hi)(random)); };
  for (uint32_t i = 0; i < kBlockSize; ++i) state::buffers.envMap[i] = uint8_t(between(0, 127)), state::buffers.textureMap[i] = uint8_t(between(0, 31));
  for (auto& entry : state::tables.ShadeTable) entry = uint8_t(between(0, 255));

  int same = 0, dropped = 0;
  for (const uint8_t height : {uint8_t{0}, uint8_t{77}, uint8_t{255}}) {
    std::memset(state::buffers.bumpMap, height, kBlockSize);
    for (int n = 0; n < 600; ++n) {
      ScreenVertex v[3];
      const bool tiny = n % 2 == 0;  // mesh-sized faces, where set-up drops are common
      const int cx = between(0, 319), cy = between(0, 199);
      for (auto& p : v)
        p = vertex(int16_t(tiny ? cx + between(-4, 4) : between(-30, 350)), int16_t(tiny ? cy + between(-4, 4) : between(-30, 230)),
                   between(0, 255), between(0, 255), between(0, 244), between(0, 244));
      std::memset(state::buffers.drawBuffer, 0xEE, kBlockSize);
      fillWith(GetParam().plain, v[0], v[1], v[2]);
      std::memcpy(plainTarget, state::buffers.drawBuffer, kBlockSize);
      std::memset(state::buffers.drawBuffer, 0xEE, kBlockSize);
      fillWith(GetParam().bumped, v[0], v[1], v[2]);
      if (reference::bumpSetUpDrops(v[0], v[1], v[2])) {
        ++dropped;
        ASSERT_TRUE(std::all_of(state::buffers.drawBuffer, state::buffers.drawBuffer + kBlockSize, [](uint8_t b) { return b == 0xEE; }))
            << describe(v[0]) << describe(v[1]) << describe(v[2]);
      } else {
        ++same;
        ASSERT_EQ(std::memcmp(state::buffers.drawBuffer, plainTarget, kBlockSize), 0)
            << describe(v[0]) << describe(v[1]) << describe(v[2]);
      }
    }
  }
  EXPECT_GT(same, 1000);
  EXPECT_GT(dropped, 10);
}

INSTANTIATE_TEST_SUITE_P(BumpFillers, ConstantBump,
                         testing::Values(Pair{Filler::Env, Filler::BumpEnv}, Pair{Filler::Textured, Filler::BumpTextured}),
                         [](const testing::TestParamInfo<Pair>& test) { return std::string(fillerName(test.param.bumped)); });

// midRatioX = 0 gives a midHeight of 0: the bump fillers drop the triangle that the
// plain filler draws as the single pixel at column 0 of row 0.
TEST_F(RasterTest, TheTriangle00_10_100_1IsOnePixelPlainAndNothingBumped) {
  const ScreenVertex a = vertex(0, 0), b = vertex(1, 0), c = vertex(100, 1);
  for (Filler f : kAllFillers) {
    clearTarget();
    fillWith(f, a, b, c);
    const bool bumped = f == Filler::BumpEnv || f == Filler::BumpTextured;
    EXPECT_EQ(drawnOffsets(), bumped ? std::vector<uint16_t>{} : std::vector<uint16_t>{0}) << fillerName(f);
  }
}

// Pushed positions. One texture coordinate rises by one map row or column per step
// (per pixel across row 0, or per scanline down column 0), so the step k's samples
// lie at heights h(k + 1) and h(k - 1), with h laid along that line of bumpMap; the
// other three samples' difference is 0. The integer part of the pushed coordinate is
// 250, the other 100.
enum class Push { PuFromTuAcross, PuFromTvAcross, PvFromTuDown };

struct PushCase {
  const char* what;
  Push push;
};

const PushCase kPushCases[] = {
    {"pu, from bumpMap rows, across the span", Push::PuFromTuAcross},
    {"pu, from bumpMap columns, across the span", Push::PuFromTvAcross},
    {"pv, from bumpMap rows, down the triangle", Push::PvFromTuDown},
};

// h(k) for k = 0..255 (h(255) sits above row 0 or left of column 0, by wrap-around).
constexpr uint8_t heightAt(int k) {
  switch (k) {
    case 255: return 3;
    case 3: return 5;
    case 6: return 6;
    case 7: return 251;
    default: return 0;
  }
}

// Step k, and the pushed value 250 + h(k + 1) - h(k - 1).
const std::pair<int, int> kPushed[] = {{0, 247}, {1, 250}, {2, 255}, {4, 245}, {5, 256}, {6, 501}, {7, 244}, {8, -1}};

int envByte(int row, int column) { return ((row * 3 + column * 5) & 255) | 1; }  // never 0

void PrintTo(const PushCase& c, std::ostream* os) { *os << c.what; }

class PushedPositions : public RasterTest, public testing::WithParamInterface<PushCase> {};

TEST_P(PushedPositions, OutsideZeroTo255AreDrawnAs0) {
  const Push push = GetParam().push;
  for (int r = 0; r < 256; ++r)
    for (int c = 0; c < 256; ++c) state::buffers.envMap[r * 256 + c] = uint8_t(envByte(r, c));
  for (int k = 0; k < 256; ++k) state::buffers.bumpMap[push == Push::PuFromTvAcross ? k : k * 256] = heightAt(k);

  const int16_t eu = push == Push::PvFromTuDown ? 100 : 250, ev = push == Push::PvFromTuDown ? 250 : 100;
  ScreenVertex top = vertex(0, 0, 0, 0, eu, ev), mid = vertex(16, 0, 0, 0, eu, ev), bot = vertex(0, 10, 0, 0, eu, ev);
  if (push == Push::PuFromTuAcross) mid.tu = 16;
  if (push == Push::PuFromTvAcross) mid.tv = 16;
  if (push == Push::PvFromTuDown) bot.tu = 10;

  for (Filler f : {Filler::BumpEnv, Filler::BumpTextured}) {
    std::memset(state::buffers.textureMap, 0, kBlockSize);
    for (int i = 0; i < kShadeTableSize; ++i) state::tables.ShadeTable[i] = uint8_t((i & 127) | 128);  // texel 0: the level + 128
    clearTarget();
    fillWith(f, top, mid, bot);
    for (auto [k, pushed] : kPushed) {
      const int offset = push == Push::PvFromTuDown ? k * kScreenWidth : k;
      int expected = 0;
      if (pushed >= 0 && pushed <= 255) {
        const int level = push == Push::PvFromTuDown ? envByte(100, pushed) : envByte(pushed, 100);
        expected = f == Filler::BumpEnv ? level : ((level & 127) | 128);
      }
      EXPECT_EQ(state::buffers.drawBuffer[offset], expected) << GetParam().what << ", " << fillerName(f) << ", step " << k
                                              << ", pushed to " << pushed;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(BumpFillers, PushedPositions, testing::ValuesIn(kPushCases));

// The texture is not displaced: wherever the bump filler draws a texel, it is the
// plain filler's texel; only the light level moves (and somewhere it does).
TEST_F(RasterTest, BumpTexturedKeepsTheTexelAndMovesOnlyTheLevel) {
  std::mt19937 random(7);
  for (uint32_t i = 0; i < kBlockSize; ++i) {
    state::buffers.textureMap[i] = uint8_t((i >> 8) * 5 + i) & 31;
    state::buffers.envMap[i] = uint8_t(random() & 127);
    state::buffers.bumpMap[i] = uint8_t(random());
  }
  const ScreenVertex a = vertex(10, 10, 0, 0, 40, 40), b = vertex(200, 40, 120, 30, 200, 90),
                     c = vertex(60, 180, 40, 220, 90, 200);
  static uint8_t plain[kBlockSize];

  for (int i = 0; i < kShadeTableSize; ++i) state::tables.ShadeTable[i] = uint8_t((i >> 7) + 1);  // the texel + 1, never 0
  fillTexturedTriangle(a, b, c, demoFillMaps());
  std::memcpy(plain, state::buffers.drawBuffer, kBlockSize);
  clearTarget();
  fillBumpTexturedTriangle(a, b, c, demoFillMaps());
  int drawn = 0;
  for (uint32_t i = 0; i < kBlockSize; ++i) {
    if (state::buffers.drawBuffer[i] == 0) continue;
    ++drawn;
    ASSERT_EQ(state::buffers.drawBuffer[i], plain[i]) << "offset " << i;
  }
  EXPECT_GT(drawn, 5000);

  for (int i = 0; i < kShadeTableSize; ++i) state::tables.ShadeTable[i] = uint8_t((i & 127) + 1);  // the level + 1
  clearTarget();
  fillTexturedTriangle(a, b, c, demoFillMaps());
  std::memcpy(plain, state::buffers.drawBuffer, kBlockSize);
  clearTarget();
  fillBumpTexturedTriangle(a, b, c, demoFillMaps());
  int moved = 0;
  for (uint32_t i = 0; i < kBlockSize; ++i) moved += state::buffers.drawBuffer[i] != 0 && state::buffers.drawBuffer[i] != plain[i];
  EXPECT_GT(moved, 1000);
}

}  // namespace
