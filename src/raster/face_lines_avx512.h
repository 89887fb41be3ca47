// Sixteen faces' records walked down together, one scanline at a time, for the AVX-512
// walks (tiny_faces_avx512.h, small_bump_faces_avx512.cpp): the long edge's x and the
// short side's (edge A, then B) stepped as the scalar walk steps them, and each line's
// start in the target and span. Every quantity wraps at 16 bits as in the scalar walk.
// Internal linkage; only the AVX-512 walks include it.
#pragma once
#include <immintrin.h>

#include <cstdint>

#include "raster/face_setup.h"

namespace raster {
namespace {

// The low 16 bits of each lane, sign-extended.
inline __m512i wrap16(__m512i v) { return _mm512_srai_epi32(_mm512_slli_epi32(v, 16), 16); }

// Two 16-bit values in a 32-bit lane, row in the high half: their sums and products as
// 16-bit lanes are those of the scalar walk's uint16_t accumulators.
inline __m512i pairOf(__m512i row, __m512i column) {
  return _mm512_or_si512(_mm512_slli_epi32(row, 16), _mm512_and_si512(column, _mm512_set1_epi32(0xFFFF)));
}

// One scanline of the sixteen faces.
struct FaceLine {
  __mmask16 onEdgeA;  // the short side is still on edge A
  __m512i offset;     // the span's first pixel in the target, 16 bits
  __m512i span;       // its pixels (none when not above zero)
};

struct FaceEdges {
  __m512i linesA, lines;  // the lines of edge A; of the whole face
  __mmask16 leftIsLong;
  // Running values, one step on each line; edge B's starts as far back as edge A is
  // long, so that it is right from the middle vertex on.
  __m512i longX, aX, bX, row;
  __m512i longStep, aStep, bStep;

  // Faces first .. first + 15 of the records.
  [[gnu::always_inline]] FaceEdges(const FaceRecords& r, int first) {
    const auto get = [first](const int32_t* p) { return _mm512_loadu_si512(p + first); };
    linesA = get(r.linesA);
    lines = _mm512_add_epi32(linesA, get(r.linesB));
    leftIsLong = _mm512_test_epi32_mask(get(r.leftIsLong), get(r.leftIsLong));
    longStep = get(r.longStep), aStep = get(r.aStep), bStep = get(r.bStep);
    longX = get(r.longX), aX = get(r.aX), bX = _mm512_sub_epi32(get(r.bX), _mm512_mullo_epi32(linesA, bStep));
    row = get(r.row);
  }

  // Line k, which must be the line the running values are on.
  [[gnu::always_inline]] FaceLine line(int k) const {
    const __mmask16 onEdgeA = _mm512_cmpgt_epi32_mask(linesA, _mm512_set1_epi32(k));
    // The long edge goes on; the short side is edge A, then B.
    const __m512i lx = wrap16(longX), sx = wrap16(_mm512_mask_blend_epi32(onEdgeA, bX, aX));
    const __m512i leftX = _mm512_mask_blend_epi32(leftIsLong, sx, lx);
    const __m512i rightX = _mm512_mask_blend_epi32(leftIsLong, lx, sx);
    const __m512i start = _mm512_srai_epi32(leftX, 6);  // floor division by 64
    return {onEdgeA, _mm512_and_si512(_mm512_add_epi32(row, start), _mm512_set1_epi32(0xFFFF)),
            _mm512_sub_epi32(_mm512_srai_epi32(rightX, 6), start)};
  }

  // On to the next line.
  [[gnu::always_inline]] void step() {
    longX = _mm512_add_epi32(longX, longStep);
    aX = _mm512_add_epi32(aX, aStep);
    bX = _mm512_add_epi32(bX, bStep);
    row = _mm512_add_epi32(row, _mm512_set1_epi32(320));
  }
};

// Of the drawn lanes, those whose span the vector walks cannot take: more than 8 pixels,
// or reaching past the end of the target.
[[gnu::always_inline]] inline __mmask16 tooWideOrPastEnd(__mmask16 drawn, const FaceLine& l) {
  return __mmask16(_mm512_mask_cmpgt_epi32_mask(drawn, l.span, _mm512_set1_epi32(8)) |
                   _mm512_mask_cmpgt_epi32_mask(drawn, _mm512_add_epi32(l.offset, l.span), _mm512_set1_epi32(65536)));
}

}  // namespace
}  // namespace raster
