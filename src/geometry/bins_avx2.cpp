// The run of a frame's bins on the avx2 path: each row's faces that draw, 8 entries a
// vector, packed by a table of lane orders.
#if defined(__x86_64__)
#include <immintrin.h>

#include <array>

#include "geometry/bins.h"
#include "geometry/front_faces.h"

namespace {

// For each 8-bit mask, the lanes it selects first, in order, as 32-bit permute indices.
constexpr std::array<std::array<int32_t, 8>, 256> kPacked = [] {
  std::array<std::array<int32_t, 8>, 256> table{};
  for (int mask = 0; mask < 256; ++mask) {
    int n = 0;
    for (int lane = 0; lane < 8; ++lane)
      if (mask >> lane & 1) table[size_t(mask)][size_t(n++)] = lane;
  }
  return table;
}();

}  // namespace

int collectRunAvx2(const uint8_t* binBuffer, const int16_t* binCounts, uint16_t* order) {
  const __m256i emptyBit = _mm256_set1_epi32(kEmptyFace);
  const __m256i laneNumbers = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  int count = 0;
  for (int bin = kBinCount - 1; bin >= 0; --bin) {
    const auto* const row = reinterpret_cast<const uint16_t*>(binBuffer + size_t(bin) * kBinCapacity * sizeof(uint16_t));
    for (int entry = 0; entry < binCounts[bin]; entry += 8) {
      // Rows hold 128 entries, so 8 from any entry below the count stay in the row.
      const __m256i faces = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + entry)));
      const __m256i inRow = _mm256_cmpgt_epi32(_mm256_set1_epi32(binCounts[bin] - entry), laneNumbers);
      const __m256i drawnLanes = _mm256_andnot_si256(_mm256_cmpeq_epi32(_mm256_and_si256(faces, emptyBit), emptyBit), inRow);
      const unsigned drawn = unsigned(_mm256_movemask_ps(_mm256_castsi256_ps(drawnLanes)));
      const __m256i packed = _mm256_permutevar8x32_epi32(
          faces, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kPacked[drawn].data())));
      // Both halves' words packed into the low 8 bytes of each half, then the halves joined.
      const __m256i words = _mm256_packus_epi32(packed, packed);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(order + count),
                       _mm256_castsi256_si128(_mm256_permute4x64_epi64(words, 0x08)));
      count += __builtin_popcount(drawn);
    }
  }
  return count;
}

#endif
