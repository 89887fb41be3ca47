// transformObject's vertex loop compiled for the avx512 path.
#if defined(__x86_64__)
#include "geometry/transform_kernel.h"

void transformVerticesAvx512(const TransformInputs& in, ScreenVertex* out, ScreenRect& rect) {
  transformVertices(in, out, rect);
}
#endif
