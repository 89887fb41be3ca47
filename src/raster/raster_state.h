// The state the rasterizer keeps between calls: the triangle walk's edge chains and the
// face run's hint from the last run.
#pragma once
#include "raster/edge_walk.h"

namespace raster {

// How the last run went; it decides only the route of the next (every route draws the
// same bytes), since the object moves little from one frame to the next.
struct FaceRunHint {
  bool fewDrawn = false;  // fewer than two thirds of the run's faces drew a pixel
};

}  // namespace raster

struct RasterState {
  raster::EdgeWalk edgeWalk;  // rewritten by every triangle
  raster::FaceRunHint runHint;

  void reset() { *this = RasterState{}; }
};

namespace state {
extern RasterState raster;
}
