// The bump-mapped triangle fillers. Like the plain fillers, except that each pixel's
// envMap position is pushed by the slope of bumpMap at the pixel's texture position.
#include "raster/fillers.h"
#include "raster/pixel_loops.h"
#include "raster/raster_state.h"
#include "raster/triangle_walk.h"

using namespace raster;

namespace {

// The bump fillers' own set-up: the ordering by column, the width, midRatioX, midHeight
// with its clamp to one whole pixel, and the vertical steps. False drops the triangle.
bool setUpVerticalSteps(const TriangleSetup& t, VerticalSteps& stepY) {
  const OrderedVertices columns = orderBy<&ScreenVertex::x>({t.top, t.mid, t.bot});
  const ScreenVertex& leftmost = *columns.first;
  const ScreenVertex& centre = *columns.second;
  const ScreenVertex& rightmost = *columns.third;

  const int16_t width = wrap16(rightmost.x - leftmost.x);
  if (width == 0) return false;
  const int16_t midRatioX = divide16(times64(wrap16(centre.x - leftmost.x)), width);
  const int16_t midHeight =
      wrap16(times64(wrap16(leftmost.y - centre.y)) + wrap16(midRatioX * wrap16(rightmost.y - leftmost.y)));
  if (midHeight == 0) return false;
  const StepDivisor divisor(clampToOnePixel(midHeight));

  stepY.tu = interpolationStep(wrap16(leftmost.tu - centre.tu), midRatioX, wrap16(rightmost.tu - leftmost.tu), divisor);
  stepY.tv = interpolationStep(wrap16(leftmost.tv - centre.tv), midRatioX, wrap16(rightmost.tv - leftmost.tv), divisor);
  return true;
}

template <bool Textured>
void fillBumped(const ScreenVertex& v1, const ScreenVertex& v2, const ScreenVertex& v3, const FillMaps& maps) {
  EdgeWalk& walk = state::raster.edgeWalk;
  TriangleSetup t;
  if (!setUpTriangle<kAllCoords>(v1, v2, v3, t, walk)) return;
  VerticalSteps stepY;
  if (!setUpVerticalSteps(t, stepY)) return;
  walkScanlines<kAllCoords>(
      t.rowOffset, maps.target,
      BumpPixels<Textured>{maps.envMap, maps.textureMap, maps.bumpMap, maps.shadeTable, t.stepX, stepY}, walk);
}

}  // namespace

void fillBumpEnvTriangle(const ScreenVertex& v1, const ScreenVertex& v2, const ScreenVertex& v3,
                         const FillMaps& maps) {
  fillBumped<false>(v1, v2, v3, maps);
}

void fillBumpTexturedTriangle(const ScreenVertex& v1, const ScreenVertex& v2, const ScreenVertex& v3,
                              const FillMaps& maps) {
  fillBumped<true>(v1, v2, v3, maps);
}
