#include "geometry/geometry_kernels.h"

GeometryKernels geometryKernels(SimdPath path) {
#if defined(__x86_64__)
  if (path == SimdPath::Avx512)
    return {transformVerticesAvx512, listFrontFacesAvx512, plotFrontDotsAvx512, listFrontFacesMarkingEmptyAvx512, collectRunAvx512};
  if (path == SimdPath::Avx2)
    return {transformVerticesAvx2, listFrontFacesAvx2, plotFrontDotsAvx2, listFrontFacesMarkingEmptyAvx2, collectRunAvx2};
#endif
#if defined(__x86_64__) || defined(__wasm_simd128__)
  if (path == SimdPath::Simd128) return {transformVerticesSimd128, listFrontFacesSimd128, plotFrontDotsPortable, nullptr, nullptr};
#endif
  (void)path;
  // Without 32-bit vector multiplies (SSE2) the integer loop is the faster transform.
  return {transformVerticesInIntegers, listFrontFacesPortable, plotFrontDotsPortable, nullptr, nullptr};
}
