// The per-face loops on the avx2 path: the back-face test and the bin numbers eight faces
// an iteration, four to a vector of 64-bit lanes, each face corner one 8-byte read of its
// vertex; dot mode's test is the same list.
#if defined(__x86_64__)
#include <immintrin.h>

#include <array>
#include <cstdint>

#include "assets/object.h"
#include "geometry/dots.h"
#include "geometry/front_faces.h"

namespace {

// x, y, z, tu of corner k of faces[0..4), face j in lane j.
inline __m256i cornerWords(const Face* faces, int k) {
  const auto at = [&](int j) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(faces[j].v[k])); };
  return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_unpacklo_epi64(at(0), at(1))),
                                 _mm_unpacklo_epi64(at(2), at(3)), 1);
}

// A corner's words in 32-bit halves of each lane: x sign-extended in the low half and z
// in the high half; y in the low half of the other (tu above it, unused).
struct CornerLanes {
  __m256i xz, y;
};

inline CornerLanes cornerLanes(__m256i words) {
  return {_mm256_srai_epi32(_mm256_slli_epi32(words, 16), 16), _mm256_srai_epi32(words, 16)};
}

// Of four faces: the front test as a 4-bit mask, and each entry (index | bin << 16) in
// the high half of its lane. The area is twice the signed one, in 64 bits: vpmuldq
// multiplies the low halves, signed, into the whole lane.
struct FourFaces {
  int front;
  __m256i entries;
};

inline FourFaces fourFaces(const Face* faces, __m256i indexHigh) {
  const CornerLanes a = cornerLanes(cornerWords(faces, 0));
  const CornerLanes b = cornerLanes(cornerWords(faces, 1));
  const CornerLanes c = cornerLanes(cornerWords(faces, 2));
  const __m256i t = _mm256_sub_epi64(_mm256_mul_epi32(_mm256_sub_epi32(b.xz, a.xz), _mm256_sub_epi32(a.y, c.y)),
                                     _mm256_mul_epi32(_mm256_sub_epi32(b.y, a.y), _mm256_sub_epi32(a.xz, c.xz)));
  const int front = _mm256_movemask_pd(_mm256_castsi256_pd(_mm256_cmpgt_epi64(t, _mm256_set1_epi64x(-1))));
  // The arithmetic shifts of the high halves are the 16-bit z >> 11; the low halves are
  // summed too, and dropped.
  const __m256i bin = _mm256_add_epi32(_mm256_add_epi32(_mm256_srai_epi32(a.xz, 11), _mm256_srai_epi32(b.xz, 11)),
                                       _mm256_add_epi32(_mm256_srai_epi32(c.xz, 11), _mm256_set1_epi32(40)));
  return {front, _mm256_or_si256(_mm256_slli_epi32(bin, 16), indexHigh)};
}

// For each 8-bit mask, the lanes it selects packed to the front: lane numbers 3 bits each.
constexpr std::array<uint32_t, 256> compressTable() {
  std::array<uint32_t, 256> table{};
  for (int mask = 0; mask < 256; ++mask) {
    int n = 0;
    for (int lane = 0; lane < 8; ++lane)
      if (mask >> lane & 1) table[size_t(mask)] |= uint32_t(lane) << (3 * n++);
  }
  return table;
}

constexpr std::array<uint32_t, 256> kCompress = compressTable();

}  // namespace

int listFrontFacesAvx2(const Face* faces, int count, uint32_t* front) {
  int fronts = 0;
  // Face indices in the high halves of the lanes, as the entries are built there.
  __m256i index = _mm256_setr_epi32(0, 0, 0, 1, 0, 2, 0, 3);
  const __m256i highHalves = _mm256_setr_epi32(1, 3, 5, 7, 1, 3, 5, 7);
  const __m256i laneShifts = _mm256_setr_epi32(0, 3, 6, 9, 12, 15, 18, 21);
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    const FourFaces low = fourFaces(faces + i, index);
    const FourFaces high = fourFaces(faces + i + 4, _mm256_add_epi32(index, _mm256_set1_epi64x(int64_t(4) << 32)));
    const __m256i entries =
        _mm256_permute2x128_si256(_mm256_permutevar8x32_epi32(low.entries, highHalves),
                                  _mm256_permutevar8x32_epi32(high.entries, highHalves), 0x20);
    const int mask = low.front | high.front << 4;
    const __m256i packed = _mm256_set1_epi32(int32_t(kCompress[size_t(mask)]));
    const __m256i lanes = _mm256_and_si256(_mm256_srlv_epi32(packed, laneShifts), _mm256_set1_epi32(7));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(front + fronts), _mm256_permutevar8x32_epi32(entries, lanes));
    fronts += __builtin_popcount(unsigned(mask));
    index = _mm256_add_epi32(index, _mm256_set1_epi64x(int64_t(8) << 32));
  }
  return fronts + listFrontFacesFrom(faces, i, count, front + fronts);
}

void plotFrontDotsAvx2(const Object& object, const uint8_t* map, uint8_t* target) {
  // The front faces in face order, then their dots, as the portable loop plots them.
  uint32_t front[kFaceLimit + kFrontListSlack];
  const int fronts = listFrontFacesAvx2(object.faces, object.faceCount, front);
  for (int f = 0; f < fronts; ++f)
    for (const ScreenVertex* v : object.faces[front[f] & 0xFFFF].v)
      plotVertexDot(v->x, v->y, v->eu, v->ev, map, target);
}

#endif
