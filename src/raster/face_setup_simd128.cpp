// The batch set-up of triangles compiled for the simd128 path: SSE4.1 natively, the
// page's vector build for WebAssembly.
#if defined(__x86_64__) || defined(__wasm_simd128__)
#include "raster/face_setup_arrays.h"

void raster::setUpFacesSimd128(const Face* faces, const uint16_t* order, int count, FaceSetup setup,
                               FaceRecords& records) {
  setUpFaces(faces, order, count, setup, records);
}
#endif
