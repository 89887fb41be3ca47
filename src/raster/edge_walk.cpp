#include "raster/edge_walk.h"

namespace raster {

EdgeWalk edgeWalk;

}  // namespace raster
