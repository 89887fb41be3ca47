// transformObject's vertex loop compiled for the avx2 path.
#if defined(__x86_64__)
#include "geometry/transform_two_passes.h"

void transformVerticesAvx2(const TransformInputs& in, ScreenVertex* out, ScreenRect& rect) {
  transformVertices(in, out, rect);
}
#endif
