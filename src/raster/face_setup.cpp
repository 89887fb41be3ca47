/*
 * Maps a SIMD path to its batch face set-up kernel.
 */
#include "raster/face_setup.h"

namespace raster {

FaceSetupKernel faceSetupKernel(SimdPath path) {
#if defined(__x86_64__)
  if (path == SimdPath::Avx512) return setUpFacesAvx512;
  if (path == SimdPath::Avx2) return setUpFacesAvx2;
#endif
  (void)path;
  // Off x86-64 every path gets null, so test before calling.
  return nullptr;
}

}  // namespace raster
