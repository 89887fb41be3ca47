// The pixels coverTriangle paints are the pixels the literal reference fillers write, for
// the plain and the bump fillers, on random triangles of mesh size (where the bump fillers'
// own set-up drops faces the plain walk draws) and of any size.
#include <algorithm>
#include <random>

#include "raster/coverage.h"
#include "raster_fixture.h"

namespace {

TEST(Coverage, PaintsExactlyThePixelsTheReferenceFillersWrite) {
  static uint8_t env[kBlockSize], texture[kBlockSize], bump[kBlockSize], shades[4096];
  static uint8_t expected[kBlockSize], painted[kBlockSize];
  std::memset(env, 9, sizeof env), std::memset(texture, 1, sizeof texture);
  std::memset(bump, 0, sizeof bump), std::memset(shades, 9, sizeof shades);
  std::mt19937 random(71);
  auto between = [&](int lo, int hi) { return int16_t(std::uniform_int_distribution<int>(lo, hi)(random)); };
  int dropped = 0, drawn = 0;
  for (int n = 0; n < 3400; ++n) {
    ScreenVertex v[3];
    const bool tiny = n % 3 != 0;
    const int cx = between(-20, 340), cy = between(-20, 220);
    for (auto& p : v)
      p = vertex(int16_t(tiny ? cx + between(-4, 4) : between(-400, 700)), int16_t(tiny ? cy + between(-4, 4) : between(-300, 500)),
                 between(0, 255), between(0, 255), between(0, 244), between(0, 244));
    if (n >= 3000) {
      // Slivers one row high whose middle column lies on the first: the plain walk draws a
      // pixel where the bump fillers' column set-up finds no height and drops them.
      v[0] = vertex(int16_t(cx), int16_t(cy));
      v[1] = vertex(int16_t(cx + 1), int16_t(cy));
      v[2] = vertex(int16_t(cx + between(2, 200)), int16_t(cy + 1));
    }
    for (const bool withBump : {false, true}) {
      std::memset(expected, 0, sizeof expected);
      reference::fill(withBump ? Filler::BumpEnv : Filler::Env, v[0], v[1], v[2], {env, texture, bump, shades}, expected);
      std::memset(painted, 0, sizeof painted);
      coverTriangle(v[0], v[1], v[2], withBump, 9, painted);
      ASSERT_EQ(std::memcmp(painted, expected, kBlockSize), 0)
          << (withBump ? "bump " : "plain ") << describe(v[0]) << describe(v[1]) << describe(v[2]);
      const bool draws = std::count(painted, painted + kBlockSize, 9) > 0;
      drawn += draws;
      // Faces the plain walk draws and the bump walk drops, so a lost drop would show.
      if (!withBump && draws && reference::bumpSetUpDrops(v[0], v[1], v[2])) ++dropped;
    }
  }
  EXPECT_GT(dropped, 20);
  EXPECT_GT(drawn, 3000);
}

}  // namespace
