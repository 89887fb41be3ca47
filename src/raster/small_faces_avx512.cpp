// The small-face walk of the two fillers without bump mapping, compiled for the
// AVX-512 path. Each face's scanlines are laid out in 16-bit lanes (every quantity of
// the scalar walk wraps at 16 bits, so the lanes give the same values), then every
// line's 8 candidate pixels are stored unconditionally at the end of a list that
// advances by the line's span, so the list holds the drawn pixels of many faces in
// drawing order. Where most faces of a group of 16 have at most two (or four) scanlines,
// those are laid out 16 at a time instead: each line k of all 16 at once, then turned to
// face by face, their drawn lines packed; their pixels go onto the list packed too, as
// many lanes a line as the widest span among 16 lines needs. The list is then read and
// written pixel by pixel.
#if defined(__x86_64__)
// GCC 12's own AVX-512 headers pass an undefined vector to the unmasked forms and then
// warn that it is or may be used uninitialised; the intrinsics never read it.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#include <immintrin.h>

#include <cstdint>

#include "raster/pixel_list.h"
#include "raster/record_walk.h"

namespace raster {
namespace {

// The low 16 bits of each lane, sign-extended.
inline __m512i wrap16(__m512i v) { return _mm512_srai_epi32(_mm512_slli_epi32(v, 16), 16); }

// The lanes of use, packed to the front, stored at p with the rest of the vector after
// them (a compressing store straight to memory is far slower on some CPUs).
inline void packStore(int32_t* p, __mmask16 use, __m512i v) { _mm512_storeu_si512(p, _mm512_maskz_compress_epi32(use, v)); }

inline __m256i set16(const int32_t* p) { return _mm256_set1_epi16(int16_t(*p)); }

// Adds face j to the list; false when it is not small (or its spans reach past the
// end of the target).
template <bool kTexture>
inline bool listSmallFace(const FaceRecords& r, int j, PixelList<kTexture>& list) {
  const int lines = r.linesA[j] + r.linesB[j];
  if (lines > 16) return false;
  const __m256i line = _mm256_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  const __m256i linesA = set16(&r.linesA[j]);
  const __mmask16 onEdgeA = _mm256_cmplt_epi16_mask(line, linesA);
  const __mmask16 onFace = _mm256_cmplt_epi16_mask(line, _mm256_set1_epi16(int16_t(lines)));
  const __m256i onB = _mm256_sub_epi16(line, linesA);  // the line's number on edge B
  const __mmask16 leftIsLong = __mmask16(-r.leftIsLong[j]);

  // The edges' x on every line: the long edge goes on, the short side is edge A, then B.
  const __m256i longX = _mm256_add_epi16(set16(&r.longX[j]), _mm256_mullo_epi16(line, set16(&r.longStep[j])));
  const __m256i aX = _mm256_add_epi16(set16(&r.aX[j]), _mm256_mullo_epi16(line, set16(&r.aStep[j])));
  const __m256i bX = _mm256_add_epi16(set16(&r.bX[j]), _mm256_mullo_epi16(onB, set16(&r.bStep[j])));
  const __m256i shortX = _mm256_mask_blend_epi16(onEdgeA, bX, aX);
  const __m256i leftX = _mm256_mask_blend_epi16(leftIsLong, shortX, longX);
  const __m256i rightX = _mm256_mask_blend_epi16(leftIsLong, longX, shortX);
  const __m256i start = _mm256_srai_epi16(leftX, 6);  // floor division by 64
  const __m256i count = _mm256_sub_epi16(_mm256_srai_epi16(rightX, 6), start);
  const __m256i rowStart = _mm256_add_epi16(
      set16(&r.row[j]), _mm256_setr_epi16(0, 320, 640, 960, 1280, 1600, 1920, 2240, 2560, 2880, 3200, 3520, 3840,
                                          4160, 4480, 4800));
  const __m256i offset = _mm256_add_epi16(rowStart, start);
  const __mmask16 drawn = _mm256_mask_cmpgt_epi16_mask(onFace, count, _mm256_setzero_si256());
  // Spans of more than 8 pixels, or reaching past the end of the target (offset + count
  // above 65536), take the scalar walk.
  if (_mm256_mask_cmpgt_epi16_mask(drawn, count, _mm256_set1_epi16(8)) |
      _mm256_mask_cmpgt_epu16_mask(drawn, offset, _mm256_sub_epi16(_mm256_setzero_si256(), count)))
    return false;
  alignas(32) int16_t counts[16];
  _mm256_store_si256(reinterpret_cast<__m256i*>(counts), _mm256_maskz_mov_epi16(drawn, count));

  // The left side's coordinates on every line: from its first edge, or on edge B afresh.
  const __mmask16 fromFirst = onEdgeA | leftIsLong;
  __m512i coord[4];
  for (int c = kTexture ? 0 : 2; c < 4; ++c) {
    const __m256i first = _mm256_add_epi16(set16(&r.firstStart[c][j]), _mm256_mullo_epi16(line, set16(&r.firstStep[c][j])));
    const __m256i second = _mm256_add_epi16(set16(&r.secondStart[c][j]), _mm256_mullo_epi16(onB, set16(&r.secondStep[c][j])));
    coord[c] = _mm512_castsi256_si512(_mm256_mask_blend_epi16(fromFirst, second, first));
  }
  const __m512i lineOffset = _mm512_castsi256_si512(offset);

  // Four lines at a time: lanes 0..7 are pixels 0..7 of the first, lanes 8..15 those of
  // the next, and so on.
  const __m512i lane = _mm512_set_epi16(31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13,
                                        12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
  const __m512i pixel = _mm512_and_si512(lane, _mm512_set1_epi16(7));
  const __m512i quadLine = _mm512_srli_epi16(lane, 3);
  __m512i perPixel[4];
  for (int c = kTexture ? 0 : 2; c < 4; ++c) perPixel[c] = _mm512_mullo_epi16(pixel, _mm512_set1_epi16(int16_t(r.pixelStep[c][j])));
  // Destination and environment offset of lane k side by side: the first 16 lanes, then the last.
  const __m512i low = _mm512_set_epi16(47, 15, 46, 14, 45, 13, 44, 12, 43, 11, 42, 10, 41, 9, 40, 8, 39, 7, 38, 6, 37,
                                       5, 36, 4, 35, 3, 34, 2, 33, 1, 32, 0);
  const __m512i high = _mm512_add_epi16(low, _mm512_set1_epi16(16));
  const __m512i byteHigh = _mm512_set1_epi16(int16_t(0xFF00));

  int n = list.n;
  for (int quad = 0; quad < lines; quad += 4) {
    const __m512i which = _mm512_add_epi16(quadLine, _mm512_set1_epi16(int16_t(quad)));
    // The map offset of two 8.8 accumulators: the row's integer part, then the column's.
    auto mapOffsets = [&](int row, int column) {
      const __m512i u = _mm512_add_epi16(_mm512_permutexvar_epi16(which, coord[row]), perPixel[row]);
      const __m512i v = _mm512_add_epi16(_mm512_permutexvar_epi16(which, coord[column]), perPixel[column]);
      return _mm512_ternarylogic_epi32(u, _mm512_srli_epi16(v, 8), byteHigh, 0xE4);
    };
    const __m512i destination = _mm512_add_epi16(_mm512_permutexvar_epi16(which, lineOffset), pixel);
    const __m512i env = mapOffsets(2, 3);
    const __m512i first = _mm512_permutex2var_epi16(destination, low, env);
    const __m512i second = _mm512_permutex2var_epi16(destination, high, env);
    const int at1 = n + counts[quad], at2 = at1 + counts[quad + 1], at3 = at2 + counts[quad + 2];
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(list.entry + 2 * n), _mm512_castsi512_si256(first));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(list.entry + 2 * at1), _mm512_extracti64x4_epi64(first, 1));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(list.entry + 2 * at2), _mm512_castsi512_si256(second));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(list.entry + 2 * at3), _mm512_extracti64x4_epi64(second, 1));
    if constexpr (kTexture) {
      const __m512i texel = mapOffsets(0, 1);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(list.texel + n), _mm512_castsi512_si128(texel));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(list.texel + at1), _mm512_extracti32x4_epi32(texel, 1));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(list.texel + at2), _mm512_extracti32x4_epi32(texel, 2));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(list.texel + at3), _mm512_extracti32x4_epi32(texel, 3));
    }
    n = at3 + counts[quad + 3];
  }
  list.n = n;
  return true;
}

// The faces of a few scanlines whose spans the list takes, laid out 16 at a time: every
// drawn line one entry, in drawing order, so that the list is filled 16 lines at a time
// whichever faces they belong to.
constexpr int kDeepLines = 8;
constexpr int kTinyLines = kDeepLines * kFaceBatch;
struct TinyFaces {
  uint64_t faces = 0;                       // bit j: face j is one of them
  uint64_t lineBits[kFaceBatch / 8] = {};  // bit 8j + k: line k of face j is an entry
  int wordStart[kFaceBatch / 8];            // the entries before the faces of lineBits[w]
  int n = 0;
  // Two 16-bit values an entry: the target offset, the span above it; the left side's
  // (tu, tv) and (eu, ev) and their steps per pixel, the row (tu, eu) above. Room for a
  // whole vector stored past the last entry.
  alignas(64) uint32_t place[kTinyLines + 16];
  alignas(64) uint32_t coord[2][kTinyLines + 16], step[2][kTinyLines + 16];

  // The entries of the faces before face j.
  int before(int j) const {
    return wordStart[j / 8] + __builtin_popcountll(lineBits[j / 8] & ((uint64_t(1) << (8 * (j % 8))) - 1));
  }
};

// Lane l of lo takes blocks of g lanes in turn from the first halves of two vectors, of
// hi from their second halves: with g = 1, 2, 4 they turn K vectors of 16 faces' line k
// into K vectors of 16 / K faces' lines 0..K-1.
struct Interleave {
  alignas(64) int32_t lo[16];
  alignas(64) int32_t hi[16];
};
constexpr Interleave interleaveOf(int g) {
  Interleave t{};
  for (int l = 0; l < 16; ++l) {
    t.lo[l] = l / (2 * g) * g + l % g + (l / g % 2) * 16;
    t.hi[l] = t.lo[l] + 8;
  }
  return t;
}
constexpr Interleave kInterleave[3] = {interleaveOf(1), interleaveOf(2), interleaveOf(4)};

// v[k]: line k of 16 faces, to v[p]: lines 0..K-1 of faces p * 16 / K on. Groups: the
// vectors that hold one range of faces so far, the lines from first to last.
template <int K, int Groups = K>
inline void toFaceMajor(__m512i (&v)[K]) {
  if constexpr (Groups > 1) {
    constexpr int kStage = __builtin_ctz(K / Groups), kHalf = Groups / 2;
    const __m512i lo = _mm512_load_si512(kInterleave[kStage].lo), hi = _mm512_load_si512(kInterleave[kStage].hi);
    __m512i w[K];
#pragma GCC unroll 8
    for (int p = 0; p < K / Groups; ++p) {
#pragma GCC unroll 8
      for (int q = 0; q < kHalf; ++q) {
        const __m512i x = v[p * Groups + 2 * q], y = v[p * Groups + 2 * q + 1];
        w[2 * p * kHalf + q] = _mm512_permutex2var_epi32(x, lo, y);
        w[(2 * p + 1) * kHalf + q] = _mm512_permutex2var_epi32(x, hi, y);
      }
    }
#pragma GCC unroll 8
    for (int k = 0; k < K; ++k) v[k] = w[k];
    toFaceMajor<K, kHalf>(v);
  }
}

// Two 16-bit values in a 32-bit lane, row in the high half: their sums and products as
// 16-bit lanes are those of the scalar walk's uint16_t accumulators.
inline __m512i pairOf(__m512i row, __m512i column) {
  return _mm512_or_si512(_mm512_slli_epi32(row, 16), _mm512_and_si512(column, _mm512_set1_epi32(0xFFFF)));
}

// Faces i0..i0 + 15 of tiny (at most K scanlines each) as entries, line k of all of them
// at once; those with a span over 8 pixels or past the end of the target are left out.
template <bool kTexture, int K>
inline void layOutGroup(const FaceRecords& r, int i0, __mmask16 tiny, TinyFaces& t) {
  auto get = [i0](const int32_t* p) { return _mm512_loadu_si512(p + i0); };
  const __m512i linesA = get(r.linesA);
  const __m512i lines = _mm512_add_epi32(linesA, get(r.linesB));
  const __mmask16 leftIsLong = _mm512_cmpneq_epi32_mask(get(r.leftIsLong), _mm512_setzero_si512());
  // Running values, one step on each line; edge B's and the second coordinates start as
  // far back as edge A is long, so that they are right from the middle vertex on.
  const __m512i longStep = get(r.longStep), aStep = get(r.aStep), bStep = get(r.bStep);
  __m512i longX = get(r.longX), aX = get(r.aX), bX = _mm512_sub_epi32(get(r.bX), _mm512_mullo_epi32(linesA, bStep));
  __m512i row = get(r.row);
  const __m512i linesATwice = pairOf(linesA, linesA);
  constexpr int kFirstPair = kTexture ? 0 : 1;
  __m512i first[2], firstStep[2], second[2], secondStep[2];
  for (int c = kFirstPair; c < 2; ++c) {
    first[c] = pairOf(get(r.firstStart[2 * c]), get(r.firstStart[2 * c + 1]));
    firstStep[c] = pairOf(get(r.firstStep[2 * c]), get(r.firstStep[2 * c + 1]));
    secondStep[c] = pairOf(get(r.secondStep[2 * c]), get(r.secondStep[2 * c + 1]));
    second[c] = _mm512_sub_epi16(pairOf(get(r.secondStart[2 * c]), get(r.secondStart[2 * c + 1])),
                                 _mm512_mullo_epi16(linesATwice, secondStep[c]));
  }
  __mmask16 drawn[K];
  __m512i place[K], coord[2][K];
#pragma GCC unroll 8
  for (int k = 0; k < K; ++k) {
    const __m512i line = _mm512_set1_epi32(k);
    const __mmask16 onEdgeA = _mm512_cmplt_epi32_mask(line, linesA);
    const __m512i lx = wrap16(longX), sx = wrap16(_mm512_mask_blend_epi32(onEdgeA, bX, aX));
    const __m512i leftX = _mm512_mask_blend_epi32(leftIsLong, sx, lx);
    const __m512i rightX = _mm512_mask_blend_epi32(leftIsLong, lx, sx);
    const __m512i start = _mm512_srai_epi32(leftX, 6);  // floor division by 64
    const __m512i span = _mm512_sub_epi32(_mm512_srai_epi32(rightX, 6), start);
    const __m512i offset = _mm512_and_si512(_mm512_add_epi32(row, start), _mm512_set1_epi32(0xFFFF));
    drawn[k] = _mm512_mask_cmpgt_epi32_mask(_mm512_cmplt_epi32_mask(line, lines), span, _mm512_setzero_si512());
    // Spans of more than 8 pixels, or reaching past the end of the target: not one of them.
    tiny &= __mmask16(~(_mm512_mask_cmpgt_epi32_mask(drawn[k], span, _mm512_set1_epi32(8)) |
                        _mm512_mask_cmpgt_epi32_mask(drawn[k], _mm512_add_epi32(offset, span), _mm512_set1_epi32(65536))));
    place[k] = _mm512_or_si512(offset, _mm512_slli_epi32(span, 16));
    // The left side's coordinates: from its first edge, or on edge B afresh.
    const __mmask16 fromFirst = onEdgeA | leftIsLong;
    for (int c = kFirstPair; c < 2; ++c) {
      coord[c][k] = _mm512_mask_blend_epi32(fromFirst, second[c], first[c]);
      first[c] = _mm512_add_epi16(first[c], firstStep[c]);
      second[c] = _mm512_add_epi16(second[c], secondStep[c]);
    }
    longX = _mm512_add_epi32(longX, longStep);
    aX = _mm512_add_epi32(aX, aStep);
    bX = _mm512_add_epi32(bX, bStep);
    row = _mm512_add_epi32(row, _mm512_set1_epi32(320));
  }
  // A byte of entries a face, bit k for line k; faces 0..7, then 8..15.
  constexpr uint64_t kFaceBytes = 0x0101010101010101u;
  uint64_t bits[2] = {0, 0};
#pragma GCC unroll 8
  for (int k = 0; k < K; ++k) {
    const unsigned use = drawn[k] & tiny;
    bits[0] |= _pdep_u64(use & 0xFF, kFaceBytes << k);
    bits[1] |= _pdep_u64(use >> 8, kFaceBytes << k);
  }
  t.faces |= uint64_t(tiny) << i0;
  t.lineBits[i0 / 8] = bits[0];
  t.lineBits[i0 / 8 + 1] = bits[1];
  // The entries of each vector of faces after the transposition.
  __mmask16 use[K];
  int at[K + 1];
  at[0] = t.n;
#pragma GCC unroll 8
  for (int p = 0; p < K; ++p) {
    const uint64_t compact = _pext_u64(bits[p / (K / 2)], kFaceBytes * ((1u << K) - 1));
    use[p] = __mmask16(compact >> (16 * (p % (K / 2))));
    at[p + 1] = at[p] + __builtin_popcount(use[p]);
  }
  auto store = [&](uint32_t* to, __m512i(&v)[K]) {
    toFaceMajor(v);
#pragma GCC unroll 8
    for (int p = 0; p < K; ++p) packStore(reinterpret_cast<int32_t*>(to + at[p]), use[p], v[p]);
  };
  store(t.place, place);
  const __m512i faceOfLane = _mm512_srli_epi32(_mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15),
                                               __builtin_ctz(K));
  for (int c = kFirstPair; c < 2; ++c) {
    store(t.coord[c], coord[c]);
    const __m512i step = pairOf(get(r.pixelStep[2 * c]), get(r.pixelStep[2 * c + 1]));
#pragma GCC unroll 8
    for (int p = 0; p < K; ++p)
      packStore(reinterpret_cast<int32_t*>(t.step[c] + at[p]), use[p],
                _mm512_permutexvar_epi32(_mm512_add_epi32(faceOfLane, _mm512_set1_epi32(p * 16 / K)), step));
  }
  t.n = at[K];
}

template <bool kTexture>
inline void layOutTinyFaces(const FaceRecords& r, int count, TinyFaces& t) {
  for (int i0 = 0; i0 < count; i0 += 16) {
    const __mmask16 inBatch = count - i0 >= 16 ? __mmask16(0xFFFF) : __mmask16((1u << (count - i0)) - 1);
    const __m512i lines = _mm512_add_epi32(_mm512_loadu_si512(r.linesA + i0), _mm512_loadu_si512(r.linesB + i0));
    const __mmask16 walked = _mm512_mask_cmpeq_epi32_mask(inBatch, _mm512_loadu_si512(r.action + i0), _mm512_set1_epi32(kWalkFace));
    if (walked == 0) continue;
    auto upTo = [&](int k) { return __mmask16(walked & _mm512_cmple_epi32_mask(lines, _mm512_set1_epi32(k))); };
    // The fewest lines a face that cover three faces in four; the taller go one by one.
    auto covers = [&](__mmask16 m) { return 4 * __builtin_popcount(m) >= 3 * __builtin_popcount(walked); };
    if (const __mmask16 two = upTo(2); covers(two)) {
      layOutGroup<kTexture, 2>(r, i0, two, t);
    } else if (const __mmask16 four = upTo(4); covers(four)) {
      layOutGroup<kTexture, 4>(r, i0, four, t);
    } else {
      layOutGroup<kTexture, 8>(r, i0, upTo(8), t);
    }
  }
  int entries = 0;
  for (int w = 0; w < kFaceBatch / 8; ++w) {
    t.wordStart[w] = entries;
    entries += __builtin_popcountll(t.lineBits[w]);
  }
}

// The pixels of 16 entries from t's entry d on, W lanes an entry, packed onto the list:
// lane l is pixel l % W of entry l / W, kept when that is below the entry's span.
template <int W, bool kTexture>
inline void listPixels(const TinyFaces& t, int d, __mmask16 valid, PixelList<kTexture>& list) {
  const __m512i lane = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  const __m512i pixel = _mm512_and_si512(lane, _mm512_set1_epi32(W - 1));
  const __m512i pixelTwice = pairOf(pixel, pixel);
  // Below the place of an entry whose span is past the pixel.
  const __m512i pixelAtTop = _mm512_or_si512(_mm512_slli_epi32(pixel, 16), _mm512_set1_epi32(0xFFFF));
  const __m512i entryOfLane = _mm512_srli_epi32(lane, __builtin_ctz(W));
  // The map offset of a pair: the row's integer part (byte 3) as the high byte, the
  // column's (byte 1) as the low one; in the low half, or for the environment in the high.
  const __m512i texelBytes = _mm512_broadcast_i32x4(
      _mm_setr_epi8(1, 3, -128, -128, 5, 7, -128, -128, 9, 11, -128, -128, 13, 15, -128, -128));
  const __m512i envBytes = _mm512_broadcast_i32x4(
      _mm_setr_epi8(-128, -128, 1, 3, -128, -128, 5, 7, -128, -128, 9, 11, -128, -128, 13, 15));
  constexpr int kFirstPair = kTexture ? 0 : 1;
  auto get = [&](const uint32_t* a) { return _mm512_maskz_loadu_epi32(valid, a + d); };
  const __m512i place = get(t.place);
  __m512i coord[2], step[2];
  for (int c = kFirstPair; c < 2; ++c) coord[c] = get(t.coord[c]), step[c] = get(t.step[c]);
  int n = list.n;
#pragma GCC unroll 8
  for (int v = 0; v < W / 2; ++v) {
    const __m512i which = _mm512_add_epi32(entryOfLane, _mm512_set1_epi32(v * 16 / W));
    auto at = [&](__m512i field) { return _mm512_permutexvar_epi32(which, field); };
    auto accumulators = [&](int c) { return _mm512_add_epi16(at(coord[c]), _mm512_mullo_epi16(pixelTwice, at(step[c]))); };
    const __m512i lanePlace = at(place);
    const __mmask16 use = _mm512_cmpgt_epu32_mask(lanePlace, pixelAtTop);
    const __m512i env = _mm512_shuffle_epi8(accumulators(1), envBytes);
    packStore(reinterpret_cast<int32_t*>(list.entry) + n, use,
              _mm512_ternarylogic_epi32(_mm512_add_epi32(lanePlace, pixel), env, _mm512_set1_epi32(0xFFFF), 0xE4));
    if constexpr (kTexture) {
      const __m512i texel = _mm512_maskz_compress_epi32(use, _mm512_shuffle_epi8(accumulators(0), texelBytes));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(list.texel + n), _mm512_cvtepi32_epi16(texel));
    }
    n += __builtin_popcount(use);
  }
  list.n = n;
}

// Adds the tiny faces' entries from..to (in drawing order) to the list, 16 at a time,
// as many lanes an entry as the widest span of the 16 needs.
template <bool kTexture>
inline void listTinyLines(const TinyFaces& t, int from, int to, PixelList<kTexture>& list, const FillMaps& maps) {
  for (int d = from; d < to; d += 8) {
    const __mmask16 valid = to - d >= 8 ? __mmask16(0xFF) : __mmask16((1u << (to - d)) - 1);
    const __m512i place = _mm512_maskz_loadu_epi32(valid, t.place + d);
    if (_mm512_mask_cmpge_epu32_mask(valid, place, _mm512_set1_epi32(5 << 16))) {
      listPixels<8>(t, d, valid, list);
    } else if (_mm512_mask_cmpge_epu32_mask(valid, place, _mm512_set1_epi32(3 << 16))) {
      listPixels<4>(t, d, valid, list);
    } else {
      listPixels<2>(t, d, valid, list);
    }
    if (list.n > kListFlush) list.draw(maps);
  }
}

}  // namespace

// One bit for each of the first count records that is drawn. Walking the set bits
// spares the walk a branch on each skipped face that the CPU cannot foresee.
inline uint64_t drawnFaces(const FaceRecords& r, int count) {
  static_assert(kFaceBatch == 64);
  uint64_t drawn = 0;
  for (int j = 0; j < count; j += 16) {
    const __mmask16 inBatch = count - j >= 16 ? __mmask16(0xFFFF) : __mmask16((1u << (count - j)) - 1);
    const __m512i action = _mm512_maskz_loadu_epi32(inBatch, r.action + j);
    drawn |= uint64_t(_mm512_mask_cmpneq_epi32_mask(inBatch, action, _mm512_set1_epi32(kSkipFace))) << j;
  }
  return drawn;
}

template <FillerKind Kind, bool CompressBytes>
void walkRecordsAvx512(const FaceRecords& r, int count, const Face* faces, const uint16_t* order,
                       const FillMaps& maps) {
  constexpr bool kTexture = Kind == FillerKind::Textured;
  PixelList<kTexture> list;
  TinyFaces tiny;
  layOutTinyFaces<kTexture>(r, count, tiny);
  int listed = 0;  // the tiny faces' entries already in the list
  for (uint64_t drawn = drawnFaces(r, count) & ~tiny.faces; drawn != 0; drawn &= drawn - 1) {
    const int j = __builtin_ctzll(drawn);
    if (tiny.n != listed) {
      const int before = tiny.before(j);
      listTinyLines(tiny, listed, before, list, maps);
      listed = before;
    }
    if (r.action[j] == kWalkFace && listSmallFace(r, j, list)) {
      if (list.n > kListFlush) list.draw(maps);
      continue;
    }
    list.draw(maps);  // the pixels before this face, which may cover them
    drawRecordAlone<Kind>(r, j, faces[order[j]], maps);
  }
  listTinyLines(tiny, listed, tiny.n, list, maps);
  list.draw(maps);
}

// The byte compress is a step of the bump walk only: both instances are the same code.
template void walkRecordsAvx512<FillerKind::Env, false>(const FaceRecords&, int, const Face*, const uint16_t*,
                                                        const FillMaps&);
template void walkRecordsAvx512<FillerKind::Textured, false>(const FaceRecords&, int, const Face*, const uint16_t*,
                                                             const FillMaps&);

}  // namespace raster
#endif
