// The run of a frame's bins on the avx512 path: each row's faces that draw, 16 entries a
// vector, packed by the lanes' mask.
#if defined(__x86_64__)
// GCC 12's own AVX-512 headers pass an undefined vector to the unmasked forms and then
// warn that it may be used uninitialised; the intrinsics never read it.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>

#include "geometry/bins.h"
#include "geometry/front_faces.h"

int collectRunAvx512(const uint8_t* binBuffer, const int16_t* binCounts, uint16_t* order) {
  const __m512i emptyBit = _mm512_set1_epi32(kEmptyFace);
  int count = 0;
  for (int bin = kBinCount - 1; bin >= 0; --bin) {
    const auto* const row = reinterpret_cast<const uint16_t*>(binBuffer + size_t(bin) * kBinCapacity * sizeof(uint16_t));
    for (int entry = 0; entry < binCounts[bin]; entry += 16) {
      const int left = binCounts[bin] - entry;
      const __mmask16 inRow = left >= 16 ? __mmask16(0xFFFF) : __mmask16((1u << left) - 1);
      const __m512i faces = _mm512_cvtepu16_epi32(_mm256_maskz_loadu_epi16(inRow, row + entry));
      const __mmask16 drawn = _mm512_mask_testn_epi32_mask(inRow, faces, emptyBit);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(order + count),
                          _mm512_cvtepi32_epi16(_mm512_maskz_compress_epi32(drawn, faces)));
      count += __builtin_popcount(drawn);
    }
  }
  return count;
}

#endif
