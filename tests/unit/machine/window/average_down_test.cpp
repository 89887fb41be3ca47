// Text averaged down below half its size: every source column keeps its share of the
// light, so a one-pixel stroke never falls between two samples.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "machine/window/screen_layer.h"

using machine::window::averageDown;
using machine::window::Size;

TEST(AverageDown, EveryLitColumnKeepsItsShareOfTheLight) {
  const Size from{720, 400};
  for (const Size to : {Size{320, 240}, Size{200, 150}, Size{333, 250}}) {
    for (int column = 0; column < from.width; column += 7) {
      std::vector<uint32_t> source(size_t(from.width) * from.height, 0xFF000000u);
      for (int y = 0; y < from.height; ++y) source[size_t(y) * from.width + column] = 0xFFFFFFFFu;
      const std::vector<uint32_t> out = averageDown(source, from, to);
      double light = 0;
      for (uint32_t p : out) light += p & 0xFF;
      // One column of 720 lit from top to bottom: 1/720 of the whole output's light.
      const double due = 255.0 * to.width * to.height / from.width;
      EXPECT_NEAR(light, due, due * 0.02 + 255) << "column " << column << " to " << to.width << " x " << to.height;
      for (uint32_t p : out) ASSERT_EQ(p >> 24, 0xFFu) << "opaque stays opaque";
    }
  }
}
