// The per-face loops on the avx2 path: the back-face test and the bin numbers eight faces
// an iteration, four to a vector of 64-bit lanes, each face corner one 8-byte read of its
// vertex; dot mode's test is the same list.
#if defined(__x86_64__)
#include <immintrin.h>

#include <array>
#include <cstdint>
#include <type_traits>

#include "assets/object.h"
#include "geometry/dots.h"
#include "geometry/empty_faces.h"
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

inline FourFaces fourFaces(const __m256i words[3], __m256i indexHigh) {
  const CornerLanes a = cornerLanes(words[0]), b = cornerLanes(words[1]), c = cornerLanes(words[2]);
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

// The corner words of faces[0..4) and faces[4..8).
struct EightFaces {
  __m256i low[3], high[3];

  explicit EightFaces(const Face* faces) {
    for (int k = 0; k < 3; ++k) low[k] = cornerWords(faces, k), high[k] = cornerWords(faces + 4, k);
  }
};

// The low dwords of the lanes of two vectors of four, in order.
inline __m256i lowDwords(__m256i first, __m256i second) {
  const __m256i low = _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6);
  return _mm256_permute2x128_si256(_mm256_permutevar8x32_epi32(first, low), _mm256_permutevar8x32_epi32(second, low),
                                   0x20);
}

// The entries of eight faces, those of the front faces packed to front + fronts; with
// corners, their corners' x | y << 16 the same way.
inline void appendFront(const EightFaces& eight, __m256i index, uint32_t* front, int& fronts,
                        empty_faces::FrontCorners* corners) {
  const __m256i highHalves = _mm256_setr_epi32(1, 3, 5, 7, 1, 3, 5, 7);
  const __m256i laneShifts = _mm256_setr_epi32(0, 3, 6, 9, 12, 15, 18, 21);
  const FourFaces low = fourFaces(eight.low, index);
  const FourFaces high = fourFaces(eight.high, _mm256_add_epi32(index, _mm256_set1_epi64x(int64_t(4) << 32)));
  const __m256i entries = _mm256_permute2x128_si256(_mm256_permutevar8x32_epi32(low.entries, highHalves),
                                                    _mm256_permutevar8x32_epi32(high.entries, highHalves), 0x20);
  const int mask = low.front | high.front << 4;
  const __m256i packed = _mm256_set1_epi32(int32_t(kCompress[size_t(mask)]));
  const __m256i lanes = _mm256_and_si256(_mm256_srlv_epi32(packed, laneShifts), _mm256_set1_epi32(7));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(front + fronts), _mm256_permutevar8x32_epi32(entries, lanes));
  if (corners != nullptr)
    for (int k = 0; k < 3; ++k)
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(corners->xy[k] + fronts),
                          _mm256_permutevar8x32_epi32(lowDwords(eight.low[k], eight.high[k]), lanes));
  fronts += __builtin_popcount(unsigned(mask));
}

// Word w of each dword of two vectors of eight dwords, in order, as 16 words.
inline __m256i wordOfDwords(__m256i first, __m256i second, int w) {
  const auto word = [w](__m256i v) { return w == 0 ? _mm256_srai_epi32(_mm256_slli_epi32(v, 16), 16) : _mm256_srai_epi32(v, 16); };
  // Each value fits in 16 bits, so the saturating pack packs it unchanged; it takes the
  // halves of the two in turn, which the 64-bit permute puts back in order.
  return _mm256_permute4x64_epi64(_mm256_packs_epi32(word(first), word(second)), 0xD8);
}

using EmptyLanes = empty_faces::Lanes<16>::Signed;

// Marks kEmptyFace on the entries front[0..fronts) whose corners say they draw nothing, 16 at a time.
void markEmpty(const empty_faces::FrontCorners& corners, uint32_t* front, int fronts) {
  const __m256i laneBits = _mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128);
  for (int f = 0; f < fronts; f += 16) {
    EmptyLanes x[3], y[3];
    for (int k = 0; k < 3; ++k) {
      const __m256i first = _mm256_load_si256(reinterpret_cast<const __m256i*>(corners.xy[k] + f));
      const __m256i second = _mm256_load_si256(reinterpret_cast<const __m256i*>(corners.xy[k] + f + 8));
      x[k] = EmptyLanes(wordOfDwords(first, second, 0));
      y[k] = EmptyLanes(wordOfDwords(first, second, 1));
    }
    const unsigned bytes = unsigned(_mm256_movemask_epi8(__m256i(empty_faces::emptyFaces<16>(x, y))));
    const int left = fronts - f;
    const unsigned empty = _pext_u32(bytes, 0x55555555u) & (left >= 16 ? 0xFFFFu : (1u << left) - 1);
    for (int h = 0; h < 2; ++h) {
      int* const at = reinterpret_cast<int*>(front + f + 8 * h);
      const __m256i mark = _mm256_cmpeq_epi32(_mm256_and_si256(_mm256_set1_epi32(int32_t(empty >> (8 * h))), laneBits), laneBits);
      _mm256_maskstore_epi32(at, mark, _mm256_or_si256(_mm256_maskload_epi32(at, mark), _mm256_set1_epi32(kEmptyFace)));
    }
  }
}

template <bool MarkEmpty>
int listFronts(const Face* faces, int count, uint32_t* front) {
  // With MarkEmpty, the corners' x and y of each front face the loop lists, as it has them
  // (without, no room is taken for them).
  std::conditional_t<MarkEmpty, empty_faces::FrontCorners, empty_faces::NoCorners> corners;
  int fronts = 0;
  // Face indices in the high halves of the lanes, as the entries are built there.
  __m256i index = _mm256_setr_epi32(0, 0, 0, 1, 0, 2, 0, 3);
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    if constexpr (MarkEmpty)
      appendFront(EightFaces(faces + i), index, front, fronts, &corners);
    else
      appendFront(EightFaces(faces + i), index, front, fronts, nullptr);
    index = _mm256_add_epi32(index, _mm256_set1_epi64x(int64_t(8) << 32));
  }
  const int listed = fronts;
  fronts += listFrontFacesFrom(faces, i, count, front + fronts);
  if constexpr (MarkEmpty) {
    corners.fill(faces, front, listed, fronts);
    markEmpty(corners, front, fronts);
  }
  return fronts;
}

}  // namespace

int listFrontFacesAvx2(const Face* faces, int count, uint32_t* front) { return listFronts<false>(faces, count, front); }

int listFrontFacesMarkingEmptyAvx2(const Face* faces, int count, uint32_t* front) {
  return listFronts<true>(faces, count, front);
}

namespace {

// The 8 bytes from tu on (tu, tv, eu, ev) of corner k of faces[0..4), face j in lane j:
// eu | ev << 16 is the high half of each lane.
inline __m256i cornerMapWords(const Face* faces, int k) {
  const auto at = [&](int j) {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&faces[j].v[k]->tu));
  };
  return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_unpacklo_epi64(at(0), at(1))),
                                 _mm_unpacklo_epi64(at(2), at(3)), 1);
}

// The high dwords of the lanes of two vectors of four, in order.
inline __m256i highDwords(__m256i first, __m256i second) {
  const __m256i high = _mm256_setr_epi32(1, 3, 5, 7, 1, 3, 5, 7);
  return _mm256_permute2x128_si256(_mm256_permutevar8x32_epi32(first, high), _mm256_permutevar8x32_epi32(second, high),
                                   0x20);
}

// The dots of corner k of eight faces, each the target offset uint16(x + 320 * (y & 255))
// | the map offset ((ev & 255) * 256 + (eu & 255)) << 16, as plotVertexDot has them.
inline __m256i cornerDots(const EightFaces& eight, const Face* faces, int k) {
  const __m256i low = _mm256_set1_epi32(0xFF);
  const __m256i xy = lowDwords(eight.low[k], eight.high[k]);
  const __m256i euev = highDwords(cornerMapWords(faces, k), cornerMapWords(faces + 4, k));
  // The sum's low 16 bits are x + 320 * (y & 255) modulo 65536, whatever the high half of xy.
  const __m256i offset = _mm256_add_epi32(xy, _mm256_mullo_epi32(_mm256_and_si256(_mm256_srli_epi32(xy, 16), low),
                                                                _mm256_set1_epi32(320)));
  const __m256i mapOffset = _mm256_or_si256(_mm256_slli_epi32(_mm256_srli_epi32(euev, 16), 24),
                                            _mm256_slli_epi32(_mm256_and_si256(euev, low), 16));
  return _mm256_blend_epi16(offset, mapOffset, 0xAA);
}

}  // namespace

void plotFrontDotsAvx2(const Object& object, const uint8_t* map, uint8_t* target) {
  // The dots of each corner of the front faces in three lists, each in face order, worked
  // out eight faces at a time as the faces are tested; then plotted as the portable loop
  // plots them.
  uint32_t dots[3][kFaceLimit + kFrontListSlack];
  const Face* const faces = object.faces;
  const int count = object.faceCount;
  const __m256i laneShifts = _mm256_setr_epi32(0, 3, 6, 9, 12, 15, 18, 21);
  int fronts = 0;
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    const EightFaces eight(faces + i);
    const int mask = fourFaces(eight.low, _mm256_setzero_si256()).front | fourFaces(eight.high, _mm256_setzero_si256()).front << 4;
    const __m256i packed = _mm256_set1_epi32(int32_t(kCompress[size_t(mask)]));
    const __m256i lanes = _mm256_and_si256(_mm256_srlv_epi32(packed, laneShifts), _mm256_set1_epi32(7));
    for (int k = 0; k < 3; ++k)
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(dots[k] + fronts),
                          _mm256_permutevar8x32_epi32(cornerDots(eight, faces + i, k), lanes));
    fronts += __builtin_popcount(unsigned(mask));
  }
  for (int f = 0; f < fronts; ++f)
    for (const uint32_t* list : dots) target[list[f] & 0xFFFF] = map[list[f] >> 16];
  plotFrontDotsOf(faces + i, count - i, map, target);
}

#endif
