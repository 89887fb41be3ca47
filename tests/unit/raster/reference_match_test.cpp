// The four fillers against the literal model of reference_raster.cpp, on many
// seeded random triangles of several kinds, with random maps and a random target:
// every byte of the 64 KB target must come out the same.
#include <algorithm>
#include <random>

#include "raster_fixture.h"

namespace {

using Random = std::mt19937;

int between(Random& random, int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); }

// Vertices (x, y, tu, tv, eu, ev) from the given ranges.
ScreenVertex randomVertex(Random& random, int xMin, int xMax, int yMin, int yMax, int coordMin, int coordMax) {
  auto coord = [&] { return int16_t(between(random, coordMin, coordMax)); };
  return vertex(int16_t(between(random, xMin, xMax)), int16_t(between(random, yMin, yMax)), coord(), coord(), coord(),
                coord());
}

using Triangle = std::array<ScreenVertex, 3>;

struct Regime {
  const char* name;
  int count;
  int minDrawnPercent;  // the cases are worth something only if enough of them draw
  Triangle (*make)(Random&);
};

const Regime kRegimes[] = {
    {"on and around the screen", 400, 50,
     [](Random& r) { return Triangle{randomVertex(r, -60, 380, -60, 260, 0, 255), randomVertex(r, -60, 380, -60, 260, 0, 255),
                                     randomVertex(r, -60, 380, -60, 260, 0, 255)}; }},
    {"mesh-sized faces", 3000, 50,
     [](Random& r) {
       const int x = between(r, -10, 330), y = between(r, -10, 210);
       return Triangle{randomVertex(r, x - 6, x + 6, y - 6, y + 6, 0, 244), randomVertex(r, x - 6, x + 6, y - 6, y + 6, 0, 244),
                       randomVertex(r, x - 6, x + 6, y - 6, y + 6, 0, 244)};
     }},
    {"four rows and columns (ties: flat, degenerate and one-row faces)", 3000, 40,
     [](Random& r) {
       Triangle t;
       for (auto& v : t) v = randomVertex(r, 0, 3, 0, 3, 0, 255), v.x = int16_t(v.x * 7 + 100), v.y = int16_t(v.y * 5 + 80);
       return t;
     }},
    {"the whole exact range -512..511, any 16-bit coordinates", 150, 50,
     [](Random& r) { return Triangle{randomVertex(r, -512, 511, -512, 511, -32768, 32767), randomVertex(r, -512, 511, -512, 511, -32768, 32767),
                                     randomVertex(r, -512, 511, -512, 511, -32768, 32767)}; }},
    {"x anywhere in 16 bits (64 x x and the differences wrap)", 150, 50,
     [](Random& r) { return Triangle{randomVertex(r, -32768, 32767, -300, 300, -32768, 32767), randomVertex(r, -32768, 32767, -300, 300, -32768, 32767),
                                     randomVertex(r, -32768, 32767, -300, 300, -32768, 32767)}; }},
    // The width wraps to a small negative value, so midRatioX leaves 0..64 and the 32-bit sums
    // of the vertical steps overflow.
    {"x at both ends of the 16-bit range", 600, 50,
     [](Random& r) {
       Triangle t;
       for (auto& v : t) {
         v = randomVertex(r, 0, 60, -150, 150, -32768, 32767);
         v.x = int16_t(between(r, 0, 1) ? 32767 - v.x : -32768 + v.x);
       }
       return t;
     }},
    // bot.y - top.y wraps to a negative H: only the apex row is walked, which holds
    // pixels only on a flat top; heights of 1000..32767 rows are left out (slow).
    {"rows anywhere in 16 bits", 400, 0,
     [](Random& r) {
       Triangle t;
       do {
         for (auto& v : t) v = randomVertex(r, -32768, 32767, -32768, 32767, -32768, 32767);
         if (between(r, 0, 1)) t[1].y = t[0].y;
       } while (int16_t(std::max({t[0].y, t[1].y, t[2].y}) - std::min({t[0].y, t[1].y, t[2].y})) > 1000);
       return t;
     }},
};

class ReferenceMatch : public RasterTest, public testing::WithParamInterface<Filler> {
 protected:
  static uint8_t referenceTarget[kBlockSize];
  static uint8_t shade[kShadeTableSize];
};
uint8_t ReferenceMatch::referenceTarget[kBlockSize];
uint8_t ReferenceMatch::shade[kShadeTableSize];

TEST_P(ReferenceMatch, EveryByteOfTheTargetMatchesTheModel) {
  const Filler filler = GetParam();
  const bool textured = filler == Filler::Textured || filler == Filler::BumpTextured;
  Random random(1234 + int(filler));

  // Maps inside the ranges the demo's data keeps (texels 0..31, levels 0..127 where
  // they reach ShadeTable), since the model indexes ShadeTable unmasked.
  for (uint32_t i = 0; i < kBlockSize; ++i) {
    state::buffers.envMap[i] = uint8_t(between(random, 0, textured ? 127 : 255));
    state::buffers.textureMap[i] = uint8_t(between(random, 0, 31));
    state::buffers.bumpMap[i] = uint8_t(between(random, 0, 255));
  }
  for (auto& entry : shade) entry = uint8_t(between(random, 0, 255));
  std::memcpy(state::tables.ShadeTable, shade, sizeof shade);
  const reference::Maps maps{state::buffers.envMap, state::buffers.textureMap, state::buffers.bumpMap, shade};

  for (const Regime& regime : kRegimes) {
    int drewSomething = 0;
    for (int n = 0; n < regime.count; ++n) {
      const Triangle v = regime.make(random);
      const uint8_t background = uint8_t(n * 37 + 11);
      std::memset(state::buffers.drawBuffer, background, kBlockSize);
      std::memset(referenceTarget, background, kBlockSize);

      fillWith(filler, v[0], v[1], v[2]);
      reference::fill(filler, v[0], v[1], v[2], maps, referenceTarget);

      if (std::memcmp(state::buffers.drawBuffer, referenceTarget, kBlockSize) != 0) {
        uint32_t at = 0;
        while (state::buffers.drawBuffer[at] == referenceTarget[at]) ++at;
        FAIL() << fillerName(filler) << ", " << regime.name << ", triangle " << n << ": " << describe(v[0]) << " "
               << describe(v[1]) << " " << describe(v[2]) << "; first difference at offset " << at << ": drew "
               << int(state::buffers.drawBuffer[at]) << ", the model " << int(referenceTarget[at]);
      }
      drewSomething += std::any_of(referenceTarget, referenceTarget + kBlockSize,
                                   [background](uint8_t b) { return b != background; });
    }
    EXPECT_GE(drewSomething * 100, regime.count * regime.minDrawnPercent) << regime.name;
  }
}

INSTANTIATE_TEST_SUITE_P(AllFillers, ReferenceMatch, testing::ValuesIn(kAllFillers),
                         [](const testing::TestParamInfo<Filler>& test) { return std::string(fillerName(test.param)); });

}  // namespace
