// The small-face walk of the four fillers, compiled for the simd128 path: SSE4.1
// natively, WebAssembly's 128-bit vectors in the page's vector build (whose compiler
// translates these intrinsics). Each face's scanlines are laid out in 16-bit lanes,
// 8 lines to a vector (every quantity of the scalar walk wraps at 16 bits, so the lanes
// give the same values), then line by line the 8 candidate pixels, one to a lane, are
// stored unconditionally at the end of a list, which advances by the line's span;
// faces of one or two scanlines are laid out 4 at a time beforehand. The list is drawn
// pixel by pixel, in order, before any face that another walk draws.
#if defined(__x86_64__) || defined(__wasm_simd128__)
#include <cstdint>
#include <type_traits>

#include "platform/vector128.h"

#include "raster/bump_list.h"
#include "raster/pixel_list.h"
#include "raster/record_walk.h"

namespace raster {
namespace {

using vector128::select;

inline __m128i set16(const int32_t* p) { return _mm_set1_epi16(int16_t(*p)); }

// Each lane's pixel in its line.
inline __m128i pixelLanes() { return _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7); }

// The map offset of each lane's two 8.8 accumulators: the row's integer part, then the
// column's.
inline __m128i mapOffsets(__m128i row, __m128i column) {
  return _mm_or_si128(_mm_and_si128(row, _mm_set1_epi16(int16_t(0xFF00))), _mm_srli_epi16(column, 8));
}

inline void store(uint16_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// A face's steps as the lists read them: (tu, tv) per pixel and per scanline straight
// down, in every lane (the bump fillers only).
struct FaceSteps {
  __m128i across[2], down[2];
};

// Adds a line to the pixel list of the fillers without bump mapping: its pixels'
// offsets in the target and accumulators, its span; returns the list's new end.
template <bool kTexture>
inline int addLine(PixelList<kTexture>& list, int n, int count, __m128i destination, const __m128i (&at)[4],
                   const FaceSteps&) {
  const __m128i env = mapOffsets(at[2], at[3]);
  // Destination and environment offset side by side: pixels 0..3, then 4..7.
  store(list.entry + 2 * n, _mm_unpacklo_epi16(destination, env));
  store(list.entry + 2 * n + 8, _mm_unpackhi_epi16(destination, env));
  if constexpr (kTexture) store(list.texel + n, mapOffsets(at[0], at[1]));
  return n + count;
}

// The pushed envMap positions of the bump list, 8 pixels a vector.
struct PushedSimd128 {
  static void positions(const uint16_t* env, const int16_t* across, const int16_t* down, uint16_t* envAt,
                        uint8_t* keep, int n) {
    const __m128i low8 = _mm_set1_epi16(0xFF);
    for (int k = 0; k < n; k += 8) {
      auto load = [k](const auto* p) { return _mm_load_si128(reinterpret_cast<const __m128i*>(p + k)); };
      const __m128i at = load(env);
      const __m128i pu = _mm_add_epi16(load(across), _mm_srli_epi16(at, 8));  // -255..510
      const __m128i pv = _mm_add_epi16(load(down), _mm_and_si128(at, low8));
      // Both lie in 0..255 exactly when neither has a bit above the low 8.
      const __m128i inside = _mm_cmpeq_epi16(_mm_andnot_si128(low8, _mm_or_si128(pu, pv)), _mm_setzero_si128());
      _mm_store_si128(reinterpret_cast<__m128i*>(envAt + k), _mm_or_si128(_mm_slli_epi16(pu, 8), _mm_and_si128(pv, low8)));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(keep + k), _mm_packs_epi16(inside, inside));
    }
  }
};
template <bool kTexture, class Pushed>
inline int addLine(BumpList<kTexture, Pushed>& list, int n, int count, __m128i destination, const __m128i (&at)[4],
                   const FaceSteps& s) {
  const __m128i tu = at[0], tv = at[1];
  store(list.place + n, destination);
  store(list.env + n, mapOffsets(at[2], at[3]));
  store(list.right + n, mapOffsets(_mm_add_epi16(tu, s.across[0]), _mm_add_epi16(tv, s.across[1])));
  store(list.left + n, mapOffsets(_mm_sub_epi16(tu, s.across[0]), _mm_sub_epi16(tv, s.across[1])));
  store(list.below + n, mapOffsets(_mm_add_epi16(tu, s.down[0]), _mm_add_epi16(tv, s.down[1])));
  store(list.above + n, mapOffsets(_mm_sub_epi16(tu, s.down[0]), _mm_sub_epi16(tv, s.down[1])));
  if constexpr (kTexture) store(list.texel + n, mapOffsets(tu, tv));
  return n + count;
}

// The list of a filler, and the first of the coordinates (tu, tv, eu, ev) it reads.
template <FillerKind Kind>
using ListOf = std::conditional_t<isBump(Kind), BumpList<isTextured(Kind), PushedSimd128>, PixelList<isTextured(Kind)>>;
template <FillerKind Kind>
constexpr int kFirstCoord = Kind == FillerKind::Env ? 2 : 0;

template <FillerKind Kind>
inline FaceSteps faceSteps(const FaceRecords& r, int j) {
  if constexpr (!isBump(Kind)) return {};
  return {{set16(&r.pixelStep[0][j]), set16(&r.pixelStep[1][j])}, {set16(&r.downStep[0][j]), set16(&r.downStep[1][j])}};
}

// The layout of 8 lines of a small face, lines first .. first + 7 one to a lane.
struct EightLines {
  __m128i offset, count, drawn, coord[4];
};

template <FillerKind Kind>
inline EightLines layOutEightLines(const FaceRecords& r, int j, int first, int lines) {
  const __m128i line = _mm_add_epi16(_mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7), _mm_set1_epi16(int16_t(first)));
  const __m128i linesA = set16(&r.linesA[j]);
  const __m128i onEdgeA = _mm_cmpgt_epi16(linesA, line);
  const __m128i onFace = _mm_cmpgt_epi16(_mm_set1_epi16(int16_t(lines)), line);
  const __m128i onB = _mm_sub_epi16(line, linesA);  // the line's number on edge B
  const __m128i leftIsLong = _mm_set1_epi16(r.leftIsLong[j] != 0 ? -1 : 0);

  // The edges' x on every line: the long edge goes on, the short side is edge A, then B.
  const __m128i longX = _mm_add_epi16(set16(&r.longX[j]), _mm_mullo_epi16(line, set16(&r.longStep[j])));
  const __m128i aX = _mm_add_epi16(set16(&r.aX[j]), _mm_mullo_epi16(line, set16(&r.aStep[j])));
  const __m128i bX = _mm_add_epi16(set16(&r.bX[j]), _mm_mullo_epi16(onB, set16(&r.bStep[j])));
  const __m128i shortX = select(onEdgeA, aX, bX);
  const __m128i leftX = select(leftIsLong, longX, shortX);
  const __m128i rightX = select(leftIsLong, shortX, longX);
  const __m128i start = _mm_srai_epi16(leftX, 6);  // floor division by 64
  EightLines e;
  e.count = _mm_sub_epi16(_mm_srai_epi16(rightX, 6), start);
  const __m128i rowStart = _mm_add_epi16(set16(&r.row[j]), _mm_mullo_epi16(line, _mm_set1_epi16(kScreenWidth)));
  e.offset = _mm_add_epi16(rowStart, start);
  e.drawn = _mm_and_si128(onFace, _mm_cmpgt_epi16(e.count, _mm_setzero_si128()));

  // The left side's coordinates on every line: from its first edge, or on edge B afresh.
  const __m128i fromFirst = _mm_or_si128(onEdgeA, leftIsLong);
  for (int c = kFirstCoord<Kind>; c < 4; ++c) {
    const __m128i firstEdge = _mm_add_epi16(set16(&r.firstStart[c][j]), _mm_mullo_epi16(line, set16(&r.firstStep[c][j])));
    const __m128i edgeB = _mm_add_epi16(set16(&r.secondStart[c][j]), _mm_mullo_epi16(onB, set16(&r.secondStep[c][j])));
    e.coord[c] = select(fromFirst, firstEdge, edgeB);
  }
  return e;
}

// Whether any drawn line of e spans more than 8 pixels. A span past the end of the
// target goes on at its start, as the lanes' 16-bit offsets wrap.
inline bool needsScalarWalk(const EightLines& e) {
  return !vector128::noneInBoth(e.drawn, _mm_cmpgt_epi16(e.count, _mm_set1_epi16(8)));
}

// The lanes of 8 laid-out lines that the list takes, kept from the lay-out on (in the
// page's build in memory, so that fewer vectors stay live meanwhile).
template <FillerKind Kind>
struct ListedLines {
  alignas(16) int16_t counts[8];
  vector128::Lanes16 offset, coord[4];

  explicit ListedLines(const EightLines& e) : offset(e.offset) {
    _mm_store_si128(reinterpret_cast<__m128i*>(counts), _mm_and_si128(e.drawn, e.count));
    for (int c = kFirstCoord<Kind>; c < 4; ++c) coord[c] = vector128::Lanes16(e.coord[c]);
  }
  ListedLines() = default;
};

// Adds the first lines (at most 8) of l to the list, from its end n; returns the new end.
template <FillerKind Kind>
inline int listEightLines(const ListedLines<Kind>& l, int lines, const __m128i (&perPixel)[4], const FaceSteps& steps,
                          ListOf<Kind>& list, int n) {
  for (int q = 0; q < lines; ++q) {
    __m128i at[4];
    for (int c = kFirstCoord<Kind>; c < 4; ++c) at[c] = _mm_add_epi16(l.coord[c][q], perPixel[c]);
    n = addLine(list, n, l.counts[q], _mm_add_epi16(l.offset[q], pixelLanes()), at, steps);
  }
  return n;
}

// Adds face j to the list; false when it is not small.
template <FillerKind Kind>
inline bool listSmallFace(const FaceRecords& r, int j, ListOf<Kind>& list) {
  const int lines = r.linesA[j] + r.linesB[j];
  if (lines > 16) return false;
  const EightLines topLaidOut = layOutEightLines<Kind>(r, j, 0, lines);
  if (needsScalarWalk(topLaidOut)) return false;
  const ListedLines<Kind> top(topLaidOut);
  ListedLines<Kind> bottom;
  if (lines > 8) {
    const EightLines bottomLaidOut = layOutEightLines<Kind>(r, j, 8, lines);
    if (needsScalarWalk(bottomLaidOut)) return false;
    bottom = ListedLines<Kind>(bottomLaidOut);
  }
  __m128i perPixel[4];
  for (int c = kFirstCoord<Kind>; c < 4; ++c) perPixel[c] = _mm_mullo_epi16(pixelLanes(), set16(&r.pixelStep[c][j]));
  const FaceSteps steps = faceSteps<Kind>(r, j);
  int n = listEightLines<Kind>(top, lines < 8 ? lines : 8, perPixel, steps, list, list.n);
  if (lines > 8) n = listEightLines<Kind>(bottom, lines - 8, perPixel, steps, list, n);
  list.n = n;
  return true;
}

// The faces of one or two scanlines whose spans the list takes (most faces far away),
// laid out 4 at a time in 32-bit lanes: of each, both lines' values in one 32-bit word,
// the first line's in the low half.
struct TinyFaces {
  uint64_t faces = 0;  // bit j: face j is one of them
  uint64_t draws = 0;  // bit j: and it draws a pixel
  alignas(16) uint32_t offset[kFaceBatch], count[kFaceBatch], coord[4][kFaceBatch];
};

// The low 16 bits of each lane, sign-extended.
inline __m128i wrap16(__m128i v) { return _mm_srai_epi32(_mm_slli_epi32(v, 16), 16); }

// The low 16 bits of two vectors' lanes, in the two halves of each lane.
inline __m128i twoHalves(__m128i low, __m128i high) {
  return _mm_or_si128(_mm_and_si128(low, _mm_set1_epi32(0xFFFF)), _mm_slli_epi32(high, 16));
}

inline uint64_t laneBits(__m128i v) { return uint64_t(unsigned(_mm_movemask_ps(_mm_castsi128_ps(v)))); }

template <FillerKind Kind>
inline void layOutTinyFaces(const FaceRecords& r, int count, TinyFaces& t) {
  auto get = [](const int32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
  auto put = [](uint32_t* p, __m128i v) { _mm_store_si128(reinterpret_cast<__m128i*>(p), v); };
  const __m128i zero = _mm_setzero_si128();
  for (int i0 = 0; i0 < count; i0 += 4) {
    const __m128i inBatch = _mm_cmpgt_epi32(_mm_set1_epi32(count - i0), _mm_setr_epi32(0, 1, 2, 3));
    const __m128i linesA = get(r.linesA + i0);
    const __m128i lines = _mm_add_epi32(linesA, get(r.linesB + i0));
    __m128i walked = _mm_and_si128(inBatch, _mm_cmpeq_epi32(get(r.action + i0), _mm_set1_epi32(kWalkFace)));
    // The bump fillers' own set-up drops some faces: the walk leaves them out.
    if constexpr (isBump(Kind)) walked = _mm_and_si128(walked, _mm_cmpeq_epi32(get(r.bumpDrops + i0), zero));
    __m128i tiny = _mm_and_si128(walked, _mm_cmpgt_epi32(_mm_set1_epi32(3), lines));
    if (vector128::noneInBoth(tiny, tiny)) continue;
    const __m128i leftIsShort = _mm_cmpeq_epi32(get(r.leftIsLong + i0), zero);
    __m128i offset[2], spans[2], coord[2][4];
    for (int k = 0; k < 2; ++k) {
      const __m128i line = _mm_set1_epi32(k);
      const __m128i onEdgeA = _mm_cmpgt_epi32(linesA, line);
      const __m128i onB = _mm_sub_epi32(line, linesA);
      const __m128i longX = wrap16(_mm_add_epi32(get(r.longX + i0), _mm_mullo_epi32(line, get(r.longStep + i0))));
      const __m128i aX = _mm_add_epi32(get(r.aX + i0), _mm_mullo_epi32(line, get(r.aStep + i0)));
      const __m128i bX = _mm_add_epi32(get(r.bX + i0), _mm_mullo_epi32(onB, get(r.bStep + i0)));
      const __m128i shortX = wrap16(select(onEdgeA, aX, bX));
      const __m128i leftX = select(leftIsShort, shortX, longX);
      const __m128i rightX = select(leftIsShort, longX, shortX);
      const __m128i start = _mm_srai_epi32(leftX, 6);  // floor division by 64
      const __m128i span = _mm_sub_epi32(_mm_srai_epi32(rightX, 6), start);
      offset[k] = _mm_and_si128(_mm_add_epi32(_mm_add_epi32(get(r.row + i0), _mm_set1_epi32(kScreenWidth * k)), start),
                                _mm_set1_epi32(0xFFFF));
      const __m128i drawn = _mm_and_si128(_mm_cmpgt_epi32(lines, line), _mm_cmpgt_epi32(span, zero));
      // Spans of more than 8 pixels: not one of them.
      tiny = _mm_andnot_si128(_mm_and_si128(drawn, _mm_cmpgt_epi32(span, _mm_set1_epi32(8))), tiny);
      spans[k] = _mm_and_si128(drawn, span);
      const __m128i fromSecond = _mm_andnot_si128(onEdgeA, leftIsShort);
      for (int c = kFirstCoord<Kind>; c < 4; ++c) {
        const __m128i first = _mm_add_epi32(get(r.firstStart[c] + i0), _mm_mullo_epi32(line, get(r.firstStep[c] + i0)));
        const __m128i second = _mm_add_epi32(get(r.secondStart[c] + i0), _mm_mullo_epi32(onB, get(r.secondStep[c] + i0)));
        coord[k][c] = select(fromSecond, second, first);
      }
    }
    const __m128i spanPair = twoHalves(spans[0], spans[1]);
    t.faces |= laneBits(tiny) << i0;
    t.draws |= laneBits(_mm_andnot_si128(_mm_cmpeq_epi32(spanPair, zero), tiny)) << i0;
    put(t.offset + i0, twoHalves(offset[0], offset[1]));
    put(t.count + i0, spanPair);
    for (int c = kFirstCoord<Kind>; c < 4; ++c) put(t.coord[c] + i0, twoHalves(coord[0][c], coord[1][c]));
  }
}

// Adds tiny face j to the list: its first line, then its second.
template <FillerKind Kind>
inline void listTinyFace(const FaceRecords& r, const TinyFaces& t, int j, ListOf<Kind>& list) {
  __m128i perPixel[4];
  for (int c = kFirstCoord<Kind>; c < 4; ++c) perPixel[c] = _mm_mullo_epi16(pixelLanes(), set16(&r.pixelStep[c][j]));
  const FaceSteps steps = faceSteps<Kind>(r, j);
  const uint32_t counts = t.count[j];
  int n = list.n;
  for (int k = 0; k < 2; ++k) {
    const int shift = 16 * k;
    __m128i at[4];
    for (int c = kFirstCoord<Kind>; c < 4; ++c)
      at[c] = _mm_add_epi16(_mm_set1_epi16(int16_t(t.coord[c][j] >> shift)), perPixel[c]);
    const __m128i destination = _mm_add_epi16(_mm_set1_epi16(int16_t(t.offset[j] >> shift)), pixelLanes());
    n = addLine(list, n, int(counts >> shift & 0xFFFF), destination, at, steps);
  }
  list.n = n;
}

// One bit for each of the first count records that is drawn. Walking the set bits
// spares the walk a branch on each skipped face that the CPU cannot foresee.
inline uint64_t drawnFaces(const FaceRecords& r, int count) {
  static_assert(kFaceBatch == 64);
  uint64_t skipped = 0;
  for (int j = 0; j < count; j += 4) {
    const __m128i action = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r.action + j));
    skipped |= laneBits(_mm_cmpeq_epi32(action, _mm_set1_epi32(kSkipFace))) << j;
  }
  const uint64_t inBatch = count == 64 ? ~uint64_t(0) : (uint64_t(1) << count) - 1;
  return ~skipped & inBatch;
}

}  // namespace

template <FillerKind Kind>
void walkRecordsSimd128(const FaceRecords& r, int count, const Face* faces, const uint16_t* order,
                        const FillMaps& maps) {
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

#define LUMIVO_SIMD128_WALK(kind) \
  template void walkRecordsSimd128<kind>(const FaceRecords&, int, const Face*, const uint16_t*, const FillMaps&);
LUMIVO_SIMD128_WALK(FillerKind::Env)
LUMIVO_SIMD128_WALK(FillerKind::Textured)
LUMIVO_SIMD128_WALK(FillerKind::BumpEnv)
LUMIVO_SIMD128_WALK(FillerKind::BumpTextured)
#undef LUMIVO_SIMD128_WALK

}  // namespace raster
#endif
