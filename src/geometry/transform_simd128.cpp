// transformObject's vertex loop compiled for the simd128 path: SSE4.1 natively, the
// page's vector build for WebAssembly.
#if defined(__x86_64__) || defined(__wasm_simd128__)
#include "geometry/transform_two_passes.h"

void transformVerticesSimd128(const TransformInputs& in, ScreenVertex* out, ScreenRect& rect) {
  transformVertices(in, out, rect);
}
#endif
