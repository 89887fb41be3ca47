// transformObject's vertex loop compiled for the portable path.
#include "geometry/transform_kernel.h"

void transformVerticesPortable(const TransformInputs& in, ScreenVertex* out, ScreenRect& rect) {
  transformVertices(in, out, rect);
}
