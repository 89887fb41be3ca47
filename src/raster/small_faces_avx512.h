// What the AVX-512 walk of a small face (at most 16 scanlines, no span over 8 pixels)
// shares between its fillers: the vector helpers and the face laid out as every
// scanline's span and left-side map coordinates at once. Included only by the files
// compiled for the AVX-512 path; everything here has internal linkage.
#pragma once
#include <immintrin.h>

#include <cstdint>

#include "raster/small_faces.h"

namespace raster {
namespace {

// The low 16 bits of each lane, sign-extended.
inline __m512i wrap16(__m512i v) { return _mm512_srai_epi32(_mm512_slli_epi32(v, 16), 16); }

// The byte at base[offset] for each lane: the aligned 4 bytes that hold it, shifted
// down, so no read reaches past the end of the map.
inline __m512i gatherBytes(const uint8_t* base, __m512i offset) {
  const __m512i words = _mm512_i32gather_epi32(_mm512_andnot_si512(_mm512_set1_epi32(3), offset), base, 1);
  const __m512i shift = _mm512_slli_epi32(_mm512_and_si512(offset, _mm512_set1_epi32(3)), 3);
  return _mm512_and_si512(_mm512_srlv_epi32(words, shift), _mm512_set1_epi32(0xFF));
}

// The map offset of two 8.8 accumulators: the row's integer part, then the column's.
inline __m512i mapOffsets(__m512i row, __m512i column) {
  return _mm512_or_si512(_mm512_and_si512(row, _mm512_set1_epi32(0xFF00)),
                         _mm512_and_si512(_mm512_srli_epi32(column, 8), _mm512_set1_epi32(0xFF)));
}

inline __m512i load(const int32_t* p) { return _mm512_set1_epi32(*p); }

// The lanes of use, packed to the front, stored at p with the rest of the vector after
// them (a compressing store straight to memory is far slower on some CPUs).
inline void packStore(int32_t* p, __mmask16 use, __m512i v) { _mm512_storeu_si512(p, _mm512_maskz_compress_epi32(use, v)); }

// One small face, lane k of a vector being scanline k: where each line's span starts in
// the target and the pixels it draws (a mask of up to 8 bits), and the left side's map
// coordinates on every line. Lanes 0..7 of pixel are pixels 0..7 of one line, lanes
// 8..15 those of the next, so that two scanlines of 8 pixels make one vector.
struct SmallFaceLayout {
  int lines;
  __m512i offset;
  alignas(64) int32_t offsets[16], masks[16];
  __m512i lineCoord[4];
  __m512i perPixel[4];  // each coordinate's step per pixel, times the lane's pixel number
  __m512i pixel, pairLine;

  // Coordinate c of the 16 pixels of the two lines that which picks.
  __m512i coordinates(__m512i which, int c) const {
    return _mm512_add_epi32(_mm512_permutexvar_epi32(which, lineCoord[c]), perPixel[c]);
  }
};

// Lays out face j of the records, with all four coordinates when kTexture (else eu and ev);
// false when the face is not small (or its spans reach past the end of the target).
template <bool kTexture>
inline bool layOutSmallFace(const FaceRecords& r, int j, SmallFaceLayout& f) {
  const int lines = r.linesA[j] + r.linesB[j];
  if (lines > 16) return false;
  const __m512i line = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  const __m512i linesA = load(&r.linesA[j]);
  const __mmask16 onEdgeA = _mm512_cmplt_epi32_mask(line, linesA);
  const __mmask16 onFace = _mm512_cmplt_epi32_mask(line, _mm512_set1_epi32(lines));
  const __m512i onB = _mm512_sub_epi32(line, linesA);  // the line's number on edge B

  // The edges' x on every line: the long edge goes on, the short side is edge A, then B.
  const __m512i longX = wrap16(_mm512_add_epi32(load(&r.longX[j]), _mm512_mullo_epi32(line, load(&r.longStep[j]))));
  const __m512i aX = _mm512_add_epi32(load(&r.aX[j]), _mm512_mullo_epi32(line, load(&r.aStep[j])));
  const __m512i bX = _mm512_add_epi32(load(&r.bX[j]), _mm512_mullo_epi32(onB, load(&r.bStep[j])));
  const __m512i shortX = wrap16(_mm512_mask_blend_epi32(onEdgeA, bX, aX));
  const bool leftIsLong = r.leftIsLong[j] != 0;
  const __m512i leftX = leftIsLong ? longX : shortX, rightX = leftIsLong ? shortX : longX;
  const __m512i start = _mm512_srai_epi32(leftX, 6);  // floor division by 64
  const __m512i count = _mm512_sub_epi32(_mm512_srai_epi32(rightX, 6), start);
  const __m512i offset = _mm512_and_si512(
      _mm512_add_epi32(_mm512_add_epi32(load(&r.row[j]), _mm512_mullo_epi32(line, _mm512_set1_epi32(320))), start),
      _mm512_set1_epi32(0xFFFF));
  const __mmask16 drawn = _mm512_mask_cmpgt_epi32_mask(onFace, count, _mm512_setzero_si512());
  // Spans of more than 8 pixels, or reaching past the end of the target, take the scalar walk.
  if (_mm512_mask_cmpgt_epi32_mask(drawn, count, _mm512_set1_epi32(8)) ||
      _mm512_mask_cmpgt_epi32_mask(drawn, _mm512_add_epi32(offset, count), _mm512_set1_epi32(65536)))
    return false;

  // The left side's coordinates on every line: from its first edge, or on edge B afresh.
  for (int c = kTexture ? 0 : 2; c < 4; ++c) {
    const __m512i first = _mm512_add_epi32(load(&r.firstStart[c][j]), _mm512_mullo_epi32(line, load(&r.firstStep[c][j])));
    const __m512i second = _mm512_add_epi32(load(&r.secondStart[c][j]), _mm512_mullo_epi32(onB, load(&r.secondStep[c][j])));
    f.lineCoord[c] = leftIsLong ? first : _mm512_mask_blend_epi32(onEdgeA, second, first);
  }

  f.lines = lines;
  f.offset = offset;
  _mm512_store_si512(f.offsets, offset);
  const __m512i ones = _mm512_set1_epi32(1);
  _mm512_store_si512(f.masks, _mm512_maskz_sub_epi32(drawn, _mm512_sllv_epi32(ones, count), ones));

  // Lanes 0..7 are pixels 0..7 of one line, lanes 8..15 those of the next.
  f.pixel = _mm512_and_si512(line, _mm512_set1_epi32(7));
  f.pairLine = _mm512_srli_epi32(line, 3);
  for (int c = kTexture ? 0 : 2; c < 4; ++c) f.perPixel[c] = _mm512_mullo_epi32(f.pixel, load(&r.pixelStep[c][j]));
  return true;
}

// Draws the first count faces of the records in order: each small one with
// walkSmall(r, j), every other drawn face by other(context, j), in its turn.
template <bool kBump, class WalkSmall>
inline void walkFaceRecords(const FaceRecords& r, int count, OtherFace other, void* context, const WalkSmall& walkSmall) {
  for (int j = 0; j < count; ++j) {
    if (r.action[j] == kWalkFace && !(kBump && r.bumpDrops[j])) {
      if (!walkSmall(r, j)) other(context, j);
    } else if (r.action[j] == kFaceByFiller) {
      other(context, j);
    }
  }
}

}  // namespace
}  // namespace raster
