// The batch set-up of triangles compiled for the avx2 path, its corners gathered eight
// faces at a time: each vertex two 8-byte reads, its fields spread to the arrays by
// permutes instead of word by word.
#if defined(__x86_64__)
#include <immintrin.h>

#include "raster/face_setup_arrays.h"

namespace {

// The 8 bytes at byteOffset in each vertex: vertices 0..3 in the lanes of the first
// vector, 4..7 in the second; then the low dwords of all eight lanes in face order in
// one vector, and the high dwords in the other.
struct Dwords {
  __m256i low, high;
};

inline Dwords vertexDwords(const ScreenVertex* const v[8], int byteOffset) {
  const auto at = [&](int j) {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(reinterpret_cast<const unsigned char*>(v[j]) + byteOffset));
  };
  const auto four = [&](int j) {
    return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_unpacklo_epi64(at(j), at(j + 1))),
                                   _mm_unpacklo_epi64(at(j + 2), at(j + 3)), 1);
  };
  const __m256i split = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
  const __m256i first = _mm256_permutevar8x32_epi32(four(0), split);
  const __m256i second = _mm256_permutevar8x32_epi32(four(4), split);
  return {_mm256_permute2x128_si256(first, second, 0x20), _mm256_permute2x128_si256(first, second, 0x31)};
}

// Two signed 16-bit words of each dword into two arrays of 32-bit entries.
inline void storeWords(__m256i dwords, int32_t* low, int32_t* high) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(low), _mm256_srai_epi32(_mm256_slli_epi32(dwords, 16), 16));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(high), _mm256_srai_epi32(dwords, 16));
}

struct VectorCorners {
  template <bool AllCoords>
  static void load(const Face* faces, const uint16_t* order, int count, Corner* const corners[3]) {
    int j = 0;
    for (; j + 8 <= count; j += 8) {
      const Face* face[8];
      for (int i = 0; i < 8; ++i) face[i] = &faces[order[j + i]];
      for (int k = 0; k < 3; ++k) {
        const ScreenVertex* v[8];
        for (int i = 0; i < 8; ++i) v[i] = face[i]->v[k];
        Corner& corner = *corners[k];
        // x, y, z, tu at 0 and tu, tv, eu, ev at 6.
        const Dwords head = vertexDwords(v, 0), tail = vertexDwords(v, 6);
        storeWords(head.low, corner.x + j, corner.y + j);
        if constexpr (AllCoords) storeWords(tail.low, corner.c[0] + j, corner.c[1] + j);
        storeWords(tail.high, corner.c[2] + j, corner.c[3] + j);
      }
    }
    for (; j < count; ++j)
      for (int k = 0; k < 3; ++k) {
        const ScreenVertex& v = *faces[order[j]].v[k];
        Corner& corner = *corners[k];
        corner.x[j] = v.x, corner.y[j] = v.y, corner.c[2][j] = v.eu, corner.c[3][j] = v.ev;
        if constexpr (AllCoords) corner.c[0][j] = v.tu, corner.c[1][j] = v.tv;
      }
  }
};

}  // namespace

void raster::setUpFacesAvx2(const Face* faces, const uint16_t* order, int count, FaceSetup setup,
                            FaceRecords& records) {
  setUpFaces<VectorCorners>(faces, order, count, setup, records);
}
#endif
