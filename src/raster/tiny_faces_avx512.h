// The AVX-512 walk's lay-out of many small faces at once (small_faces_avx512.cpp): 16
// faces of at most two, four or eight scanlines, line k of all of them in one vector;
// the lines then turned face by face and the drawn ones packed, so that they stand in
// drawing order whichever faces they belong to. Their pixels go onto the walk's list
// packed too, eight lines at a time, each line as many lanes as the widest of the eight
// needs. Every quantity wraps at 16 bits as in the scalar walk. Internal linkage; only
// the AVX-512 walk includes it.
#pragma once
#include <immintrin.h>

#include <cstdint>

#include "raster/face_lines_avx512.h"
#include "raster/face_setup.h"
#include "raster/pixel_list.h"

namespace raster {
namespace {

// The lanes of use, packed to the front, stored at p with the rest of the vector after
// them (a compressing store straight to memory is far slower on some CPUs).
inline void packStore(int32_t* p, __mmask16 use, __m512i v) { _mm512_storeu_si512(p, _mm512_maskz_compress_epi32(use, v)); }

// The faces of a few scanlines whose spans the list takes, laid out 16 at a time: every
// drawn line one entry, in drawing order, so that the list is filled eight lines at a
// time whichever faces they belong to.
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

// The drawn lines of 16 faces of at most K scanlines, packed face by face from entry
// start on: bits, a byte of lines a face (bit k for line k), faces 0..7 then 8..15; use[p],
// the drawn lines among vector p of toFaceMajor, and at[p] where they go.
template <int K>
struct PackedLines {
  uint64_t bits[2] = {0, 0};
  __mmask16 use[K];
  int at[K + 1];

  PackedLines(const __mmask16 (&drawn)[K], __mmask16 faces, int start) {
    constexpr uint64_t kFaceBytes = 0x0101010101010101u;
#pragma GCC unroll 8
    for (int k = 0; k < K; ++k) {
      const unsigned line = drawn[k] & faces;
      bits[0] |= _pdep_u64(line & 0xFF, kFaceBytes << k);
      bits[1] |= _pdep_u64(line >> 8, kFaceBytes << k);
    }
    at[0] = start;
#pragma GCC unroll 8
    for (int p = 0; p < K; ++p) {
      const uint64_t compact = _pext_u64(bits[p / (K / 2)], kFaceBytes * ((1u << K) - 1));
      use[p] = __mmask16(compact >> (16 * (p % (K / 2))));
      at[p + 1] = at[p] + __builtin_popcount(use[p]);
    }
  }
  // v[k]: line k of the 16 faces.
  void store(uint32_t* to, __m512i (&v)[K]) const {
    toFaceMajor(v);
#pragma GCC unroll 8
    for (int p = 0; p < K; ++p) packStore(reinterpret_cast<int32_t*>(to + at[p]), use[p], v[p]);
  }
  // One value a face, on each of its lines.
  void storeEach(uint32_t* to, __m512i perFace) const {
    const __m512i faceOfLane = _mm512_srli_epi32(
        _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15), __builtin_ctz(K));
#pragma GCC unroll 8
    for (int p = 0; p < K; ++p)
      packStore(reinterpret_cast<int32_t*>(to + at[p]), use[p],
                _mm512_permutexvar_epi32(_mm512_add_epi32(faceOfLane, _mm512_set1_epi32(p * 16 / K)), perFace));
  }
};

// Faces i0..i0 + 15 of tiny (at most K scanlines each) as entries, line k of all of them
// at once; those with a span over 8 pixels or past the end of the target are left out.
template <bool kTexture, int K>
inline void layOutTinyGroup(const FaceRecords& r, int i0, __mmask16 tiny, TinyFaces& t) {
  auto get = [i0](const int32_t* p) { return _mm512_loadu_si512(p + i0); };
  FaceEdges edges(r, i0);
  // The second coordinates start as far back as edge A is long, as edge B does.
  const __m512i linesATwice = pairOf(edges.linesA, edges.linesA);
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
    const FaceLine l = edges.line(k);
    drawn[k] = _mm512_mask_cmpgt_epi32_mask(_mm512_cmpgt_epi32_mask(edges.lines, _mm512_set1_epi32(k)), l.span,
                                            _mm512_setzero_si512());
    // Spans the list cannot take: not one of them.
    tiny &= __mmask16(~tooWideOrPastEnd(drawn[k], l));
    place[k] = _mm512_or_si512(l.offset, _mm512_slli_epi32(l.span, 16));
    // The left side's coordinates: from its first edge, or on edge B afresh.
    const __mmask16 fromFirst = l.onEdgeA | edges.leftIsLong;
    for (int c = kFirstPair; c < 2; ++c) {
      coord[c][k] = _mm512_mask_blend_epi32(fromFirst, second[c], first[c]);
      first[c] = _mm512_add_epi16(first[c], firstStep[c]);
      second[c] = _mm512_add_epi16(second[c], secondStep[c]);
    }
    edges.step();
  }
  const PackedLines<K> packed(drawn, tiny, t.n);
  t.faces |= uint64_t(tiny) << i0;
  t.lineBits[i0 / 8] = packed.bits[0];
  t.lineBits[i0 / 8 + 1] = packed.bits[1];
  packed.store(t.place, place);
  for (int c = kFirstPair; c < 2; ++c) {
    packed.store(t.coord[c], coord[c]);
    packed.storeEach(t.step[c], pairOf(get(r.pixelStep[2 * c]), get(r.pixelStep[2 * c + 1])));
  }
  t.n = packed.at[K];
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
      layOutTinyGroup<kTexture, 2>(r, i0, two, t);
    } else if (const __mmask16 four = upTo(4); covers(four)) {
      layOutTinyGroup<kTexture, 4>(r, i0, four, t);
    } else {
      layOutTinyGroup<kTexture, 8>(r, i0, upTo(8), t);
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
}  // namespace raster
