// The small-face walk of the four fillers, compiled for the AVX2 path. Each face's
// scanlines are laid out in 16-bit lanes (every quantity of the scalar walk wraps at 16
// bits, so the lanes give the same values), then two lines at a time every line's 8
// candidate pixels are stored unconditionally at the end of a list, which advances by
// the line's span; faces of one or two scanlines are laid out 8 at a time beforehand.
// The list is drawn pixel by pixel, in order, before any face that another walk draws.
#if defined(__x86_64__)
#include <immintrin.h>

#include <cstdint>
#include <type_traits>

#include "raster/bump_list.h"
#include "raster/pixel_list.h"
#include "raster/record_walk.h"

namespace raster {
namespace {

inline __m256i set16(const int32_t* p) { return _mm256_set1_epi16(int16_t(*p)); }

// The lanes of a where mask is set (all ones), else those of b.
inline __m256i select(__m256i mask, __m256i a, __m256i b) { return _mm256_blendv_epi8(b, a, mask); }

// Lanes a > b, as unsigned 16-bit numbers.
inline __m256i greaterUnsigned(__m256i a, __m256i b) {
  const __m256i bias = _mm256_set1_epi16(int16_t(0x8000));
  return _mm256_cmpgt_epi16(_mm256_xor_si256(a, bias), _mm256_xor_si256(b, bias));
}

// Of two lines' values in each 32-bit lane (the first in the low half): the first in
// the low 8 lanes of 16 bits, the second in the high 8.
inline __m256i spreadPair(__m256i bothLines) {
  const __m256i pick = _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1,  //
                                        2, 3, 2, 3, 2, 3, 2, 3, 2, 3, 2, 3, 2, 3, 2, 3);
  return _mm256_shuffle_epi8(bothLines, pick);
}

// Lines q and q + 1 (q even) of a vector of 16 lines: line q in the low 8 lanes, line
// q + 1 in the high 8.
inline __m256i linePair(__m256i lines, int q) {
  return spreadPair(_mm256_permutevar8x32_epi32(lines, _mm256_set1_epi32(q >> 1)));
}

// Each lane's pixel in its line of a pair.
inline __m256i pixelLanes() { return _mm256_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7); }

// The map offset of each lane's two 8.8 accumulators: the row's integer part, then the
// column's.
inline __m256i mapOffsets(__m256i row, __m256i column) {
  return _mm256_or_si256(_mm256_and_si256(row, _mm256_set1_epi16(int16_t(0xFF00))), _mm256_srli_epi16(column, 8));
}

// Stores the two lines of v (8 lanes each) at p + n and p + next.
inline void storeLines(uint16_t* p, int n, int next, __m256i v) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p + n), _mm256_castsi256_si128(v));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p + next), _mm256_extracti128_si256(v, 1));
}

// A face's steps as the lists read them: (tu, tv) per pixel and per scanline straight
// down, in every lane (the bump fillers only).
struct FaceSteps {
  __m256i across[2], down[2];
};

// Adds two lines to the pixel list of the fillers without bump mapping: their pixels'
// offsets in the target and accumulators (as linePair lays lines out), their spans;
// returns the list's new end.
template <bool kTexture>
inline int addLinePair(PixelList<kTexture>& list, int n, int count0, int count1, __m256i destination,
                       const __m256i (&at)[4], const FaceSteps&) {
  const __m256i env = mapOffsets(at[2], at[3]);
  // Destination and environment offset side by side: pixels 0..3 of both lines, then 4..7.
  const __m256i low = _mm256_unpacklo_epi16(destination, env);
  const __m256i high = _mm256_unpackhi_epi16(destination, env);
  const int next = n + count0;
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(list.entry + 2 * n), _mm256_permute2x128_si256(low, high, 0x20));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(list.entry + 2 * next), _mm256_permute2x128_si256(low, high, 0x31));
  if constexpr (kTexture) storeLines(list.texel, n, next, mapOffsets(at[0], at[1]));
  return next + count1;
}

// The pushed envMap positions of the bump list, 16 pixels a vector.
struct PushedAvx2 {
  static void positions(const uint16_t* env, const int16_t* across, const int16_t* down, uint16_t* envAt,
                        uint8_t* keep, int n) {
    const __m256i low8 = _mm256_set1_epi16(0xFF);
    for (int k = 0; k < n; k += 16) {
      auto load = [k](const auto* p) { return _mm256_load_si256(reinterpret_cast<const __m256i*>(p + k)); };
      const __m256i at = load(env);
      const __m256i pu = _mm256_add_epi16(load(across), _mm256_srli_epi16(at, 8));  // -255..510
      const __m256i pv = _mm256_add_epi16(load(down), _mm256_and_si256(at, low8));
      // Both lie in 0..255 exactly when neither has a bit above the low 8.
      const __m256i inside = _mm256_cmpeq_epi16(_mm256_andnot_si256(low8, _mm256_or_si256(pu, pv)), _mm256_setzero_si256());
      _mm256_store_si256(reinterpret_cast<__m256i*>(envAt + k),
                         _mm256_or_si256(_mm256_slli_epi16(pu, 8), _mm256_and_si256(pv, low8)));
      const __m256i keepBytes = _mm256_packs_epi16(inside, inside);  // lanes 0..7, 0..7, 8..15, 8..15
      _mm_store_si128(reinterpret_cast<__m128i*>(keep + k),
                      _mm256_castsi256_si128(_mm256_permute4x64_epi64(keepBytes, 0x08)));
    }
  }
};
template <bool kTexture, class Pushed>
inline int addLinePair(BumpList<kTexture, Pushed>& list, int n, int count0, int count1, __m256i destination,
                       const __m256i (&at)[4], const FaceSteps& s) {
  const int next = n + count0;
  const __m256i tu = at[0], tv = at[1];
  storeLines(list.place, n, next, destination);
  storeLines(list.env, n, next, mapOffsets(at[2], at[3]));
  auto sample = [&](uint16_t* to, int c, bool ahead) {
    const __m256i u = ahead ? _mm256_add_epi16(tu, (c ? s.down : s.across)[0]) : _mm256_sub_epi16(tu, (c ? s.down : s.across)[0]);
    const __m256i v = ahead ? _mm256_add_epi16(tv, (c ? s.down : s.across)[1]) : _mm256_sub_epi16(tv, (c ? s.down : s.across)[1]);
    storeLines(to, n, next, mapOffsets(u, v));
  };
  sample(list.right, 0, true);
  sample(list.left, 0, false);
  sample(list.below, 1, true);
  sample(list.above, 1, false);
  if constexpr (kTexture) storeLines(list.texel, n, next, mapOffsets(tu, tv));
  return next + count1;
}

// The list of a filler, and the first of the coordinates (tu, tv, eu, ev) it reads.
template <FillerKind Kind>
using ListOf = std::conditional_t<isBump(Kind), BumpList<isTextured(Kind), PushedAvx2>, PixelList<isTextured(Kind)>>;
template <FillerKind Kind>
constexpr int kFirstCoord = Kind == FillerKind::Env ? 2 : 0;

template <FillerKind Kind>
inline FaceSteps faceSteps(const FaceRecords& r, int j) {
  if constexpr (!isBump(Kind)) return {};
  return {{set16(&r.pixelStep[0][j]), set16(&r.pixelStep[1][j])}, {set16(&r.downStep[0][j]), set16(&r.downStep[1][j])}};
}

// Adds face j to the list; false when it is not small (or its spans reach past the
// end of the target).
template <FillerKind Kind>
inline bool listSmallFace(const FaceRecords& r, int j, ListOf<Kind>& list) {
  const int lines = r.linesA[j] + r.linesB[j];
  if (lines > 16) return false;
  const __m256i line = _mm256_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  const __m256i linesA = set16(&r.linesA[j]);
  const __m256i onEdgeA = _mm256_cmpgt_epi16(linesA, line);
  const __m256i onFace = _mm256_cmpgt_epi16(_mm256_set1_epi16(int16_t(lines)), line);
  const __m256i onB = _mm256_sub_epi16(line, linesA);  // the line's number on edge B
  const __m256i leftIsLong = _mm256_set1_epi16(r.leftIsLong[j] != 0 ? -1 : 0);

  // The edges' x on every line: the long edge goes on, the short side is edge A, then B.
  const __m256i longX = _mm256_add_epi16(set16(&r.longX[j]), _mm256_mullo_epi16(line, set16(&r.longStep[j])));
  const __m256i aX = _mm256_add_epi16(set16(&r.aX[j]), _mm256_mullo_epi16(line, set16(&r.aStep[j])));
  const __m256i bX = _mm256_add_epi16(set16(&r.bX[j]), _mm256_mullo_epi16(onB, set16(&r.bStep[j])));
  const __m256i shortX = select(onEdgeA, aX, bX);
  const __m256i leftX = select(leftIsLong, longX, shortX);
  const __m256i rightX = select(leftIsLong, shortX, longX);
  const __m256i start = _mm256_srai_epi16(leftX, 6);  // floor division by 64
  const __m256i count = _mm256_sub_epi16(_mm256_srai_epi16(rightX, 6), start);
  const __m256i rowStart = _mm256_add_epi16(
      set16(&r.row[j]), _mm256_setr_epi16(0, 320, 640, 960, 1280, 1600, 1920, 2240, 2560, 2880, 3200, 3520, 3840,
                                          4160, 4480, 4800));
  const __m256i offset = _mm256_add_epi16(rowStart, start);
  const __m256i drawn = _mm256_and_si256(onFace, _mm256_cmpgt_epi16(count, _mm256_setzero_si256()));
  // Spans of more than 8 pixels, or reaching past the end of the target (offset + count
  // above 65536), take the scalar walk.
  const __m256i tooLong = _mm256_cmpgt_epi16(count, _mm256_set1_epi16(8));
  const __m256i pastEnd = greaterUnsigned(offset, _mm256_sub_epi16(_mm256_setzero_si256(), count));
  if (!_mm256_testz_si256(drawn, _mm256_or_si256(tooLong, pastEnd))) return false;
  alignas(32) int16_t counts[16];
  _mm256_store_si256(reinterpret_cast<__m256i*>(counts), _mm256_and_si256(drawn, count));

  // The left side's coordinates on every line: from its first edge, or on edge B afresh.
  const __m256i fromFirst = _mm256_or_si256(onEdgeA, leftIsLong);
  __m256i coord[4], perPixel[4];
  for (int c = kFirstCoord<Kind>; c < 4; ++c) {
    const __m256i first = _mm256_add_epi16(set16(&r.firstStart[c][j]), _mm256_mullo_epi16(line, set16(&r.firstStep[c][j])));
    const __m256i second = _mm256_add_epi16(set16(&r.secondStart[c][j]), _mm256_mullo_epi16(onB, set16(&r.secondStep[c][j])));
    coord[c] = select(fromFirst, first, second);
    perPixel[c] = _mm256_mullo_epi16(pixelLanes(), set16(&r.pixelStep[c][j]));
  }
  const FaceSteps steps = faceSteps<Kind>(r, j);
  int n = list.n;
  for (int q = 0; q < lines; q += 2) {
    __m256i at[4];
    for (int c = kFirstCoord<Kind>; c < 4; ++c) at[c] = _mm256_add_epi16(linePair(coord[c], q), perPixel[c]);
    n = addLinePair(list, n, counts[q], counts[q + 1], _mm256_add_epi16(linePair(offset, q), pixelLanes()), at, steps);
  }
  list.n = n;
  return true;
}

// The faces of one or two scanlines whose spans the list takes (most faces far away),
// laid out 8 at a time in 32-bit lanes: of each, both lines' values in one 32-bit word,
// the first line's in the low half.
struct TinyFaces {
  uint64_t faces = 0;  // bit j: face j is one of them
  uint64_t draws = 0;  // bit j: and it draws a pixel
  alignas(32) uint32_t offset[kFaceBatch], count[kFaceBatch], coord[4][kFaceBatch];
};

// The low 16 bits of each lane, sign-extended.
inline __m256i wrap16(__m256i v) { return _mm256_srai_epi32(_mm256_slli_epi32(v, 16), 16); }

// The low 16 bits of two vectors' lanes, in the two halves of each lane.
inline __m256i twoHalves(__m256i low, __m256i high) {
  return _mm256_or_si256(_mm256_and_si256(low, _mm256_set1_epi32(0xFFFF)), _mm256_slli_epi32(high, 16));
}

template <FillerKind Kind>
inline void layOutTinyFaces(const FaceRecords& r, int count, TinyFaces& t) {
  auto get = [](const int32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); };
  auto put = [](uint32_t* p, __m256i v) { _mm256_store_si256(reinterpret_cast<__m256i*>(p), v); };
  auto bits = [](__m256i v) { return uint64_t(unsigned(_mm256_movemask_ps(_mm256_castsi256_ps(v)))); };
  const __m256i zero = _mm256_setzero_si256();
  for (int i0 = 0; i0 < count; i0 += 8) {
    const __m256i inBatch = _mm256_cmpgt_epi32(_mm256_set1_epi32(count - i0), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    const __m256i linesA = get(r.linesA + i0);
    const __m256i lines = _mm256_add_epi32(linesA, get(r.linesB + i0));
    __m256i walked = _mm256_and_si256(inBatch, _mm256_cmpeq_epi32(get(r.action + i0), _mm256_set1_epi32(kWalkFace)));
    // The bump fillers' own set-up drops some faces: the walk leaves them out.
    if constexpr (isBump(Kind)) walked = _mm256_and_si256(walked, _mm256_cmpeq_epi32(get(r.bumpDrops + i0), zero));
    __m256i tiny = _mm256_and_si256(walked, _mm256_cmpgt_epi32(_mm256_set1_epi32(3), lines));
    if (_mm256_testz_si256(tiny, tiny)) continue;
    const __m256i leftIsShort = _mm256_cmpeq_epi32(get(r.leftIsLong + i0), zero);
    __m256i offset[2], spans[2], coord[2][4];
    for (int k = 0; k < 2; ++k) {
      const __m256i line = _mm256_set1_epi32(k);
      const __m256i onEdgeA = _mm256_cmpgt_epi32(linesA, line);
      const __m256i onB = _mm256_sub_epi32(line, linesA);
      const __m256i longX = wrap16(_mm256_add_epi32(get(r.longX + i0), _mm256_mullo_epi32(line, get(r.longStep + i0))));
      const __m256i aX = _mm256_add_epi32(get(r.aX + i0), _mm256_mullo_epi32(line, get(r.aStep + i0)));
      const __m256i bX = _mm256_add_epi32(get(r.bX + i0), _mm256_mullo_epi32(onB, get(r.bStep + i0)));
      const __m256i shortX = wrap16(select(onEdgeA, aX, bX));
      const __m256i leftX = select(leftIsShort, shortX, longX);
      const __m256i rightX = select(leftIsShort, longX, shortX);
      const __m256i start = _mm256_srai_epi32(leftX, 6);  // floor division by 64
      const __m256i span = _mm256_sub_epi32(_mm256_srai_epi32(rightX, 6), start);
      offset[k] = _mm256_and_si256(_mm256_add_epi32(_mm256_add_epi32(get(r.row + i0), _mm256_set1_epi32(320 * k)), start),
                                   _mm256_set1_epi32(0xFFFF));
      const __m256i drawn = _mm256_and_si256(_mm256_cmpgt_epi32(lines, line), _mm256_cmpgt_epi32(span, zero));
      // Spans of more than 8 pixels, or reaching past the end of the target: not one of them.
      const __m256i tooLong = _mm256_cmpgt_epi32(span, _mm256_set1_epi32(8));
      const __m256i pastEnd = _mm256_cmpgt_epi32(_mm256_add_epi32(offset[k], span), _mm256_set1_epi32(65536));
      tiny = _mm256_andnot_si256(_mm256_and_si256(drawn, _mm256_or_si256(tooLong, pastEnd)), tiny);
      spans[k] = _mm256_and_si256(drawn, span);
      const __m256i fromSecond = _mm256_andnot_si256(onEdgeA, leftIsShort);
      for (int c = kFirstCoord<Kind>; c < 4; ++c) {
        const __m256i first = _mm256_add_epi32(get(r.firstStart[c] + i0), _mm256_mullo_epi32(line, get(r.firstStep[c] + i0)));
        const __m256i second = _mm256_add_epi32(get(r.secondStart[c] + i0), _mm256_mullo_epi32(onB, get(r.secondStep[c] + i0)));
        coord[k][c] = select(fromSecond, second, first);
      }
    }
    const __m256i spanPair = twoHalves(spans[0], spans[1]);
    t.faces |= bits(tiny) << i0;
    t.draws |= bits(_mm256_andnot_si256(_mm256_cmpeq_epi32(spanPair, zero), tiny)) << i0;
    put(t.offset + i0, twoHalves(offset[0], offset[1]));
    put(t.count + i0, spanPair);
    for (int c = kFirstCoord<Kind>; c < 4; ++c) put(t.coord[c] + i0, twoHalves(coord[0][c], coord[1][c]));
  }
}

// Adds tiny face j to the list.
template <FillerKind Kind>
inline void listTinyFace(const FaceRecords& r, const TinyFaces& t, int j, ListOf<Kind>& list) {
  __m256i at[4];
  for (int c = kFirstCoord<Kind>; c < 4; ++c)
    at[c] = _mm256_add_epi16(spreadPair(_mm256_set1_epi32(int32_t(t.coord[c][j]))),
                             _mm256_mullo_epi16(pixelLanes(), set16(&r.pixelStep[c][j])));
  const uint32_t counts = t.count[j];
  const __m256i destination = _mm256_add_epi16(spreadPair(_mm256_set1_epi32(int32_t(t.offset[j]))), pixelLanes());
  list.n = addLinePair(list, list.n, int(counts & 0xFFFF), int(counts >> 16), destination, at, faceSteps<Kind>(r, j));
}

// One bit for each of the first count records that is drawn. Walking the set bits
// spares the walk a branch on each skipped face that the CPU cannot foresee.
inline uint64_t drawnFaces(const FaceRecords& r, int count) {
  static_assert(kFaceBatch == 64);
  uint64_t skipped = 0;
  for (int j = 0; j < count; j += 8) {
    const __m256i action = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r.action + j));
    const __m256i skip = _mm256_cmpeq_epi32(action, _mm256_set1_epi32(kSkipFace));
    skipped |= uint64_t(unsigned(_mm256_movemask_ps(_mm256_castsi256_ps(skip)))) << j;
  }
  const uint64_t inBatch = count == 64 ? ~uint64_t(0) : (uint64_t(1) << count) - 1;
  return ~skipped & inBatch;
}

}  // namespace

template <FillerKind Kind>
void walkRecordsAvx2(const FaceRecords& r, int count, const Face* faces, const uint16_t* order, const FillMaps& maps) {
  ListOf<Kind> list;
  constexpr int kFlush = ListOf<Kind>::kFlush;
  TinyFaces tiny;
  layOutTinyFaces<Kind>(r, count, tiny);
  // The tiny faces that draw nothing are left out.
  for (uint64_t drawn = drawnFaces(r, count) & ~(tiny.faces & ~tiny.draws); drawn != 0; drawn &= drawn - 1) {
    const int j = __builtin_ctzll(drawn);
    if (tiny.faces >> j & 1) {
      listTinyFace<Kind>(r, tiny, j, list);
      if (list.n > kFlush) list.draw(maps);
      continue;
    }
    if (r.action[j] == kWalkFace) {
      // The bump fillers' own set-up drops some faces that the rows alone would draw.
      if (isBump(Kind) && r.bumpDrops[j]) continue;
      if (listSmallFace<Kind>(r, j, list)) {
        if (list.n > kFlush) list.draw(maps);
        continue;
      }
    }
    list.draw(maps);  // the pixels before this face, which may cover them
    drawRecordAlone<Kind>(r, j, faces[order[j]], maps);
  }
  list.draw(maps);
}

#define LUMIVO_AVX2_WALK(kind) \
  template void walkRecordsAvx2<kind>(const FaceRecords&, int, const Face*, const uint16_t*, const FillMaps&);
LUMIVO_AVX2_WALK(FillerKind::Env)
LUMIVO_AVX2_WALK(FillerKind::Textured)
LUMIVO_AVX2_WALK(FillerKind::BumpEnv)
LUMIVO_AVX2_WALK(FillerKind::BumpTextured)
#undef LUMIVO_AVX2_WALK

}  // namespace raster
#endif
