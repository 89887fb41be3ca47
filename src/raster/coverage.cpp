#include "raster/coverage.h"

#include <cstring>

#include "raster/triangle_walk.h"

using namespace raster;

namespace {

struct ValuePixels {
  uint8_t value;
  void operator()(uint8_t* out, int count, Accumulators&) const { std::memset(out, value, size_t(count)); }
};

}  // namespace

void coverTriangle(const ScreenVertex& v1, const ScreenVertex& v2, const ScreenVertex& v3, bool bump,
                   uint8_t value, uint8_t* target) {
  // Its own chains: a view is made between frames and must not touch the fillers' state.
  EdgeWalk walk;
  TriangleSetup t;
  // The coordinates a filler interpolates do not move a span, so the plain set-up serves all four.
  if (!setUpTriangle<kEnvCoords>(v1, v2, v3, t, walk)) return;
  VerticalSteps stepY;
  if (bump && !setUpVerticalSteps(t, stepY)) return;
  walkScanlines<kEnvCoords>(t.rowOffset, target, ValuePixels{value}, walk);
}
