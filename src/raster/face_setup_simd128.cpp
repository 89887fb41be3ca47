// The batch set-up of triangles compiled for the simd128 path, written out by hand: SSE4.1
// natively, WebAssembly's 128-bit vectors in the page's vector build. Every 16-bit
// quantity of a face is one lane of 8 (the scalar walk wraps them all at 16 bits), and
// only the quotients widen to 32 bits; the divisions are products with reciprocals, one
// reciprocal per divisor of a face rather than one division per quotient.
#if defined(__x86_64__) || defined(__wasm_simd128__)
#include "platform/vector128.h"
#include "raster/face_setup.h"

using raster::FaceRecords;
using raster::FaceSetup;
using vector128::select;

namespace {

// Eight faces, one 16-bit lane each.
using Words = __m128i;
// A value for each of eight faces in 32 bits: faces 0..3, then 4..7.
struct Wide {
  __m128i low, high;
};
struct WideFloats {
  __m128 low, high;
};

inline Wide signedWide(Words w) { return {_mm_cvtepi16_epi32(w), _mm_cvtepi16_epi32(_mm_srli_si128(w, 8))}; }
inline Wide unsignedWide(Words w) { return {_mm_cvtepu16_epi32(w), _mm_cvtepu16_epi32(_mm_srli_si128(w, 8))}; }
// The same, for conversions to floats (vector128.h says why they differ).
inline Wide signedWideForFloats(Words w) { return {vector128::widenedSigned<false>(w), vector128::widenedSigned<true>(w)}; }
inline Wide unsignedWideForFloats(Words w) {
  return {vector128::widenedUnsigned<false>(w), vector128::widenedUnsigned<true>(w)};
}
inline __m128i wrap16(__m128i v) { return _mm_srai_epi32(_mm_slli_epi32(v, 16), 16); }
// The low 16 bits of each lane.
inline Words narrow(const Wide& v) { return _mm_packs_epi32(wrap16(v.low), wrap16(v.high)); }

inline void storeSigned(int32_t* p, Words w) {
  const Wide v = signedWide(w);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v.low);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 4), v.high);
}
inline void storeUnsigned(int32_t* p, Words w) {
  const Wide v = unsignedWide(w);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v.low);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 4), v.high);
}
// The low 16 bits of (quotient << Shift), sign-extended.
template <int Shift = 0>
inline void storeQuotients(int32_t* p, const Wide& q) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_srai_epi32(_mm_slli_epi32(q.low, 16 + Shift), 16));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 4), _mm_srai_epi32(_mm_slli_epi32(q.high, 16 + Shift), 16));
}

// Divisions as products with a reciprocal raised by 2^-20 of itself: for a whole divisor
// 1 <= d <= 65535 and a dividend |n| <= 2^15, n x that reciprocal lies beyond n / d (away
// from zero) by 13 to 19 x 2^-24 of it after all three roundings, so by less than 1/d, the
// least distance from a quotient that is not whole to the next integer; truncated, it is
// the truncated quotient, whole quotients included.
constexpr float kRaise = 1.0f + 0x1p-20f;
inline __m128 fourReciprocals(__m128i d) {
  return _mm_mul_ps(_mm_div_ps(_mm_set1_ps(1.0f), _mm_cvtepi32_ps(d)), _mm_set1_ps(kRaise));
}
// For eight divisors 1..65535 in unsigned lanes.
inline WideFloats reciprocals(Words d) {
  const Wide v = unsignedWideForFloats(d);
  return {fourReciprocals(v.low), fourReciprocals(v.high)};
}
// Truncated n / d for eight signed 16-bit dividends.
inline Wide quotients(Words n, const WideFloats& reciprocal) {
  const Wide v = signedWideForFloats(n);
  return {vector128::truncated(_mm_mul_ps(_mm_cvtepi32_ps(v.low), reciprocal.low)),
          vector128::truncated(_mm_mul_ps(_mm_cvtepi32_ps(v.high), reciprocal.high))};
}

// The pixel steps' divisions in double, the same way: 256 / d raised by 2^-40 of itself,
// for 64 <= |d| <= 32768 and dividends 256 x n with |n| <= 2^22: the product lies beyond
// the quotient (at most 2^24) by less than 2^-39.9 of it, below 2^-15.9, less than 1/|d|.
constexpr double kRaiseWide = 1.0 + 0x1p-40;
// Faces 0, 1, then 2, 3, 4, 5 and 6, 7.
struct WideReciprocals {
  __m128d pair[4];
};
inline __m128d wideReciprocal(__m128i twoInLow) {
  return _mm_mul_pd(_mm_div_pd(_mm_set1_pd(256.0), _mm_cvtepi32_pd(twoInLow)), _mm_set1_pd(kRaiseWide));
}
inline WideReciprocals wideReciprocals(Words d) {
  const Wide v = signedWideForFloats(d);
  return {{wideReciprocal(v.low), wideReciprocal(_mm_srli_si128(v.low, 8)), wideReciprocal(v.high),
           wideReciprocal(_mm_srli_si128(v.high, 8))}};
}
// Truncated 256 x n / d for four dividends n, with the reciprocals of their two pairs.
inline __m128i wideQuotients(__m128i n, __m128d first, __m128d second) {
  const __m128i low = vector128::truncated(_mm_mul_pd(_mm_cvtepi32_pd(n), first));
  const __m128i high = vector128::truncated(_mm_mul_pd(_mm_cvtepi32_pd(_mm_srli_si128(n, 8)), second));
  return _mm_unpacklo_epi64(low, high);
}

// A step per pixel (16384 x near + 256 x ratio x far) / divisor, 16 bits kept, computed as
// 256 x (64 x near + ratio x far) / divisor; |ratio| <= 64 (the middle vertex lies between
// the others), so |64 x near + ratio x far| <= 2^22.
inline void storePixelSteps(int32_t* p, Words nearSide, Words farSide, const Wide& ratio, const WideReciprocals& d) {
  const Wide n = signedWide(nearSide), f = signedWide(farSide);
  const __m128i low = _mm_add_epi32(_mm_slli_epi32(n.low, 6), _mm_mullo_epi32(ratio.low, f.low));
  const __m128i high = _mm_add_epi32(_mm_slli_epi32(n.high, 6), _mm_mullo_epi32(ratio.high, f.high));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), wrap16(wideQuotients(low, d.pair[0], d.pair[1])));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 4), wrap16(wideQuotients(high, d.pair[2], d.pair[3])));
}

// Lanes a < b, as unsigned 16-bit numbers, for b >= 1.
inline Words belowUnsigned(Words a, Words b) {
  return _mm_cmpeq_epi16(_mm_min_epu16(a, _mm_sub_epi16(b, _mm_set1_epi16(1))), a);
}

// 64 for a value of 0..63, -64 for -63..-1, else the value.
inline Words clampWhole(Words v) {
  const Words small = belowUnsigned(v, _mm_set1_epi16(64));
  const Words smallNegative = belowUnsigned(_mm_add_epi16(v, _mm_set1_epi16(63)), _mm_set1_epi16(63));
  return select(small, _mm_set1_epi16(64), select(smallNegative, _mm_set1_epi16(-64), v));
}

struct Corners {
  Words x, y, c[4];
};

// Exchanges the corners of a and b where a's row (or column) is beyond b's.
template <bool ByRow, int Coords>
inline void orderPair(Corners& a, Corners& b) {
  const Words swap = ByRow ? _mm_cmpgt_epi16(a.y, b.y) : _mm_cmpgt_epi16(a.x, b.x);
  auto exchange = [swap](Words& p, Words& q) {
    const Words was = p;
    p = select(swap, q, p);
    q = select(swap, was, q);
  };
  exchange(a.x, b.x);
  exchange(a.y, b.y);
  for (int c = 4 - Coords; c < 4; ++c) exchange(a.c[c], b.c[c]);
}

// The corners of faces[order[j0..j0 + 8)], sorted by row: x and y, with coordinates
// 4 - Coords..3. Each vertex is read as its words x, y, z, tu and tu, tv, eu, ev (two
// 8-byte reads inside it), the eight faces' blocks then transposed. Lanes past count
// repeat the first face.
template <int Coords>
inline void loadCorners(const Face* faces, const uint16_t* order, int j0, int count, Corners& top, Corners& mid,
                        Corners& bot) {
  const Face* face[8];
  for (int i = 0; i < 8; ++i) face[i] = &faces[order[j0 + i < count ? j0 + i : j0]];
  Corners* const corner[3] = {&top, &mid, &bot};
  for (int k = 0; k < 3; ++k) {
    Words block[8];
    for (int i = 0; i < 8; ++i) {
      const unsigned char* const v = reinterpret_cast<const unsigned char*>(face[i]->v[k]);
      block[i] = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(v)),
                                    _mm_loadl_epi64(reinterpret_cast<const __m128i*>(v + 6)));
    }
    Words a[8], b[8];
    for (int i = 0; i < 4; ++i) {
      a[2 * i] = _mm_unpacklo_epi16(block[2 * i], block[2 * i + 1]);
      a[2 * i + 1] = _mm_unpackhi_epi16(block[2 * i], block[2 * i + 1]);
    }
    for (int h = 0; h < 2; ++h) {
      const Words* p = a + 4 * h;
      b[4 * h] = _mm_unpacklo_epi32(p[0], p[2]), b[4 * h + 1] = _mm_unpackhi_epi32(p[0], p[2]);
      b[4 * h + 2] = _mm_unpacklo_epi32(p[1], p[3]), b[4 * h + 3] = _mm_unpackhi_epi32(p[1], p[3]);
    }
    // Word w of the eight blocks: words 0, 1 from b[0], b[4]; 4, 5 from b[2], b[6]; 6, 7 from b[3], b[7].
    Corners& out = *corner[k];
    out.x = _mm_unpacklo_epi64(b[0], b[4]), out.y = _mm_unpackhi_epi64(b[0], b[4]);
    out.c[2] = _mm_unpacklo_epi64(b[3], b[7]), out.c[3] = _mm_unpackhi_epi64(b[3], b[7]);
    if constexpr (Coords == 4) out.c[0] = _mm_unpacklo_epi64(b[2], b[6]), out.c[1] = _mm_unpackhi_epi64(b[2], b[6]);
  }
  orderPair<true, Coords>(top, mid);
  orderPair<true, Coords>(top, bot);
  orderPair<true, Coords>(mid, bot);
}

// The 32-bit lanes of a 16-bit mask: faces 0..3, then 4..7.
inline __m128 lowMask(Words m) { return _mm_castsi128_ps(_mm_cvtepi16_epi32(m)); }
inline __m128 highMask(Words m) { return _mm_castsi128_ps(_mm_cvtepi16_epi32(_mm_srli_si128(m, 8))); }
inline __m128 selectFloats(__m128 mask, __m128 a, __m128 b) {
  return _mm_castsi128_ps(select(_mm_castps_si128(mask), _mm_castps_si128(a), _mm_castps_si128(b)));
}

template <FaceSetup Setup>
void setUpBatch(const Face* faces, const uint16_t* order, int count, FaceRecords& r) {
  constexpr bool kTexture = Setup != FaceSetup::Env, kBump = Setup == FaceSetup::Bump;
  constexpr int coords = kTexture ? 4 : 2;
  const Words zero = _mm_setzero_si128(), one = _mm_set1_epi16(1);
  for (int j0 = 0; j0 < count; j0 += 8) {
    Corners top, mid, bot;
    loadCorners<coords>(faces, order, j0, count, top, mid, bot);

    // The edges, and what becomes of the face.
    const Words height = _mm_sub_epi16(bot.y, top.y);  // unsigned: the rows are sorted
    const Words linesA = _mm_sub_epi16(mid.y, top.y), linesB = _mm_sub_epi16(bot.y, mid.y);
    const WideFloats perHeight = reciprocals(_mm_max_epu16(height, one));
    const WideFloats perLinesA = reciprocals(_mm_max_epu16(linesA, one));
    const WideFloats perLinesB = reciprocals(_mm_max_epu16(linesB, one));
    Wide ratio = quotients(_mm_slli_epi16(linesA, 6), perHeight);
    const Words width = _mm_add_epi16(_mm_slli_epi16(_mm_sub_epi16(top.x, mid.x), 6),
                                      _mm_mullo_epi16(narrow(ratio), _mm_sub_epi16(bot.x, top.x)));
    // Heights beyond 16 bits wrap, and the filler's own walk handles them.
    const Words walk = _mm_andnot_si128(_mm_or_si128(_mm_cmpeq_epi16(height, zero), _mm_cmpeq_epi16(width, zero)),
                                        _mm_set1_epi16(raster::kWalkFace));
    Words action = select(_mm_cmplt_epi16(height, zero), _mm_set1_epi16(raster::kFaceByFiller), walk);
    const Words leftIsLong = _mm_cmplt_epi16(width, zero);
    const Words topX = _mm_slli_epi16(top.x, 6), midX = _mm_slli_epi16(mid.x, 6);
    storeUnsigned(r.leftIsLong + j0, _mm_and_si128(leftIsLong, one));
    storeUnsigned(r.row + j0, _mm_mullo_epi16(top.y, _mm_set1_epi16(320)));
    storeUnsigned(r.linesA + j0, linesA);
    storeUnsigned(r.linesB + j0, linesB);
    storeSigned(r.longX + j0, topX);
    storeSigned(r.aX + j0, topX);
    storeSigned(r.bX + j0, midX);
    storeQuotients(r.longStep + j0, quotients(_mm_slli_epi16(_mm_sub_epi16(bot.x, top.x), 6), perHeight));
    storeQuotients(r.aStep + j0, quotients(_mm_slli_epi16(_mm_sub_epi16(mid.x, top.x), 6), perLinesA));
    storeQuotients(r.bStep + j0, quotients(_mm_slli_epi16(_mm_sub_epi16(bot.x, mid.x), 6), perLinesB));

    // The left side's coordinates: its first edge is the long one, or edge A.
    const WideFloats perFirstLines = {selectFloats(lowMask(leftIsLong), perHeight.low, perLinesA.low),
                                      selectFloats(highMask(leftIsLong), perHeight.high, perLinesA.high)};
    WideReciprocals perDivisor = wideReciprocals(clampWhole(width));
    for (int c = 4 - coords; c < 4; ++c) {
      const Words t = top.c[c], m = mid.c[c], b = bot.c[c];
      storeUnsigned(r.firstStart[c] + j0, _mm_slli_epi16(t, 8));
      storeUnsigned(r.secondStart[c] + j0, _mm_slli_epi16(m, 8));
      // Per scanline: 4 x ((64 x difference) / lines), 16 bits kept.
      storeQuotients<2>(r.firstStep[c] + j0, quotients(_mm_slli_epi16(_mm_sub_epi16(select(leftIsLong, b, m), t), 6), perFirstLines));
      storeQuotients<2>(r.secondStep[c] + j0, quotients(_mm_slli_epi16(_mm_sub_epi16(b, m), 6), perLinesB));
      storePixelSteps(r.pixelStep[c] + j0, _mm_sub_epi16(t, m), _mm_sub_epi16(b, t), ratio, perDivisor);
    }

    if constexpr (kBump) {
      // The bump fillers' ordering by column, from the row order.
      orderPair<false, 4>(top, mid);
      orderPair<false, 4>(top, bot);
      orderPair<false, 4>(mid, bot);
      const Corners &leftmost = top, &centre = mid, &rightmost = bot;
      const Words columns = _mm_sub_epi16(rightmost.x, leftmost.x);  // unsigned: the columns are sorted
      ratio = quotients(_mm_slli_epi16(_mm_sub_epi16(centre.x, leftmost.x), 6), reciprocals(_mm_max_epu16(columns, one)));
      const Words rows = _mm_add_epi16(_mm_slli_epi16(_mm_sub_epi16(leftmost.y, centre.y), 6),
                                       _mm_mullo_epi16(narrow(ratio), _mm_sub_epi16(rightmost.y, leftmost.y)));
      const Words drops = _mm_or_si128(_mm_cmpeq_epi16(columns, zero), _mm_cmpeq_epi16(rows, zero));
      storeUnsigned(r.bumpDrops + j0, _mm_and_si128(drops, one));
      action = select(_mm_cmplt_epi16(columns, zero), _mm_set1_epi16(raster::kFaceByFiller), action);
      perDivisor = wideReciprocals(clampWhole(rows));
      for (int c = 0; c < 2; ++c)
        storePixelSteps(r.downStep[c] + j0, _mm_sub_epi16(leftmost.c[c], centre.c[c]),
                        _mm_sub_epi16(rightmost.c[c], leftmost.c[c]), ratio, perDivisor);
    }
    storeUnsigned(r.action + j0, action);
  }
}

}  // namespace

void raster::setUpFacesSimd128(const Face* faces, const uint16_t* order, int count, FaceSetup setup,
                               FaceRecords& records) {
  switch (setup) {
    case FaceSetup::Env: return setUpBatch<FaceSetup::Env>(faces, order, count, records);
    case FaceSetup::Textured: return setUpBatch<FaceSetup::Textured>(faces, order, count, records);
    case FaceSetup::Bump: return setUpBatch<FaceSetup::Bump>(faces, order, count, records);
  }
}
#endif
