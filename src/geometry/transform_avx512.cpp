// transformObject's vertex loop compiled for the avx512 path, 32 vertices a group and
// every step in vectors: the model words are permuted into 16 lanes of 32 bits (the
// pairs x|y and y|z of each vertex, so that vpmaddwd multiplies and adds a pair), the
// rotations and the projection run on 16 vertices a vector, and the results are packed
// into words for the rectangle, the sphere-table look-ups (word permutes of the table
// held in registers) and the stores: the seven words of each screen vertex are permuted
// into place and stored through a mask that leaves tu and tv as they are.
#if defined(__x86_64__)
// GCC 12's own AVX-512 headers pass an undefined vector to the unmasked forms and then
// warn that it may be used uninitialised; the intrinsics never read it.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>

#include <cstddef>

#include "geometry/transform_loops.h"

namespace {

constexpr int kGroup = 32;  // vertices a group: 7 vectors of 32 words out
constexpr int kHalf = 16;   // vertices a vector of 32-bit lanes
constexpr int kWords = 7;   // x, y, z, tu, tv, eu, ev
static_assert(sizeof(ScreenVertex) == kWords * sizeof(int16_t) && offsetof(ScreenVertex, tu) == 6 &&
              offsetof(ScreenVertex, eu) == 10);
static_assert(sizeof(ModelVertex) == 3 * sizeof(int16_t) && sizeof(ModelNormal) == 3 * sizeof(int16_t));

// For word i of output vector j of a group (vertex (32j + i) / 7, field (32j + i) % 7):
// where it comes from in x|y, z|eu or ev, and which of them (or none, for tu and tv).
// Then the word permutes of the model words: a group's 96 words are three vectors, the
// first half's 16 vertices in the first two and the second half's in the last two; lane
// k of a pair vector holds two consecutive words of vertex k. And the low words of two
// vectors of 32-bit lanes, in order.
struct GroupLayout {
  int16_t fromXY[kWords][kGroup], fromZEu[kWords][kGroup], fromEv[kWords][kGroup];
  uint32_t pickZEu[kWords], pickEv[kWords], written[kWords];
  int16_t pairXY[2][kGroup], pairYZ[2][kGroup];
  int16_t lowWords[kGroup];
};

constexpr GroupLayout groupLayout() {
  GroupLayout layout{};
  for (int j = 0; j < kWords; ++j)
    for (int i = 0; i < kGroup; ++i) {
      const int vertex = (kGroup * j + i) / kWords, field = (kGroup * j + i) % kWords;
      const uint32_t bit = 1u << i;
      layout.fromXY[j][i] = int16_t(field == 1 ? kGroup + vertex : vertex);
      layout.fromZEu[j][i] = int16_t(field == 5 ? kGroup + vertex : vertex);
      layout.fromEv[j][i] = int16_t(vertex);
      if (field == 2 || field == 5) layout.pickZEu[j] |= bit;
      if (field == 6) layout.pickEv[j] |= bit;
      if (field != 3 && field != 4) layout.written[j] |= bit;
    }
  for (int half = 0; half < 2; ++half)
    for (int k = 0; k < kHalf; ++k) {
      // The first half reads vectors 0 and 1 (words 0..63), the second 1 and 2 (words 32..95).
      const int x = 3 * (kHalf * half + k) - kGroup * half;
      layout.pairXY[half][2 * k] = int16_t(x), layout.pairXY[half][2 * k + 1] = int16_t(x + 1);
      layout.pairYZ[half][2 * k] = int16_t(x + 1), layout.pairYZ[half][2 * k + 1] = int16_t(x + 2);
    }
  for (int i = 0; i < kGroup; ++i) layout.lowWords[i] = int16_t(2 * i);
  return layout;
}

alignas(64) constexpr GroupLayout kLayout = groupLayout();

inline __m512i loadWords(const int16_t* p) { return _mm512_loadu_si512(p); }

// The 256 entries of the sphere table in eight vectors; an index picks its entry with
// two-table permutes of 64 entries and its bits 6 and 7.
struct SphereLookup {
  __m512i part[8];

  explicit SphereLookup(const int16_t* table) {
    for (int p = 0; p < 8; ++p) part[p] = loadWords(table + kGroup * p);
  }

  __m512i operator()(__m512i index) const {
    const __mmask32 bit6 = _mm512_test_epi16_mask(index, _mm512_set1_epi16(64));
    const __mmask32 bit7 = _mm512_test_epi16_mask(index, _mm512_set1_epi16(128));
    const __m512i low = _mm512_mask_blend_epi16(bit6, _mm512_permutex2var_epi16(part[0], index, part[1]),
                                                _mm512_permutex2var_epi16(part[2], index, part[3]));
    const __m512i high = _mm512_mask_blend_epi16(bit6, _mm512_permutex2var_epi16(part[4], index, part[5]),
                                                 _mm512_permutex2var_epi16(part[6], index, part[7]));
    return _mm512_mask_blend_epi16(bit7, low, high);
  }
};

// Screen vertices out[0..count) of a group from its columns; tu and tv stay.
inline void storeGroup(const __m512i columns[5], int count, ScreenVertex* out) {
  const __m512i &x = columns[0], &y = columns[1], &z = columns[2], &eu = columns[3], &ev = columns[4];
  auto* words = reinterpret_cast<int16_t*>(out);
  const int valid = kWords * count;  // words of the group to write
  for (int j = 0; j < kWords; ++j) {
    const int left = valid - kGroup * j;
    if (left <= 0) break;
    const uint32_t inGroup = left >= kGroup ? ~0u : (1u << left) - 1;
    __m512i w = _mm512_permutex2var_epi16(x, loadWords(kLayout.fromXY[j]), y);
    w = _mm512_mask_blend_epi16(kLayout.pickZEu[j], w, _mm512_permutex2var_epi16(z, loadWords(kLayout.fromZEu[j]), eu));
    w = _mm512_mask_blend_epi16(kLayout.pickEv[j], w, _mm512_permutexvar_epi16(loadWords(kLayout.fromEv[j]), ev));
    _mm512_mask_storeu_epi16(words + kGroup * j, kLayout.written[j] & inGroup, w);
  }
}

// The three vectors of a group's model words, zeros past the last of them.
struct GroupWords {
  __m512i v[3];

  GroupWords(const int16_t* words, int wordCount) {
    for (int j = 0; j < 3; ++j) {
      const int left = wordCount - kGroup * j;
      const __mmask32 valid = left >= kGroup ? ~0u : left <= 0 ? 0u : (1u << left) - 1;
      v[j] = _mm512_maskz_loadu_epi16(valid, words + kGroup * j);
    }
  }
  __m512i xy(int half) const { return _mm512_permutex2var_epi16(v[half], loadWords(kLayout.pairXY[half]), v[half + 1]); }
  __m512i yz(int half) const { return _mm512_permutex2var_epi16(v[half], loadWords(kLayout.pairYZ[half]), v[half + 1]); }
};

// cos and sin in the word pairs that vpmaddwd multiplies with a pair a|b: a * low + b * high.
struct Rotation {
  __m512i cosXMinusSinX, sinXCosX, cosY0, sinY0, cosY, sinY;

  explicit Rotation(const TransformInputs& in)
      : cosXMinusSinX(pair(in.cosX, -in.sinX)),
        sinXCosX(pair(in.sinX, in.cosX)),
        cosY0(pair(in.cosY, 0)),
        sinY0(pair(in.sinY, 0)),
        cosY(_mm512_set1_epi32(in.cosY)),
        sinY(_mm512_set1_epi32(in.sinY)) {}

  static __m512i pair(int32_t low, int32_t high) {
    return _mm512_set1_epi32(int32_t(uint32_t(uint16_t(low)) | uint32_t(uint16_t(high)) << 16));
  }
};

inline __m512i shiftedRight8(__m512i v) { return _mm512_srai_epi32(v, 8); }
// The low 16 bits of each lane, sign-extended.
inline __m512i low16(__m512i v) { return _mm512_srai_epi32(_mm512_slli_epi32(v, 16), 16); }

// trunc(X / d) for |X| <= 32768 and 72 <= d <= 2127, from r, 1/d to within 2^-24 of its
// size or a little more. X * r is within 456 * 2^-23 < 6e-5 of the quotient (its rounding
// included); a quotient that is not whole lies at least 1/d > 4.7e-4 below the next integer.
// So moving X * r away from zero by 2^-12 lifts a whole quotient that came out a little low
// back over its integer without lifting any other over the next one: the truncation of the
// sum is the truncation of the exact quotient.
inline __m512i truncatedQuotient(__m512i x, __m512 r) {
  const __m512 xf = _mm512_cvtepi32_ps(x);
  const __m512 lift = _mm512_castsi512_ps(_mm512_ternarylogic_epi32(
      _mm512_castps_si512(_mm512_set1_ps(1.0f / 4096)), _mm512_castps_si512(xf), _mm512_set1_epi32(INT32_MIN), 0xF8));
  return _mm512_cvttps_epi32(_mm512_fmadd_ps(xf, r, lift));
}

// 1/d from the 14-bit estimate and one Newton step: r0 (1 + (1 - d r0)) is off by the
// square of r0's error, below 2^-28, before its own rounding.
inline __m512 reciprocal(__m512 d) {
  const __m512 r0 = _mm512_rcp14_ps(d);
  return _mm512_fmadd_ps(r0, _mm512_fnmadd_ps(d, r0, _mm512_set1_ps(1.0f)), r0);
}

// Screen columns, rows and depths of one half's vertices, and the rotated normals'
// components that pick the sphere-map entries, in 32-bit lanes (only their low words count).
struct HalfResult {
  __m512i column, row, depth, u, v;
};

inline HalfResult transformHalf(const GroupWords& vertices, const GroupWords& normals, int half, const Rotation& r,
                                __m512i distance) {
  HalfResult out;
  {
    const __m512i yz = vertices.yz(half), xy = vertices.xy(half);
    const __m512i y1 = shiftedRight8(_mm512_madd_epi16(yz, r.cosXMinusSinX));
    const __m512i z1 = shiftedRight8(_mm512_madd_epi16(yz, r.sinXCosX));
    const __m512i x2 = shiftedRight8(_mm512_sub_epi32(_mm512_madd_epi16(xy, r.cosY0), _mm512_mullo_epi32(z1, r.sinY)));
    const __m512i z2 = shiftedRight8(_mm512_add_epi32(_mm512_madd_epi16(xy, r.sinY0), _mm512_mullo_epi32(z1, r.cosY)));
    // The depth's high byte, as (int16 Z) >> 8, plus the distance: 72..2127.
    const __m512i d = _mm512_add_epi32(_mm512_srai_epi32(_mm512_slli_epi32(z2, 16), 24), distance);
    const __m512 reciprocalD = reciprocal(_mm512_cvtepi32_ps(d));
    out.column = _mm512_add_epi32(truncatedQuotient(low16(x2), reciprocalD), _mm512_set1_epi32(160));
    out.row = _mm512_add_epi32(truncatedQuotient(low16(y1), reciprocalD), _mm512_set1_epi32(100));
    out.depth = z2;
  }
  const __m512i yz = normals.yz(half), xy = normals.xy(half);
  out.v = shiftedRight8(_mm512_madd_epi16(yz, r.cosXMinusSinX));
  const __m512i nz1 = shiftedRight8(_mm512_madd_epi16(yz, r.sinXCosX));
  out.u = shiftedRight8(_mm512_sub_epi32(_mm512_madd_epi16(xy, r.cosY0), _mm512_mullo_epi32(nz1, r.sinY)));
  return out;
}

// The low words of the lanes of two halves, the first half's first.
inline __m512i packed(__m512i first, __m512i second) {
  return _mm512_permutex2var_epi16(first, loadWords(kLayout.lowWords), second);
}

// The table index (c + 256) >> 1 in 16 bits, kept inside the table's 0..255.
inline __m512i sphereIndices(__m512i component) {
  const __m512i index = _mm512_srai_epi16(_mm512_add_epi16(component, _mm512_set1_epi16(256)), 1);
  return _mm512_min_epi16(_mm512_max_epi16(index, _mm512_setzero_si512()), _mm512_set1_epi16(255));
}

}  // namespace

void transformVerticesAvx512(const TransformInputs& in, ScreenVertex* out, ScreenRect& rect) {
  const SphereLookup sphere(in.sphereTable);
  const Rotation rotation(in);
  const __m512i distance = _mm512_set1_epi32(in.viewDistance);
  __m512i minX = _mm512_set1_epi16(rect.minX), maxX = _mm512_set1_epi16(rect.maxX);
  __m512i minY = _mm512_set1_epi16(rect.minY), maxY = _mm512_set1_epi16(rect.maxY);
  const auto* vertexWords = reinterpret_cast<const int16_t*>(in.vertices);
  const auto* normalWords = reinterpret_cast<const int16_t*>(in.normals);
  for (int first = 0; first < in.count; first += kGroup) {
    const int count = in.count - first < kGroup ? in.count - first : kGroup;
    const GroupWords vertices(vertexWords + 3 * first, 3 * count);
    const GroupWords normals(normalWords + 3 * first, 3 * count);
    const HalfResult a = transformHalf(vertices, normals, 0, rotation, distance);
    const HalfResult b = transformHalf(vertices, normals, 1, rotation, distance);
    const __m512i columns[5] = {packed(a.column, b.column), packed(a.row, b.row), packed(a.depth, b.depth),
                                sphere(sphereIndices(packed(a.u, b.u))), sphere(sphereIndices(packed(a.v, b.v)))};
    const __mmask32 valid = count == kGroup ? ~0u : (1u << count) - 1;
    minX = _mm512_mask_min_epi16(minX, valid, minX, columns[0]);
    maxX = _mm512_mask_max_epi16(maxX, valid, maxX, columns[0]);
    minY = _mm512_mask_min_epi16(minY, valid, minY, columns[1]);
    maxY = _mm512_mask_max_epi16(maxY, valid, maxY, columns[1]);
    storeGroup(columns, count, out + first);
  }
  alignas(64) int16_t lanes[4][kGroup];
  _mm512_store_si512(lanes[0], minX), _mm512_store_si512(lanes[1], maxX);
  _mm512_store_si512(lanes[2], minY), _mm512_store_si512(lanes[3], maxY);
  for (int i = 0; i < kGroup; ++i) {
    rect.minX = lanes[0][i] < rect.minX ? lanes[0][i] : rect.minX;
    rect.maxX = lanes[1][i] > rect.maxX ? lanes[1][i] : rect.maxX;
    rect.minY = lanes[2][i] < rect.minY ? lanes[2][i] : rect.minY;
    rect.maxY = lanes[3][i] > rect.maxY ? lanes[3][i] : rect.maxY;
  }
}
#endif
