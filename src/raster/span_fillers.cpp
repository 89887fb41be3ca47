// The two triangle fillers without bump mapping.
#include "raster/fillers.h"
#include "raster/pixel_loops.h"
#include "raster/raster_state.h"
#include "raster/triangle_walk.h"

using namespace raster;

void fillEnvTriangle(const ScreenVertex& v1, const ScreenVertex& v2, const ScreenVertex& v3, const FillMaps& maps) {
  EdgeWalk& walk = state::raster.edgeWalk;
  TriangleSetup t;
  if (!setUpTriangle<kEnvCoords>(v1, v2, v3, t, walk)) return;
  walkScanlines<kEnvCoords>(t.rowOffset, maps.target, EnvPixels{maps.envMap, t.stepX}, walk);
}

void fillTexturedTriangle(const ScreenVertex& v1, const ScreenVertex& v2, const ScreenVertex& v3,
                          const FillMaps& maps) {
  EdgeWalk& walk = state::raster.edgeWalk;
  TriangleSetup t;
  if (!setUpTriangle<kAllCoords>(v1, v2, v3, t, walk)) return;
  walkScanlines<kAllCoords>(t.rowOffset, maps.target,
                            TexturedPixels{maps.envMap, maps.textureMap, maps.shadeTable, t.stepX}, walk);
}
