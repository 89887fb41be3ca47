// The batch set-up of triangles compiled for the avx2 path, written out by hand: every
// 16-bit quantity of a face is one lane of 16 (the scalar walk wraps them all at 16
// bits), and only the quotients widen to 32 bits, 8 to a vector. With no mask
// registers, a choice is a compare that makes a lane all ones, then a blend.
#if defined(__x86_64__)
#include <immintrin.h>

#include <array>
#include <cstring>

#include "raster/face_setup.h"

using raster::FaceRecords;
using raster::FaceSetup;
using raster::kFaceBatch;

namespace {

// A vector of 16 faces, one 16-bit lane each; a half is 8 of them in 32-bit lanes.
using Words = __m256i;
constexpr int kLanes = 16;

inline __m256i lowWide(Words w) { return _mm256_cvtepi16_epi32(_mm256_castsi256_si128(w)); }
inline __m256i highWide(Words w) { return _mm256_cvtepi16_epi32(_mm256_extracti128_si256(w, 1)); }
inline __m256i lowWideUnsigned(Words w) { return _mm256_cvtepu16_epi32(_mm256_castsi256_si128(w)); }
inline __m256i highWideUnsigned(Words w) { return _mm256_cvtepu16_epi32(_mm256_extracti128_si256(w, 1)); }
// Two halves of values that fit 16 bits back into one vector of words, in face order.
inline Words narrow(const __m256i v[2]) { return _mm256_permute4x64_epi64(_mm256_packs_epi32(v[0], v[1]), 0xD8); }
inline Words splat(int16_t v) { return _mm256_set1_epi16(v); }
inline Words blend(Words no, Words yes, Words where) { return _mm256_blendv_epi8(no, yes, where); }

inline void store(int32_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
inline void storeSigned(int32_t* p, Words w) { store(p, lowWide(w)), store(p + 8, highWide(w)); }
inline void storeUnsigned(int32_t* p, Words w) { store(p, lowWideUnsigned(w)), store(p + 8, highWideUnsigned(w)); }
// The low 16 bits of (quotient << shift), sign-extended.
template <int Shift = 0>
inline void storeQuotients(int32_t* p, const __m256i q[2]) {
  store(p, _mm256_srai_epi32(_mm256_slli_epi32(q[0], 16 + Shift), 16));
  store(p + 8, _mm256_srai_epi32(_mm256_slli_epi32(q[1], 16 + Shift), 16));
}

// Divisions as products with a reciprocal raised by 2^-20 of itself: for a whole divisor
// 1 <= d <= 65535 and a dividend |n| <= 2^15, n x that reciprocal lies beyond n / d (away
// from zero) by 13 to 19 x 2^-24 of it after all three roundings, so by less than 1/d, the
// least distance from a quotient that is not whole to the next integer; truncated, it is
// the truncated quotient, whole quotients included.
constexpr float kRaise = 1.0f + 0x1p-20f;
alignas(32) constexpr std::array<float, 32> kSmallReciprocals = [] {
  std::array<float, 32> r{};
  for (int d = 1; d <= 32; ++d) r[d - 1] = (1.0f / float(d)) * kRaise;
  return r;
}();
// The table as four vectors: divisors 1..8, 9..16, 17..24, 25..32.
struct SmallReciprocals {
  __m256 part[4];
};
inline SmallReciprocals smallReciprocals() {
  SmallReciprocals small;
  for (int i = 0; i < 4; ++i) small.part[i] = _mm256_load_ps(kSmallReciprocals.data() + 8 * i);
  return small;
}
// For 8 divisors 1..65535 in 32-bit lanes: from the table when all are 32 or less (a
// permute within each eighth, then blends on bits 3 and 4 of d - 1 moved to the sign).
inline __m256 reciprocals(__m256i d, const SmallReciprocals& small) {
  if (_mm256_movemask_epi8(_mm256_cmpgt_epi32(d, _mm256_set1_epi32(32))) == 0) {
    const __m256i index = _mm256_sub_epi32(d, _mm256_set1_epi32(1));
    const __m256 bit3 = _mm256_castsi256_ps(_mm256_slli_epi32(index, 28));
    const __m256 bit4 = _mm256_castsi256_ps(_mm256_slli_epi32(index, 27));
    const __m256 low = _mm256_blendv_ps(_mm256_permutevar8x32_ps(small.part[0], index),
                                        _mm256_permutevar8x32_ps(small.part[1], index), bit3);
    const __m256 high = _mm256_blendv_ps(_mm256_permutevar8x32_ps(small.part[2], index),
                                         _mm256_permutevar8x32_ps(small.part[3], index), bit3);
    return _mm256_blendv_ps(low, high, bit4);
  }
  return _mm256_mul_ps(_mm256_div_ps(_mm256_set1_ps(1.0f), _mm256_cvtepi32_ps(d)), _mm256_set1_ps(kRaise));
}
// For 16 divisors 1..65535 in unsigned lanes.
inline void reciprocals(Words d, const SmallReciprocals& small, __m256 out[2]) {
  out[0] = reciprocals(lowWideUnsigned(d), small);
  out[1] = reciprocals(highWideUnsigned(d), small);
}
// Truncated n / d for 16 signed 16-bit dividends, as two halves.
inline void quotients(Words n, const __m256 reciprocal[2], __m256i out[2]) {
  out[0] = _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(lowWide(n)), reciprocal[0]));
  out[1] = _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(highWide(n)), reciprocal[1]));
}

// The pixel steps' divisions in double, the same way: 256 / d raised by 2^-40 of itself,
// for 64 <= |d| <= 32768 and dividends 256 x n with |n| <= 2^22: the product lies beyond
// the quotient (at most 2^24) by less than 2^-39.9 of it, below 2^-15.9, less than 1/|d|.
constexpr double kRaiseWide = 1.0 + 0x1p-40;
inline __m256d wideReciprocal(__m128i d) {
  return _mm256_mul_pd(_mm256_div_pd(_mm256_set1_pd(256.0), _mm256_cvtepi32_pd(d)), _mm256_set1_pd(kRaiseWide));
}
// Four vectors of four, in face order.
inline void wideReciprocals(Words d, __m256d out[4]) {
  const __m256i wide[2] = {lowWide(d), highWide(d)};
  for (int h = 0; h < 2; ++h) {
    out[2 * h] = wideReciprocal(_mm256_castsi256_si128(wide[h]));
    out[2 * h + 1] = wideReciprocal(_mm256_extracti128_si256(wide[h], 1));
  }
}
// A step per pixel (16384 x near + 256 x ratio x far) / divisor, 16 bits kept, computed as
// 256 x (64 x near + ratio x far) / divisor; |ratio| <= 64 (the middle vertex lies between
// the others), so |64 x near + ratio x far| <= 2^22. The sums are pairs of word products:
// near and far interleaved against 64 and the ratio (ratioPairs), which takes faces 0..3
// and 8..11 into one vector and 4..7, 12..15 into the other.
struct RatioPairs {
  __m256i low, high;
};
inline RatioPairs ratioPairs(Words ratio) {
  const Words sixtyFour = _mm256_set1_epi16(64);
  return {_mm256_unpacklo_epi16(sixtyFour, ratio), _mm256_unpackhi_epi16(sixtyFour, ratio)};
}
// Truncated 256 x n / d for four dividends n, 16 bits kept, to p.
inline void storeWideQuotients(int32_t* p, __m128i n, __m256d reciprocal) {
  const __m128i q = _mm256_cvttpd_epi32(_mm256_mul_pd(_mm256_cvtepi32_pd(n), reciprocal));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_srai_epi32(_mm_slli_epi32(q, 16), 16));
}
inline void storePixelSteps(int32_t* p, Words nearSide, Words farSide, const RatioPairs& ratio,
                            const __m256d perDivisor[4]) {
  const __m256i low = _mm256_madd_epi16(_mm256_unpacklo_epi16(nearSide, farSide), ratio.low);
  const __m256i high = _mm256_madd_epi16(_mm256_unpackhi_epi16(nearSide, farSide), ratio.high);
  storeWideQuotients(p, _mm256_castsi256_si128(low), perDivisor[0]);
  storeWideQuotients(p + 4, _mm256_castsi256_si128(high), perDivisor[1]);
  storeWideQuotients(p + 8, _mm256_extracti128_si256(low, 1), perDivisor[2]);
  storeWideQuotients(p + 12, _mm256_extracti128_si256(high, 1), perDivisor[3]);
}

// Lanes where the unsigned v <= limit: all ones.
inline Words atMostUnsigned(Words v, int16_t limit) { return _mm256_cmpeq_epi16(_mm256_min_epu16(v, splat(limit)), v); }
// 64 for a value of 0..63, -64 for -63..-1, else the value.
inline Words clampWhole(Words v) {
  const Words small = atMostUnsigned(v, 63), smallNegative = atMostUnsigned(_mm256_add_epi16(v, splat(63)), 62);
  return blend(blend(v, splat(64), small), splat(-64), smallNegative);
}

struct Corners {
  Words x, y, c[4];
};

// Exchanges the corners of a and b where a's row (or column) is beyond b's.
template <bool ByRow, int Coords>
inline void orderPair(Corners& a, Corners& b) {
  const Words swap = ByRow ? _mm256_cmpgt_epi16(a.y, b.y) : _mm256_cmpgt_epi16(a.x, b.x);
  auto exchange = [swap](Words& p, Words& q) {
    const Words was = p;
    p = blend(p, q, swap);
    q = blend(q, was, swap);
  };
  exchange(a.x, b.x);
  exchange(a.y, b.y);
  for (int c = 4 - Coords; c < 4; ++c) exchange(a.c[c], b.c[c]);
}

// A vertex as the words x, y, 0, 0, tu, tv, eu, ev: 4 bytes at its start and 8 at byte 6,
// no byte read past it.
static_assert(sizeof(ScreenVertex) == 14);
inline __m128i vertexWords(const ScreenVertex* v) {
  const unsigned char* const bytes = reinterpret_cast<const unsigned char*>(v);
  int32_t xy;
  std::memcpy(&xy, bytes, 4);
  return _mm_unpacklo_epi64(_mm_cvtsi32_si128(xy), _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes + 6)));
}

// Vertex k of 16 faces: an 8 x 8 transpose of words in each half of the vectors (faces 0..7
// in the low, 8..15 in the high).
template <int Coords>
inline void loadCorner(const Face* const face[kLanes], int k, Corners& corner) {
  Words row[8];
  for (int m = 0; m < 8; ++m)
    row[m] = _mm256_inserti128_si256(_mm256_castsi128_si256(vertexWords(face[m]->v[k])), vertexWords(face[m + 8]->v[k]), 1);
  Words pairs[8];  // words 0..3 of rows 2i and 2i + 1 interleaved, then words 4..7
  for (int i = 0; i < 4; ++i) {
    pairs[2 * i] = _mm256_unpacklo_epi16(row[2 * i], row[2 * i + 1]);
    pairs[2 * i + 1] = _mm256_unpackhi_epi16(row[2 * i], row[2 * i + 1]);
  }
  // Words 0 and 1 (x, y), 4 and 5 (tu, tv), 6 and 7 (eu, ev) of four rows each.
  const Words xyLow = _mm256_unpacklo_epi32(pairs[0], pairs[2]), xyHigh = _mm256_unpacklo_epi32(pairs[4], pairs[6]);
  const Words evLow = _mm256_unpackhi_epi32(pairs[1], pairs[3]), evHigh = _mm256_unpackhi_epi32(pairs[5], pairs[7]);
  corner.x = _mm256_unpacklo_epi64(xyLow, xyHigh), corner.y = _mm256_unpackhi_epi64(xyLow, xyHigh);
  corner.c[2] = _mm256_unpacklo_epi64(evLow, evHigh), corner.c[3] = _mm256_unpackhi_epi64(evLow, evHigh);
  if constexpr (Coords == 4) {
    const Words tvLow = _mm256_unpacklo_epi32(pairs[1], pairs[3]), tvHigh = _mm256_unpacklo_epi32(pairs[5], pairs[7]);
    corner.c[0] = _mm256_unpacklo_epi64(tvLow, tvHigh), corner.c[1] = _mm256_unpackhi_epi64(tvLow, tvHigh);
  }
}

// The corners of faces[order[j0..j0 + 15]], sorted by row: x and y, with coordinates
// 4 - Coords..3; the lanes at count and beyond repeat the last face (their records are
// never read).
template <int Coords>
inline void loadCorners(const Face* faces, const uint16_t* order, int count, int j0, Corners& top, Corners& mid,
                        Corners& bot) {
  const Face* face[kLanes];
  if (count - j0 >= kLanes) {
    for (int i = 0; i < kLanes; ++i) face[i] = &faces[order[j0 + i]];
  } else {
    for (int i = 0; i < kLanes; ++i) face[i] = &faces[order[j0 + i < count ? j0 + i : count - 1]];
  }
  loadCorner<Coords>(face, 0, top);
  loadCorner<Coords>(face, 1, mid);
  loadCorner<Coords>(face, 2, bot);
  orderPair<true, Coords>(top, mid);
  orderPair<true, Coords>(top, bot);
  orderPair<true, Coords>(mid, bot);
}

// A face's edges and what becomes of it, from its corners sorted by row.
struct Shape {
  Words height, linesA, linesB;  // unsigned: the rows are sorted
  __m256 perHeight[2], perLinesA[2], perLinesB[2];
  __m256i ratio[2];
  Words width;
  Words leftIsLong;  // all ones where the long edge is on the left
  Words topX, midX;
  __m256i longStep[2], aStep[2], bStep[2];
  Words action;

  Shape(const Corners& top, const Corners& mid, const Corners& bot, const SmallReciprocals& small) {
    const Words zero = _mm256_setzero_si256(), one = splat(1);
    height = _mm256_sub_epi16(bot.y, top.y);
    linesA = _mm256_sub_epi16(mid.y, top.y), linesB = _mm256_sub_epi16(bot.y, mid.y);
    reciprocals(_mm256_max_epu16(height, one), small, perHeight);
    reciprocals(_mm256_max_epu16(linesA, one), small, perLinesA);
    reciprocals(_mm256_max_epu16(linesB, one), small, perLinesB);
    quotients(_mm256_slli_epi16(linesA, 6), perHeight, ratio);
    width = _mm256_add_epi16(_mm256_slli_epi16(_mm256_sub_epi16(top.x, mid.x), 6),
                             _mm256_mullo_epi16(narrow(ratio), _mm256_sub_epi16(bot.x, top.x)));
    // Heights beyond 16 bits wrap, and the filler's own walk handles them.
    const Words flat = _mm256_or_si256(_mm256_cmpeq_epi16(height, zero), _mm256_cmpeq_epi16(width, zero));
    action = blend(_mm256_andnot_si256(flat, splat(raster::kWalkFace)), splat(raster::kFaceByFiller),
                   _mm256_cmpgt_epi16(zero, height));
    leftIsLong = _mm256_cmpgt_epi16(zero, width);
    topX = _mm256_slli_epi16(top.x, 6), midX = _mm256_slli_epi16(mid.x, 6);
    quotients(_mm256_slli_epi16(_mm256_sub_epi16(bot.x, top.x), 6), perHeight, longStep);
    quotients(_mm256_slli_epi16(_mm256_sub_epi16(mid.x, top.x), 6), perLinesA, aStep);
    quotients(_mm256_slli_epi16(_mm256_sub_epi16(bot.x, mid.x), 6), perLinesB, bStep);
  }
};

template <FaceSetup Setup>
void setUpBatch(const Face* faces, const uint16_t* order, int count, FaceRecords& r) {
  constexpr bool kTexture = Setup != FaceSetup::Env, kBump = Setup == FaceSetup::Bump;
  constexpr int coords = kTexture ? 4 : 2;
  const SmallReciprocals small = smallReciprocals();
  const Words zero = _mm256_setzero_si256(), one = splat(1);
  for (int j0 = 0; j0 < count; j0 += kLanes) {
    Corners top, mid, bot;
    loadCorners<coords>(faces, order, count, j0, top, mid, bot);
    const Shape shape(top, mid, bot, small);
    const Words leftIsLong = shape.leftIsLong;
    Words action = shape.action;
    const Words divisor = clampWhole(shape.width);
    __m256 perFirstLines[2];
    perFirstLines[0] = _mm256_blendv_ps(shape.perLinesA[0], shape.perHeight[0], _mm256_castsi256_ps(lowWide(leftIsLong)));
    perFirstLines[1] = _mm256_blendv_ps(shape.perLinesA[1], shape.perHeight[1], _mm256_castsi256_ps(highWide(leftIsLong)));
    const __m256* const perLinesB = shape.perLinesB;
    RatioPairs ratio = ratioPairs(narrow(shape.ratio));

    storeUnsigned(r.leftIsLong + j0, _mm256_and_si256(leftIsLong, one));
    storeUnsigned(r.row + j0, _mm256_mullo_epi16(top.y, splat(320)));
    storeUnsigned(r.linesA + j0, shape.linesA);
    storeUnsigned(r.linesB + j0, shape.linesB);
    storeSigned(r.longX + j0, shape.topX);
    storeSigned(r.aX + j0, shape.topX);
    storeSigned(r.bX + j0, shape.midX);
    storeQuotients(r.longStep + j0, shape.longStep);
    storeQuotients(r.aStep + j0, shape.aStep);
    storeQuotients(r.bStep + j0, shape.bStep);
    __m256i q[2];

    __m256d perDivisor[4];
    wideReciprocals(divisor, perDivisor);
    for (int c = 4 - coords; c < 4; ++c) {
      const Words t = top.c[c], m = mid.c[c], b = bot.c[c];
      storeUnsigned(r.firstStart[c] + j0, _mm256_slli_epi16(t, 8));
      storeUnsigned(r.secondStart[c] + j0, _mm256_slli_epi16(m, 8));
      // Per scanline: 4 x ((64 x difference) / lines), 16 bits kept.
      quotients(_mm256_slli_epi16(_mm256_sub_epi16(blend(m, b, leftIsLong), t), 6), perFirstLines, q);
      storeQuotients<2>(r.firstStep[c] + j0, q);
      quotients(_mm256_slli_epi16(_mm256_sub_epi16(b, m), 6), perLinesB, q);
      storeQuotients<2>(r.secondStep[c] + j0, q);
      storePixelSteps(r.pixelStep[c] + j0, _mm256_sub_epi16(t, m), _mm256_sub_epi16(b, t), ratio, perDivisor);
    }

    if constexpr (kBump) {
      // The bump fillers' ordering by column, from the row order.
      orderPair<false, 4>(top, mid);
      orderPair<false, 4>(top, bot);
      orderPair<false, 4>(mid, bot);
      const Corners &leftmost = top, &centre = mid, &rightmost = bot;
      const Words columns = _mm256_sub_epi16(rightmost.x, leftmost.x);  // unsigned: the columns are sorted
      __m256 perColumns[2];
      reciprocals(_mm256_max_epu16(columns, one), small, perColumns);
      __m256i columnRatio[2];
      quotients(_mm256_slli_epi16(_mm256_sub_epi16(centre.x, leftmost.x), 6), perColumns, columnRatio);
      const Words narrowRatio = narrow(columnRatio);
      ratio = ratioPairs(narrowRatio);
      const Words rows = _mm256_add_epi16(_mm256_slli_epi16(_mm256_sub_epi16(leftmost.y, centre.y), 6),
                                          _mm256_mullo_epi16(narrowRatio, _mm256_sub_epi16(rightmost.y, leftmost.y)));
      const Words drops = _mm256_or_si256(_mm256_cmpeq_epi16(columns, zero), _mm256_cmpeq_epi16(rows, zero));
      storeUnsigned(r.bumpDrops + j0, _mm256_and_si256(drops, one));
      action = blend(action, splat(raster::kFaceByFiller), _mm256_cmpgt_epi16(zero, columns));
      wideReciprocals(clampWhole(rows), perDivisor);
      for (int c = 0; c < 2; ++c)
        storePixelSteps(r.downStep[c] + j0, _mm256_sub_epi16(leftmost.c[c], centre.c[c]),
                        _mm256_sub_epi16(rightmost.c[c], leftmost.c[c]), ratio, perDivisor);
    }
    storeUnsigned(r.action + j0, action);
  }
}

}  // namespace

void raster::setUpFacesAvx2(const Face* faces, const uint16_t* order, int count, FaceSetup setup, FaceRecords& records) {
  switch (setup) {
    case FaceSetup::Env: return setUpBatch<FaceSetup::Env>(faces, order, count, records);
    case FaceSetup::Textured: return setUpBatch<FaceSetup::Textured>(faces, order, count, records);
    case FaceSetup::Bump: return setUpBatch<FaceSetup::Bump>(faces, order, count, records);
  }
}
#endif
