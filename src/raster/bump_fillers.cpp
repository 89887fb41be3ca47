// The bump-mapped triangle fillers. Like the plain fillers, except that each pixel's
// envMap position is pushed by the slope of bumpMap at the pixel's texture position.
#include "raster/fillers.h"
#include "raster/pixel_loops.h"
#include "raster/raster_state.h"
#include "raster/triangle_walk.h"

using namespace raster;

namespace {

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
