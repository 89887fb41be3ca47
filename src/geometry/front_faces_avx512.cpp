// The per-face loops on the avx512 path, eight faces a vector: the faces' vertex pointers
// are the indices of 64-bit gathers, each of which fetches x, y, z and tu of eight vertices.
#if defined(__x86_64__)
// GCC 12's own AVX-512 headers pass an undefined vector to the unmasked forms and then
// warn that it may be used uninitialised; the intrinsics never read it.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>

#include <cstring>

#include "assets/object.h"
#include "geometry/front_faces.h"

namespace {

// The 8 bytes at byteOffset in each of the given vertices, vertex j in lane j.
inline __m512i vertexWords(const ScreenVertex* const v[8], int byteOffset) {
  const auto at = [&](int j) {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(reinterpret_cast<const uint8_t*>(v[j]) + byteOffset));
  };
  const auto pair = [&](int j) { return _mm_unpacklo_epi64(at(j), at(j + 1)); };
  const __m256i low = _mm256_inserti128_si256(_mm256_castsi128_si256(pair(0)), pair(2), 1);
  const __m256i high = _mm256_inserti128_si256(_mm256_castsi128_si256(pair(4)), pair(6), 1);
  return _mm512_inserti64x4(_mm512_castsi256_si512(low), high, 1);
}

// Vertex k of each of eight faces.
struct Corners {
  const ScreenVertex* v[8];
};

inline Corners corners(const Face* faces, int k) {
  Corners c;
  for (int j = 0; j < 8; ++j) c.v[j] = faces[j].v[k];
  return c;
}

inline __m512i cornerWords(const Face* faces, int k) { return vertexWords(corners(faces, k).v, 0); }

// A vertex's x, y, z, tu as 16-bit words of one lane: x sign-extended in the low half
// of the lane and z in the high half; y in the low half of the other.
struct VertexLanes {
  __m512i xz, y;
};

inline VertexLanes vertexLanes(__m512i words) {
  return {_mm512_srai_epi32(_mm512_slli_epi32(words, 16), 16), _mm512_srai_epi32(words, 16)};
}

// Twice the signed area of each face, in 64 bits: the differences need 17 bits each and
// vpmuldq multiplies the low 32 bits of each lane, signed, into all 64.
inline __mmask8 frontLanes(const VertexLanes& a, const VertexLanes& b, const VertexLanes& c) {
  const __m512i t = _mm512_sub_epi64(_mm512_mul_epi32(_mm512_sub_epi32(b.xz, a.xz), _mm512_sub_epi32(a.y, c.y)),
                                     _mm512_mul_epi32(_mm512_sub_epi32(b.y, a.y), _mm512_sub_epi32(a.xz, c.xz)));
  return _mm512_cmpge_epi64_mask(t, _mm512_setzero_si512());
}

// z >> 11 of a vertex: z * 2^32 plus a low half below 2^32, shifted right by 32 + 11,
// is the floor of z / 2048 like the 16-bit arithmetic shift.
inline __m512i depthStep(const VertexLanes& v) { return _mm512_srai_epi64(v.xz, 43); }

// Each vertex's dot as one word: the target offset uint16(x + 320 * (y & 255)) in the
// low half, the map offset (ev & 255) * 256 + (eu & 255) in the high half. words holds
// x, y, z, tu of the vertex and high holds tu, tv, eu, ev.
inline __m512i dotWords(__m512i words, __m512i high) {
  // 16-bit lanes: the product and the sum are wanted modulo 65536.
  const __m512i row = _mm512_and_si512(_mm512_srli_epi32(words, 16), _mm512_set1_epi64(0xFF));
  const __m512i offset = _mm512_add_epi16(words, _mm512_mullo_epi16(row, _mm512_set1_epi16(320)));
  // Bytes 4 (eu) and 6 (ev) of each lane to bytes 2 and 3.
  const __m512i toHigh = _mm512_set4_epi32(-1, 0x0E0C8080, -1, 0x06048080);
  return _mm512_or_si512(_mm512_and_si512(offset, _mm512_set1_epi64(0xFFFF)), _mm512_shuffle_epi8(high, toHigh));
}

}  // namespace

int listFrontFacesAvx512(const Face* faces, int count, uint32_t* front) {
  int fronts = 0;
  __m512i index = _mm512_setr_epi64(0, 1, 2, 3, 4, 5, 6, 7);
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    const VertexLanes a = vertexLanes(cornerWords(faces + i, 0));
    const VertexLanes b = vertexLanes(cornerWords(faces + i, 1));
    const VertexLanes c = vertexLanes(cornerWords(faces + i, 2));
    const __mmask8 isFront = frontLanes(a, b, c);
    const __m512i bin = _mm512_add_epi64(_mm512_add_epi64(depthStep(a), depthStep(b)),
                                         _mm512_add_epi64(depthStep(c), _mm512_set1_epi64(40)));
    const __m256i entry = _mm512_cvtepi64_epi32(_mm512_or_si512(index, _mm512_slli_epi64(bin, 16)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(front + fronts), _mm256_maskz_compress_epi32(isFront, entry));
    fronts += __builtin_popcount(isFront);
    index = _mm512_add_epi64(index, _mm512_set1_epi64(8));
  }
  return fronts + listFrontFacesFrom(faces, i, count, front + fronts);
}

void plotFrontDotsAvx512(const Face* faces, int count, const uint8_t* map, uint8_t* target) {
  // The dots of each vertex of the front faces in three lists, each in face order.
  uint32_t dots[3][kFaceLimit + kFrontListSlack];
  int fronts = 0;
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    // One corner at a time, both reads of each vertex together: fewer pointers live at once.
    __m512i words[3], dot[3];
    for (int k = 0; k < 3; ++k) {
      const Corners c = corners(faces + i, k);
      words[k] = vertexWords(c.v, 0);
      dot[k] = dotWords(words[k], vertexWords(c.v, 6));
    }
    const __mmask8 isFront = frontLanes(vertexLanes(words[0]), vertexLanes(words[1]), vertexLanes(words[2]));
    for (int k = 0; k < 3; ++k)
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(dots[k] + fronts),
                          _mm256_maskz_compress_epi32(isFront, _mm512_cvtepi64_epi32(dot[k])));
    fronts += __builtin_popcount(isFront);
  }
  for (int f = 0; f < fronts; ++f)
    for (const uint32_t* list : dots) target[list[f] & 0xFFFF] = map[list[f] >> 16];
  plotFrontDotsPortable(faces + i, count - i, map, target);
}

#endif
