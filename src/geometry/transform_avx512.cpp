// transformObject's vertex loop compiled for the avx512 path, 32 vertices a group and
// every step in vectors: the model words are permuted into 16 lanes of 32 bits (the
// pairs x|y and y|z of each vertex, so that vpmaddwd multiplies and adds a pair), the
// rotations and the projection run on 16 vertices a vector, and each half of a group
// leaves its results as word pairs: x|y (for the rectangle too), z, and the indices u|v,
// which the sphere-table look-ups (word permutes of the table held in registers) turn
// into eu|ev. The seven words of each screen vertex are permuted into place from them and
// stored through a mask that leaves tu and tv as they are.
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

// A group's 32 vertices are two halves of 16, each half's results in three vectors of
// 32 words: x|y (a pair a vertex), z (in the low word of each pair) and eu|ev. For word i
// of output vector j of a group (vertex (32j + i) / 7, field (32j + i) % 7): where it
// comes from in half h's x|y and z, or its eu|ev; the words that take eu or ev, those of
// the second half's vertices, and those written (all but tu and tv).
// Then the word permutes of the model words: a group's 96 words are three vectors, the
// first half's 16 vertices in the first two and the second half's in the last two; lane
// k of a pair vector holds two consecutive words of vertex k.
struct GroupLayout {
  int16_t fromXYZ[kWords][2][kGroup], fromEuEv[kWords][2][kGroup];
  uint32_t pickEuEv[kWords], secondHalf[kWords], written[kWords];
  int16_t pairXY[2][kGroup], pairYZ[2][kGroup];
};

constexpr GroupLayout groupLayout() {
  GroupLayout layout{};
  for (int j = 0; j < kWords; ++j)
    for (int i = 0; i < kGroup; ++i) {
      const int vertex = (kGroup * j + i) / kWords, field = (kGroup * j + i) % kWords;
      const int half = vertex / kHalf, k = vertex % kHalf;
      const uint32_t bit = 1u << i;
      layout.fromXYZ[j][half][i] = int16_t(field == 0 ? 2 * k : field == 1 ? 2 * k + 1 : kGroup + 2 * k);
      layout.fromEuEv[j][half][i] = int16_t(field == 6 ? 2 * k + 1 : 2 * k);
      if (field == 5 || field == 6) layout.pickEuEv[j] |= bit;
      if (half == 1) layout.secondHalf[j] |= bit;
      if (field != 3 && field != 4) layout.written[j] |= bit;
    }
  for (int half = 0; half < 2; ++half)
    for (int k = 0; k < kHalf; ++k) {
      // The first half reads vectors 0 and 1 (words 0..63), the second 1 and 2 (words 32..95).
      const int x = 3 * (kHalf * half + k) - kGroup * half;
      layout.pairXY[half][2 * k] = int16_t(x), layout.pairXY[half][2 * k + 1] = int16_t(x + 1);
      layout.pairYZ[half][2 * k] = int16_t(x + 1), layout.pairYZ[half][2 * k + 1] = int16_t(x + 2);
    }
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

// One half's results: x|y, z in the low word of each pair, eu|ev.
struct HalfColumns {
  __m512i xy, z, euEv;
};

// Output vector j of a group, from the half or halves its words come from.
inline __m512i groupVector(const HalfColumns halves[2], int j) {
  const auto fromHalf = [&](int h) {
    const HalfColumns& c = halves[h];
    const __m512i w = _mm512_permutex2var_epi16(c.xy, loadWords(kLayout.fromXYZ[j][h]), c.z);
    return _mm512_mask_blend_epi16(kLayout.pickEuEv[j], w, _mm512_permutexvar_epi16(loadWords(kLayout.fromEuEv[j][h]), c.euEv));
  };
  if (kLayout.secondHalf[j] == 0) return fromHalf(0);
  if (kLayout.secondHalf[j] == ~0u) return fromHalf(1);
  return _mm512_mask_blend_epi16(kLayout.secondHalf[j], fromHalf(0), fromHalf(1));
}

// Screen vertices out[0..count) of a group; tu and tv stay.
inline void storeGroup(const HalfColumns halves[2], int count, ScreenVertex* out) {
  auto* words = reinterpret_cast<int16_t*>(out);
  const int valid = kWords * count;  // words of the group to write
  for (int j = 0; j < kWords; ++j) {
    const int left = valid - kGroup * j;
    if (left <= 0) break;
    const uint32_t inGroup = left >= kGroup ? ~0u : (1u << left) - 1;
    _mm512_mask_storeu_epi16(words + kGroup * j, kLayout.written[j] & inGroup, groupVector(halves, j));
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

// The table index (c + 256) >> 1 in 16 bits, kept inside the table's 0..255.
inline __m512i sphereIndices(__m512i component) {
  const __m512i index = _mm512_srai_epi16(_mm512_add_epi16(component, _mm512_set1_epi16(256)), 1);
  return _mm512_min_epi16(_mm512_max_epi16(index, _mm512_setzero_si512()), _mm512_set1_epi16(255));
}

// Two 16-bit values to a lane: the low words of low, and of high in the high words.
inline __m512i wordPair(__m512i low, __m512i high) {
  return _mm512_mask_blend_epi16(0xAAAAAAAA, low, _mm512_slli_epi32(high, 16));
}

// Screen column and row, depth, and the sphere-map entries of one half's vertices.
inline HalfColumns transformHalf(const GroupWords& vertices, const GroupWords& normals, int half, const Rotation& r,
                                 __m512i distance, const SphereLookup& sphere) {
  HalfColumns out;
  {
    const __m512i yz = vertices.yz(half), xy = vertices.xy(half);
    const __m512i y1 = shiftedRight8(_mm512_madd_epi16(yz, r.cosXMinusSinX));
    const __m512i z1 = shiftedRight8(_mm512_madd_epi16(yz, r.sinXCosX));
    const __m512i x2 = shiftedRight8(_mm512_sub_epi32(_mm512_madd_epi16(xy, r.cosY0), _mm512_mullo_epi32(z1, r.sinY)));
    const __m512i z2 = shiftedRight8(_mm512_add_epi32(_mm512_madd_epi16(xy, r.sinY0), _mm512_mullo_epi32(z1, r.cosY)));
    // The depth's high byte, as (int16 Z) >> 8, plus the distance: 72..2127.
    const __m512i d = _mm512_add_epi32(_mm512_srai_epi32(_mm512_slli_epi32(z2, 16), 24), distance);
    const __m512 reciprocalD = reciprocal(_mm512_cvtepi32_ps(d));
    // The quotients in 16 bits, 160 added to each column and 100 to each row.
    out.xy = _mm512_add_epi16(wordPair(truncatedQuotient(low16(x2), reciprocalD), truncatedQuotient(low16(y1), reciprocalD)),
                              _mm512_set1_epi32(160 | 100 << 16));
    out.z = z2;
  }
  const __m512i yz = normals.yz(half), xy = normals.xy(half);
  const __m512i ny1 = shiftedRight8(_mm512_madd_epi16(yz, r.cosXMinusSinX));
  const __m512i nz1 = shiftedRight8(_mm512_madd_epi16(yz, r.sinXCosX));
  const __m512i nx2 = shiftedRight8(_mm512_sub_epi32(_mm512_madd_epi16(xy, r.cosY0), _mm512_mullo_epi32(nz1, r.sinY)));
  out.euEv = sphere(sphereIndices(wordPair(nx2, ny1)));
  return out;
}

}  // namespace

void transformVerticesAvx512(const TransformInputs& in, ScreenVertex* out, ScreenRect& rect) {
  const SphereLookup sphere(in.sphereTable);
  const Rotation rotation(in);
  const __m512i distance = _mm512_set1_epi32(in.viewDistance);
  // The bounds as pairs: columns in the low words, rows in the high.
  __m512i low = Rotation::pair(rect.minX, rect.minY), high = Rotation::pair(rect.maxX, rect.maxY);
  const auto* vertexWords = reinterpret_cast<const int16_t*>(in.vertices);
  const auto* normalWords = reinterpret_cast<const int16_t*>(in.normals);
  for (int first = 0; first < in.count; first += kGroup) {
    const int count = in.count - first < kGroup ? in.count - first : kGroup;
    const GroupWords vertices(vertexWords + 3 * first, 3 * count);
    const GroupWords normals(normalWords + 3 * first, 3 * count);
    const HalfColumns halves[2] = {transformHalf(vertices, normals, 0, rotation, distance, sphere),
                                   transformHalf(vertices, normals, 1, rotation, distance, sphere)};
    for (int h = 0; h < 2; ++h) {
      const int inHalf = count - kHalf * h;  // vertices of the half, two words of x|y each
      const __mmask32 valid = inHalf >= kHalf ? ~0u : inHalf <= 0 ? 0u : (1u << 2 * inHalf) - 1;
      low = _mm512_mask_min_epi16(low, valid, low, halves[h].xy);
      high = _mm512_mask_max_epi16(high, valid, high, halves[h].xy);
    }
    storeGroup(halves, count, out + first);
  }
  alignas(64) int16_t lows[kGroup], highs[kGroup];
  _mm512_store_si512(lows, low), _mm512_store_si512(highs, high);
  for (int i = 0; i < kGroup; i += 2) {
    rect.minX = lows[i] < rect.minX ? lows[i] : rect.minX;
    rect.minY = lows[i + 1] < rect.minY ? lows[i + 1] : rect.minY;
    rect.maxX = highs[i] > rect.maxX ? highs[i] : rect.maxX;
    rect.maxY = highs[i + 1] > rect.maxY ? highs[i + 1] : rect.maxY;
  }
}
#endif
