// The small-face walk compiled for the AVX-512 path.
#if defined(__x86_64__)
// GCC 12's own AVX-512 headers pass an undefined vector to the unmasked forms and then
// warn that it may be used uninitialised; the intrinsics never read it.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>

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

struct PixelSteps {
  __m512i tu, tv, eu, ev;  // per pixel, times the lane's pixel number
  __m512i tuStep, tvStep, tuDown, tvDown;
};

template <SmallFaceFiller Filler>
inline __m512i pixelColours(__m512i tu, __m512i tv, __m512i eu, __m512i ev, const PixelSteps& s,
                            const SmallFaceMaps& maps) {
  if constexpr (Filler == SmallFaceFiller::Env) {
    return gatherBytes(maps.envMap, mapOffsets(eu, ev));
  } else if constexpr (Filler == SmallFaceFiller::Textured) {
    const __m512i texel = gatherBytes(maps.textureMap, mapOffsets(tu, tv));
    const __m512i level = gatherBytes(maps.envMap, mapOffsets(eu, ev));
    const __m512i shade = _mm512_or_si512(_mm512_slli_epi32(_mm512_and_si512(texel, _mm512_set1_epi32(31)), 7),
                                          _mm512_and_si512(level, _mm512_set1_epi32(127)));
    return gatherBytes(maps.shadeTable, shade);
  } else {
    const __m512i right = gatherBytes(maps.bumpMap, mapOffsets(_mm512_add_epi32(tu, s.tuStep), _mm512_add_epi32(tv, s.tvStep)));
    const __m512i left = gatherBytes(maps.bumpMap, mapOffsets(_mm512_sub_epi32(tu, s.tuStep), _mm512_sub_epi32(tv, s.tvStep)));
    const __m512i below = gatherBytes(maps.bumpMap, mapOffsets(_mm512_add_epi32(tu, s.tuDown), _mm512_add_epi32(tv, s.tvDown)));
    const __m512i above = gatherBytes(maps.bumpMap, mapOffsets(_mm512_sub_epi32(tu, s.tuDown), _mm512_sub_epi32(tv, s.tvDown)));
    const __m512i byte = _mm512_set1_epi32(0xFF);
    const __m512i pu = _mm512_add_epi32(_mm512_sub_epi32(right, left), _mm512_and_si512(_mm512_srli_epi32(eu, 8), byte));
    const __m512i pv = _mm512_add_epi32(_mm512_sub_epi32(below, above), _mm512_and_si512(_mm512_srli_epi32(ev, 8), byte));
    // Inside 0..255 exactly when neither has a bit above the low 8.
    const __mmask16 inside = _mm512_testn_epi32_mask(_mm512_or_si512(pu, pv), _mm512_set1_epi32(~0xFF));
    const __m512i pushed = _mm512_or_si512(_mm512_slli_epi32(_mm512_and_si512(pu, byte), 8), _mm512_and_si512(pv, byte));
    __m512i colour = gatherBytes(maps.envMap, pushed);
    if constexpr (Filler == SmallFaceFiller::BumpTextured) {
      const __m512i texel = gatherBytes(maps.textureMap, mapOffsets(tu, tv));
      const __m512i shade = _mm512_or_si512(_mm512_slli_epi32(_mm512_and_si512(texel, _mm512_set1_epi32(31)), 7),
                                            _mm512_and_si512(colour, _mm512_set1_epi32(127)));
      colour = gatherBytes(maps.shadeTable, shade);
    }
    return _mm512_maskz_mov_epi32(inside, colour);
  }
}

}  // namespace

template <SmallFaceFiller Filler>
bool walkSmallFaceAvx512(const FaceRecords& r, int j, const SmallFaceMaps& maps) {
  constexpr bool kTexture = Filler != SmallFaceFiller::Env;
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
  __m512i lineCoord[4] = {};
  for (int c = kTexture ? 0 : 2; c < 4; ++c) {
    const __m512i first = _mm512_add_epi32(load(&r.firstStart[c][j]), _mm512_mullo_epi32(line, load(&r.firstStep[c][j])));
    const __m512i second = _mm512_add_epi32(load(&r.secondStart[c][j]), _mm512_mullo_epi32(onB, load(&r.secondStep[c][j])));
    lineCoord[c] = leftIsLong ? first : _mm512_mask_blend_epi32(onEdgeA, second, first);
  }

  alignas(64) int32_t offsets[16], masks[16];
  _mm512_store_si512(offsets, offset);
  const __m512i ones = _mm512_set1_epi32(1);
  _mm512_store_si512(masks, _mm512_maskz_sub_epi32(drawn, _mm512_sllv_epi32(ones, count), ones));

  // Lanes 0..7 are pixels 0..7 of one line, lanes 8..15 those of the next.
  const __m512i pixel = _mm512_and_si512(line, _mm512_set1_epi32(7));
  const __m512i pairLine = _mm512_srli_epi32(line, 3);
  PixelSteps steps{};
  __m512i* const perPixel[4] = {&steps.tu, &steps.tv, &steps.eu, &steps.ev};
  for (int c = kTexture ? 0 : 2; c < 4; ++c) *perPixel[c] = _mm512_mullo_epi32(pixel, load(&r.pixelStep[c][j]));
  if constexpr (Filler == SmallFaceFiller::BumpEnv || Filler == SmallFaceFiller::BumpTextured) {
    steps.tuStep = load(&r.pixelStep[0][j]), steps.tvStep = load(&r.pixelStep[1][j]);
    steps.tuDown = load(&r.downStep[0][j]), steps.tvDown = load(&r.downStep[1][j]);
  }
  for (int pair = 0; pair < lines; pair += 2) {
    const __m512i which = _mm512_add_epi32(pairLine, _mm512_set1_epi32(pair));
    __m512i at[4] = {};
    for (int c = kTexture ? 0 : 2; c < 4; ++c)
      at[c] = _mm512_add_epi32(_mm512_permutexvar_epi32(which, lineCoord[c]), *perPixel[c]);
    const __m128i bytes = _mm512_cvtepi32_epi8(pixelColours<Filler>(at[0], at[1], at[2], at[3], steps, maps));
    _mm_mask_storeu_epi8(maps.target + offsets[pair], __mmask16(masks[pair]), bytes);
    _mm_mask_storeu_epi8(maps.target + offsets[pair + 1], __mmask16(masks[pair + 1]), _mm_srli_si128(bytes, 8));
  }
  return true;
}

template bool walkSmallFaceAvx512<SmallFaceFiller::Env>(const FaceRecords&, int, const SmallFaceMaps&);
template bool walkSmallFaceAvx512<SmallFaceFiller::Textured>(const FaceRecords&, int, const SmallFaceMaps&);
template bool walkSmallFaceAvx512<SmallFaceFiller::BumpEnv>(const FaceRecords&, int, const SmallFaceMaps&);
template bool walkSmallFaceAvx512<SmallFaceFiller::BumpTextured>(const FaceRecords&, int, const SmallFaceMaps&);

}  // namespace raster
#endif
