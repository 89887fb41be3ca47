// Vector helpers of the AVX-512 small-face walk, for the files compiled for that path;
// everything here has internal linkage.
#pragma once
#include <immintrin.h>

#include <cstdint>

namespace raster {
namespace {

// The low 16 bits of each lane, sign-extended.
inline __m512i wrap16(__m512i v) { return _mm512_srai_epi32(_mm512_slli_epi32(v, 16), 16); }

// The lanes of use, packed to the front, stored at p with the rest of the vector after
// them (a compressing store straight to memory is far slower on some CPUs).
inline void packStore(int32_t* p, __mmask16 use, __m512i v) { _mm512_storeu_si512(p, _mm512_maskz_compress_epi32(use, v)); }

}  // namespace
}  // namespace raster
