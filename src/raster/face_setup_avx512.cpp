// The batch set-up of triangles compiled for the avx512 path, written out by hand (the
// avx2 path does the same in 256 bits, 16 faces a vector): every 16-bit quantity of a
// face is one lane of 32 (the scalar walk wraps them all at 16 bits), and only the
// quotients widen to 32 bits.
#if defined(__x86_64__)
// GCC 12's own AVX-512 headers pass an undefined vector to the unmasked forms and then
// warn that it may be (or is) used uninitialised; the intrinsics never read it.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#include <immintrin.h>

#include <array>

#include "raster/face_setup.h"

using raster::FaceRecords;
using raster::FaceSetup;
using raster::kFaceBatch;

namespace {

// A vector of 32 faces, one 16-bit lane each.
using Words = __m512i;

// Each vertex as the 7 words x, y, z, tu, tv, eu, ev; an eighth of padding.
constexpr int kBlockWords = 8;
static_assert(sizeof(ScreenVertex) == 14);

// Permute indices that take words of 8 vertex blocks (4 to a vector, two vectors) into
// four runs of 8 lanes, one run per word.
constexpr std::array<uint16_t, 32> eightOfEach(std::array<int, 4> words) {
  std::array<uint16_t, 32> index{};
  for (int lane = 0; lane < 32; ++lane) {
    const int block = lane % 8;
    index[lane] = uint16_t((block < 4 ? 0 : 32) + (block % 4) * kBlockWords + words[lane / 8]);
  }
  return index;
}
// From two vectors of four runs of 8: the runs first and second of both, as runs of 16.
constexpr std::array<uint16_t, 32> sixteenOfTwo(int first, int second) {
  std::array<uint16_t, 32> index{};
  for (int lane = 0; lane < 32; ++lane) {
    const int block = lane % 16;
    index[lane] = uint16_t((block < 8 ? 0 : 32) + (lane < 16 ? first : second) * 8 + block % 8);
  }
  return index;
}
constexpr std::array<uint16_t, 32> kRunsLow = sixteenOfTwo(0, 1), kRunsHigh = sixteenOfTwo(2, 3);

inline Words loadIndex(const std::array<uint16_t, 32>& index) { return _mm512_loadu_si512(index.data()); }

// Words w[0..3] of the 32 vertex blocks in z (4 to a vector): out[s] holds word w[s] of block i in lane i.
inline void transpose(const Words z[8], Words eight, Words out[4]) {
  const Words runsLow = loadIndex(kRunsLow), runsHigh = loadIndex(kRunsHigh);
  Words p[4];
  for (int m = 0; m < 4; ++m) p[m] = _mm512_permutex2var_epi16(z[2 * m], eight, z[2 * m + 1]);
  const Words a0 = _mm512_permutex2var_epi16(p[0], runsLow, p[1]), a1 = _mm512_permutex2var_epi16(p[0], runsHigh, p[1]);
  const Words c0 = _mm512_permutex2var_epi16(p[2], runsLow, p[3]), c1 = _mm512_permutex2var_epi16(p[2], runsHigh, p[3]);
  out[0] = _mm512_shuffle_i64x2(a0, c0, 0x44), out[1] = _mm512_shuffle_i64x2(a0, c0, 0xEE);
  out[2] = _mm512_shuffle_i64x2(a1, c1, 0x44), out[3] = _mm512_shuffle_i64x2(a1, c1, 0xEE);
}

inline __m512i lowWide(Words w) { return _mm512_cvtepi16_epi32(_mm512_castsi512_si256(w)); }
inline __m512i highWide(Words w) { return _mm512_cvtepi16_epi32(_mm512_extracti64x4_epi64(w, 1)); }
inline __m512i lowWideUnsigned(Words w) { return _mm512_cvtepu16_epi32(_mm512_castsi512_si256(w)); }
inline __m512i highWideUnsigned(Words w) { return _mm512_cvtepu16_epi32(_mm512_extracti64x4_epi64(w, 1)); }
inline __m512i wrap16(__m512i v) { return _mm512_srai_epi32(_mm512_slli_epi32(v, 16), 16); }
inline Words narrow(const __m512i v[2]) {
  return _mm512_inserti64x4(_mm512_castsi256_si512(_mm512_cvtepi32_epi16(v[0])), _mm512_cvtepi32_epi16(v[1]), 1);
}

inline void storeSigned(int32_t* p, Words w) {
  _mm512_storeu_si512(p, lowWide(w));
  _mm512_storeu_si512(p + 16, highWide(w));
}
inline void storeUnsigned(int32_t* p, Words w) {
  _mm512_storeu_si512(p, lowWideUnsigned(w));
  _mm512_storeu_si512(p + 16, highWideUnsigned(w));
}
// The low 16 bits of (quotient << shift), sign-extended.
template <int Shift = 0>
inline void storeQuotients(int32_t* p, const __m512i q[2]) {
  _mm512_storeu_si512(p, _mm512_srai_epi32(_mm512_slli_epi32(q[0], 16 + Shift), 16));
  _mm512_storeu_si512(p + 16, _mm512_srai_epi32(_mm512_slli_epi32(q[1], 16 + Shift), 16));
}

// Divisions as products with a reciprocal raised by 2^-20 of itself: for a whole divisor
// 1 <= d <= 65535 and a dividend |n| <= 2^15, n x that reciprocal lies beyond n / d (away
// from zero) by 13 to 19 x 2^-24 of it after all three roundings, so by less than 1/d, the
// least distance from a quotient that is not whole to the next integer; truncated, it is
// the truncated quotient, whole quotients included.
constexpr float kRaise = 1.0f + 0x1p-20f;
struct SmallReciprocals {
  __m512 low, high;  // divisors 1..16, 17..32
};
alignas(64) constexpr std::array<float, 32> kSmallReciprocals = [] {
  std::array<float, 32> r{};
  for (int d = 1; d <= 32; ++d) r[d - 1] = (1.0f / float(d)) * kRaise;
  return r;
}();
inline SmallReciprocals smallReciprocals() {
  return {_mm512_load_ps(kSmallReciprocals.data()), _mm512_load_ps(kSmallReciprocals.data() + 16)};
}
inline __m512 reciprocals(__m512i d, const SmallReciprocals& small) {
  if (_mm512_cmpgt_epu32_mask(d, _mm512_set1_epi32(32)) == 0)
    return _mm512_permutex2var_ps(small.low, _mm512_sub_epi32(d, _mm512_set1_epi32(1)), small.high);
  return _mm512_mul_ps(_mm512_div_ps(_mm512_set1_ps(1.0f), _mm512_cvtepi32_ps(d)), _mm512_set1_ps(kRaise));
}
// For 32 divisors 1..65535 in unsigned lanes.
inline void reciprocals(Words d, const SmallReciprocals& small, __m512 out[2]) {
  out[0] = reciprocals(lowWideUnsigned(d), small);
  out[1] = reciprocals(highWideUnsigned(d), small);
}
// Truncated n / d for 32 signed 16-bit dividends, as two vectors of 16.
inline void quotients(Words n, const __m512 reciprocal[2], __m512i out[2]) {
  out[0] = _mm512_cvttps_epi32(_mm512_mul_ps(_mm512_cvtepi32_ps(lowWide(n)), reciprocal[0]));
  out[1] = _mm512_cvttps_epi32(_mm512_mul_ps(_mm512_cvtepi32_ps(highWide(n)), reciprocal[1]));
}

// The pixel steps' divisions in double, the same way: 256 / d raised by 2^-40 of itself,
// for 64 <= |d| <= 32768 and dividends 256 x n with |n| <= 2^22: the product lies beyond
// the quotient (at most 2^24) by less than 2^-39.9 of it, below 2^-15.9, less than 1/|d|.
constexpr double kRaiseWide = 1.0 + 0x1p-40;
inline void wideReciprocals(Words d, __m512d out[4]) {
  const __m512i wide[2] = {lowWide(d), highWide(d)};
  for (int k = 0; k < 4; ++k) {
    const __m256i eight = k % 2 ? _mm512_extracti64x4_epi64(wide[k / 2], 1) : _mm512_castsi512_si256(wide[k / 2]);
    out[k] = _mm512_mul_pd(_mm512_div_pd(_mm512_set1_pd(256.0), _mm512_cvtepi32_pd(eight)), _mm512_set1_pd(kRaiseWide));
  }
}
// Truncated 256 x n / d for the 16 dividends n of one half.
inline __m512i wideQuotients(__m512i n, const __m512d reciprocal[2]) {
  const __m256i low = _mm512_cvttpd_epi32(_mm512_mul_pd(_mm512_cvtepi32_pd(_mm512_castsi512_si256(n)), reciprocal[0]));
  const __m256i high = _mm512_cvttpd_epi32(_mm512_mul_pd(_mm512_cvtepi32_pd(_mm512_extracti64x4_epi64(n, 1)), reciprocal[1]));
  return _mm512_inserti64x4(_mm512_castsi256_si512(low), high, 1);
}

// Faces of up to this many scanlines are skipped when they draw no pixel.
constexpr int kCheckedLines = 2;

struct Corners {
  Words x, y, c[4];
};

// Exchanges the corners of a and b where a's row (or column) is beyond b's.
template <bool ByRow, int Coords>
inline void orderPair(Corners& a, Corners& b) {
  const __mmask32 swap = ByRow ? _mm512_cmpgt_epi16_mask(a.y, b.y) : _mm512_cmpgt_epi16_mask(a.x, b.x);
  auto exchange = [swap](Words& p, Words& q) {
    const Words was = p;
    p = _mm512_mask_blend_epi16(swap, p, q);
    q = _mm512_mask_blend_epi16(swap, q, was);
  };
  exchange(a.x, b.x);
  exchange(a.y, b.y);
  for (int c = 4 - Coords; c < 4; ++c) exchange(a.c[c], b.c[c]);
}

// A step per pixel (16384 x near + 256 x ratio x far) / divisor, 16 bits kept, computed as
// 256 x (64 x near + ratio x far) / divisor; |ratio| <= 64 (the middle vertex lies between
// the others), so |64 x near + ratio x far| <= 2^22.
inline void storePixelSteps(int32_t* p, Words nearSide, Words farSide, const __m512i ratio[2], const __m512d perDivisor[4]) {
  const __m512i low = _mm512_add_epi32(_mm512_slli_epi32(lowWide(nearSide), 6), _mm512_mullo_epi32(ratio[0], lowWide(farSide)));
  const __m512i high = _mm512_add_epi32(_mm512_slli_epi32(highWide(nearSide), 6), _mm512_mullo_epi32(ratio[1], highWide(farSide)));
  _mm512_storeu_si512(p, wrap16(wideQuotients(low, perDivisor)));
  _mm512_storeu_si512(p + 16, wrap16(wideQuotients(high, perDivisor + 2)));
}

// 64 for a value of 0..63, -64 for -63..-1, else the value.
inline Words clampWhole(Words v) {
  return _mm512_mask_mov_epi16(
      _mm512_mask_mov_epi16(v, _mm512_cmplt_epu16_mask(v, _mm512_set1_epi16(64)), _mm512_set1_epi16(64)),
      _mm512_cmplt_epu16_mask(_mm512_add_epi16(v, _mm512_set1_epi16(63)), _mm512_set1_epi16(63)), _mm512_set1_epi16(-64));
}

// Each face's three vertices as 8-word blocks (a masked load reads no byte past a vertex);
// the last vector's faces beyond count as zeros.
struct VertexBlocks {
  alignas(64) uint16_t block[3][kFaceBatch][kBlockWords];

  void read(const Face* faces, const uint16_t* order, int count) {
    int j = 0;
    for (; j < count; ++j) {
      const Face& face = faces[order[j]];
      for (int k = 0; k < 3; ++k)
        _mm_store_si128(reinterpret_cast<__m128i*>(block[k][j]), _mm_maskz_loadu_epi16(0x7F, face.v[k]));
    }
    for (; j % 32 != 0; ++j)
      for (int k = 0; k < 3; ++k) _mm_store_si128(reinterpret_cast<__m128i*>(block[k][j]), _mm_setzero_si128());
  }

  // The corners of faces j0..j0 + 31, sorted by row: x and y, with coordinates 4 - Coords..3.
  template <int Coords>
  void corners(int j0, Corners& top, Corners& mid, Corners& bot) const {
    const Words xyEuEv = loadIndex(eightOfEach({0, 1, 5, 6})), tuTv = loadIndex(eightOfEach({3, 4, 3, 4}));
    Corners* const corner[3] = {&top, &mid, &bot};
    for (int k = 0; k < 3; ++k) {
      Words z[8];
      for (int m = 0; m < 8; ++m) z[m] = _mm512_load_si512(block[k][j0 + 4 * m]);
      Words words[4];
      transpose(z, xyEuEv, words);
      corner[k]->x = words[0], corner[k]->y = words[1], corner[k]->c[2] = words[2], corner[k]->c[3] = words[3];
      if constexpr (Coords == 4) {
        transpose(z, tuTv, words);
        corner[k]->c[0] = words[0], corner[k]->c[1] = words[1];
      }
    }
    orderPair<true, Coords>(top, mid);
    orderPair<true, Coords>(top, bot);
    orderPair<true, Coords>(mid, bot);
  }
};

// A face's edges and what becomes of it, from its corners sorted by row.
struct Shape {
  Words height, linesA, linesB;  // unsigned: the rows are sorted
  __m512 perHeight[2], perLinesA[2], perLinesB[2];
  __m512i ratio[2];
  Words width;
  __mmask32 leftIsLong;
  Words topX, midX;
  __m512i longStep[2], aStep[2], bStep[2];
  Words action;

  Shape(const Corners& top, const Corners& mid, const Corners& bot, const SmallReciprocals& small) {
    const Words zero = _mm512_setzero_si512(), one = _mm512_set1_epi16(1);
    height = _mm512_sub_epi16(bot.y, top.y);
    linesA = _mm512_sub_epi16(mid.y, top.y), linesB = _mm512_sub_epi16(bot.y, mid.y);
    reciprocals(_mm512_max_epu16(height, one), small, perHeight);
    reciprocals(_mm512_max_epu16(linesA, one), small, perLinesA);
    reciprocals(_mm512_max_epu16(linesB, one), small, perLinesB);
    quotients(_mm512_slli_epi16(linesA, 6), perHeight, ratio);
    width = _mm512_add_epi16(_mm512_slli_epi16(_mm512_sub_epi16(top.x, mid.x), 6),
                             _mm512_mullo_epi16(narrow(ratio), _mm512_sub_epi16(bot.x, top.x)));
    // Heights beyond 16 bits wrap, and the filler's own walk handles them.
    const __mmask32 walk = _mm512_cmpneq_epi16_mask(height, zero) & _mm512_cmpneq_epi16_mask(width, zero);
    action = _mm512_mask_mov_epi16(_mm512_maskz_mov_epi16(walk, _mm512_set1_epi16(raster::kWalkFace)),
                                   _mm512_cmpgt_epu16_mask(height, _mm512_set1_epi16(32767)),
                                   _mm512_set1_epi16(raster::kFaceByFiller));
    leftIsLong = _mm512_cmplt_epi16_mask(width, zero);
    topX = _mm512_slli_epi16(top.x, 6), midX = _mm512_slli_epi16(mid.x, 6);
    quotients(_mm512_slli_epi16(_mm512_sub_epi16(bot.x, top.x), 6), perHeight, longStep);
    quotients(_mm512_slli_epi16(_mm512_sub_epi16(mid.x, top.x), 6), perLinesA, aStep);
    quotients(_mm512_slli_epi16(_mm512_sub_epi16(bot.x, mid.x), 6), perLinesB, bStep);

    // A face of a few scanlines whose every span is empty (far away, most of them) is
    // skipped: its spans as the walk finds them.
    const Words longDx = narrow(longStep), aDx = narrow(aStep), bDx = narrow(bStep);
    __mmask32 drawsPixels = 0;
    for (int line = 0; line < kCheckedLines; ++line) {
      const Words k = _mm512_set1_epi16(int16_t(line));
      const Words longAt = _mm512_add_epi16(topX, _mm512_mullo_epi16(k, longDx));
      const Words shortAt = _mm512_mask_blend_epi16(_mm512_cmplt_epu16_mask(k, linesA),
                                                    _mm512_add_epi16(midX, _mm512_mullo_epi16(_mm512_sub_epi16(k, linesA), bDx)),
                                                    _mm512_add_epi16(topX, _mm512_mullo_epi16(k, aDx)));
      const Words left = _mm512_srai_epi16(_mm512_mask_blend_epi16(leftIsLong, shortAt, longAt), 6);
      const Words right = _mm512_srai_epi16(_mm512_mask_blend_epi16(leftIsLong, longAt, shortAt), 6);
      drawsPixels |= _mm512_mask_cmpgt_epi16_mask(_mm512_cmplt_epu16_mask(k, height), right, left);
    }
    const __mmask32 checked = _mm512_cmple_epu16_mask(height, _mm512_set1_epi16(kCheckedLines));
    action = _mm512_mask_mov_epi16(action, checked & ~drawsPixels, zero);
  }
};

template <FaceSetup Setup>
void setUpBatch(const Face* faces, const uint16_t* order, int count, FaceRecords& r) {
  VertexBlocks vertices;
  vertices.read(faces, order, count);

  constexpr bool kTexture = Setup != FaceSetup::Env, kBump = Setup == FaceSetup::Bump;
  constexpr int coords = kTexture ? 4 : 2;
  const SmallReciprocals& small = smallReciprocals();
  const Words zero = _mm512_setzero_si512(), one = _mm512_set1_epi16(1);
  for (int j0 = 0; j0 < count; j0 += 32) {
    Corners top, mid, bot;
    vertices.corners<coords>(j0, top, mid, bot);
    const Shape shape(top, mid, bot, small);
    const __mmask32 leftIsLong = shape.leftIsLong;
    Words action = shape.action;
    const Words divisor = clampWhole(shape.width);
    __m512 perFirstLines[2];
    perFirstLines[0] = _mm512_mask_blend_ps(__mmask16(leftIsLong), shape.perLinesA[0], shape.perHeight[0]);
    perFirstLines[1] = _mm512_mask_blend_ps(__mmask16(leftIsLong >> 16), shape.perLinesA[1], shape.perHeight[1]);
    const __m512* const perLinesB = shape.perLinesB;
    __m512i ratio[2] = {shape.ratio[0], shape.ratio[1]};

    storeUnsigned(r.leftIsLong + j0, _mm512_maskz_mov_epi16(leftIsLong, one));
    storeUnsigned(r.row + j0, _mm512_mullo_epi16(top.y, _mm512_set1_epi16(320)));
    storeUnsigned(r.linesA + j0, shape.linesA);
    storeUnsigned(r.linesB + j0, shape.linesB);
    storeSigned(r.longX + j0, shape.topX);
    storeSigned(r.aX + j0, shape.topX);
    storeSigned(r.bX + j0, shape.midX);
    storeQuotients(r.longStep + j0, shape.longStep);
    storeQuotients(r.aStep + j0, shape.aStep);
    storeQuotients(r.bStep + j0, shape.bStep);
    __m512i q[2];

    __m512d perDivisor[4];
    wideReciprocals(divisor, perDivisor);
    for (int c = 4 - coords; c < 4; ++c) {
      const Words t = top.c[c], m = mid.c[c], b = bot.c[c];
      storeUnsigned(r.firstStart[c] + j0, _mm512_slli_epi16(t, 8));
      storeUnsigned(r.secondStart[c] + j0, _mm512_slli_epi16(m, 8));
      // Per scanline: 4 x ((64 x difference) / lines), 16 bits kept.
      quotients(_mm512_slli_epi16(_mm512_sub_epi16(_mm512_mask_blend_epi16(leftIsLong, m, b), t), 6), perFirstLines, q);
      storeQuotients<2>(r.firstStep[c] + j0, q);
      quotients(_mm512_slli_epi16(_mm512_sub_epi16(b, m), 6), perLinesB, q);
      storeQuotients<2>(r.secondStep[c] + j0, q);
      storePixelSteps(r.pixelStep[c] + j0, _mm512_sub_epi16(t, m), _mm512_sub_epi16(b, t), ratio, perDivisor);
    }

    if constexpr (kBump) {
      // The bump fillers' ordering by column, from the row order.
      orderPair<false, 4>(top, mid);
      orderPair<false, 4>(top, bot);
      orderPair<false, 4>(mid, bot);
      const Corners &leftmost = top, &centre = mid, &rightmost = bot;
      const Words columns = _mm512_sub_epi16(rightmost.x, leftmost.x);  // unsigned: the columns are sorted
      __m512 perColumns[2];
      reciprocals(_mm512_max_epu16(columns, one), small, perColumns);
      quotients(_mm512_slli_epi16(_mm512_sub_epi16(centre.x, leftmost.x), 6), perColumns, ratio);
      const Words rows = _mm512_add_epi16(_mm512_slli_epi16(_mm512_sub_epi16(leftmost.y, centre.y), 6),
                                          _mm512_mullo_epi16(narrow(ratio), _mm512_sub_epi16(rightmost.y, leftmost.y)));
      const __mmask32 drops = _mm512_cmpeq_epi16_mask(columns, zero) | _mm512_cmpeq_epi16_mask(rows, zero);
      storeUnsigned(r.bumpDrops + j0, _mm512_maskz_mov_epi16(drops, one));
      action = _mm512_mask_mov_epi16(action, _mm512_cmpgt_epu16_mask(columns, _mm512_set1_epi16(32767)),
                                     _mm512_set1_epi16(raster::kFaceByFiller));
      wideReciprocals(clampWhole(rows), perDivisor);
      for (int c = 0; c < 2; ++c)
        storePixelSteps(r.downStep[c] + j0, _mm512_sub_epi16(leftmost.c[c], centre.c[c]),
                        _mm512_sub_epi16(rightmost.c[c], leftmost.c[c]), ratio, perDivisor);
    }
    storeUnsigned(r.action + j0, action);
  }
}

}  // namespace

int raster::keepDrawnFacesAvx512(const Face* faces, const uint16_t* order, int count, uint16_t* kept) {
  const SmallReciprocals& small = smallReciprocals();
  VertexBlocks vertices;
  int n = 0;
  for (int first = 0; first < count; first += kFaceBatch) {
    const int batch = count - first < kFaceBatch ? count - first : kFaceBatch;
    vertices.read(faces, order + first, batch);
    for (int j0 = 0; j0 < batch; j0 += 32) {
      Corners top, mid, bot;
      vertices.corners<0>(j0, top, mid, bot);
      const Shape shape(top, mid, bot, small);
      const __mmask32 inBatch = batch - j0 >= 32 ? ~__mmask32(0) : (__mmask32(1) << (batch - j0)) - 1;
      const __mmask32 keep = _mm512_mask_cmpneq_epi16_mask(inBatch, shape.action, _mm512_setzero_si512());
      const Words entries = _mm512_maskz_loadu_epi16(inBatch, order + first + j0);
      const __mmask16 low = __mmask16(keep), high = __mmask16(keep >> 16);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(kept + n),
                          _mm512_cvtepi32_epi16(_mm512_maskz_compress_epi32(low, lowWideUnsigned(entries))));
      n += __builtin_popcount(low);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(kept + n),
                          _mm512_cvtepi32_epi16(_mm512_maskz_compress_epi32(high, highWideUnsigned(entries))));
      n += __builtin_popcount(high);
    }
  }
  return n;
}

void raster::setUpFacesAvx512(const Face* faces, const uint16_t* order, int count, FaceSetup setup, FaceRecords& records) {
  switch (setup) {
    case FaceSetup::Env: return setUpBatch<FaceSetup::Env>(faces, order, count, records);
    case FaceSetup::Textured: return setUpBatch<FaceSetup::Textured>(faces, order, count, records);
    case FaceSetup::Bump: return setUpBatch<FaceSetup::Bump>(faces, order, count, records);
  }
}
#endif
