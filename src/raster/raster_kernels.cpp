#include "raster/raster_kernels.h"

namespace raster {
namespace {

using enum FillerKind;

#if defined(__x86_64__)
template <bool CompressBytes>
constexpr RasterKernels kAvx512{setUpFacesAvx512,
                                keepDrawnFacesAvx512,
                                {walkRecordsAvx512<Env>, walkRecordsAvx512<Textured>,
                                 walkRecordsAvx512<BumpEnv, CompressBytes>,
                                 walkRecordsAvx512<BumpTextured, CompressBytes>}};
#endif

}  // namespace

RasterKernels rasterKernels(SimdPath path) {
#if defined(__x86_64__)
  if (path == SimdPath::Avx512) return cpuCompressesBytes() ? kAvx512<true> : kAvx512<false>;
  if (path == SimdPath::Avx2)
    return {setUpFacesAvx2,
            nullptr,
            {walkRecordsAvx2<Env>, walkRecordsAvx2<Textured>, walkRecordsAvx2<BumpEnv>, walkRecordsAvx2<BumpTextured>}};
#endif
#if defined(__x86_64__) || defined(__wasm_simd128__)
  if (path == SimdPath::Simd128)
    return {setUpFacesSimd128,
            nullptr,
            {walkRecordsSimd128<Env>, walkRecordsSimd128<Textured>, walkRecordsSimd128<BumpEnv>,
             walkRecordsSimd128<BumpTextured>}};
#endif
  (void)path;
  // Portable: with 2 doubles or 4 floats to a vector, a batch's divisions cost more than
  // the triangle fillers' reciprocals, so every face goes to its triangle filler.
  return {nullptr, nullptr, {}};
}

}  // namespace raster
