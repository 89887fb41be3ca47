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

// The lanes of use, packed to the front, stored at p with the rest of the vector after
// them (a compressing store straight to memory is far slower on some CPUs).
inline void packStore(int32_t* p, __mmask16 use, __m512i v) { _mm512_storeu_si512(p, _mm512_maskz_compress_epi32(use, v)); }

inline __m512i envColours(__m512i eu, __m512i ev, const SmallFaceMaps& maps) {
  return gatherBytes(maps.envMap, mapOffsets(eu, ev));
}

}  // namespace

namespace {
template <SmallFaceFiller Filler>
inline bool walkSmallFace(const FaceRecords& r, int j, const SmallFaceMaps& maps) {
  constexpr bool kTexture = Filler != SmallFaceFiller::Env;  // all four coordinates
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
  __m512i perPixel[4] = {};  // each coordinate's step per pixel, times the lane's pixel number
  for (int c = kTexture ? 0 : 2; c < 4; ++c) perPixel[c] = _mm512_mullo_epi32(pixel, load(&r.pixelStep[c][j]));
  auto coordinates = [&](__m512i which, int c) {
    return _mm512_add_epi32(_mm512_permutexvar_epi32(which, lineCoord[c]), perPixel[c]);
  };

  if constexpr (Filler == SmallFaceFiller::Bump || Filler == SmallFaceFiller::BumpTextured) {
    // The drawn pixels' destinations, their four height samples' offsets, the texel's
    // and the integer parts of eu and ev packed, then each pixel as the scalar walk does it.
    alignas(64) int32_t destination[144], rightAt[144], leftAt[144], belowAt[144], aboveAt[144], texelAt[144], base[144];
    const __m512i tuStep = load(&r.pixelStep[0][j]), tvStep = load(&r.pixelStep[1][j]);
    const __m512i tuDown = load(&r.downStep[0][j]), tvDown = load(&r.downStep[1][j]);
    int pixels = 0;
    for (int pair = 0; pair < lines; pair += 2) {
      const __m512i which = _mm512_add_epi32(pairLine, _mm512_set1_epi32(pair));
      const __mmask16 use = __mmask16(masks[pair] | masks[pair + 1] << 8);
      packStore(destination + pixels, use, _mm512_add_epi32(_mm512_permutexvar_epi32(which, offset), pixel));
      const __m512i tu = coordinates(which, 0), tv = coordinates(which, 1);
      const __m512i eu = coordinates(which, 2), ev = coordinates(which, 3);
      packStore(rightAt + pixels, use, mapOffsets(_mm512_add_epi32(tu, tuStep), _mm512_add_epi32(tv, tvStep)));
      packStore(leftAt + pixels, use, mapOffsets(_mm512_sub_epi32(tu, tuStep), _mm512_sub_epi32(tv, tvStep)));
      packStore(belowAt + pixels, use, mapOffsets(_mm512_add_epi32(tu, tuDown), _mm512_add_epi32(tv, tvDown)));
      packStore(aboveAt + pixels, use, mapOffsets(_mm512_sub_epi32(tu, tuDown), _mm512_sub_epi32(tv, tvDown)));
      if constexpr (Filler == SmallFaceFiller::BumpTextured) packStore(texelAt + pixels, use, mapOffsets(tu, tv));
      packStore(base + pixels, use, mapOffsets(eu, ev));
      pixels += __builtin_popcount(use);
    }
    for (int k = 0; k < pixels; ++k) {
      const int pu = maps.bumpMap[rightAt[k]] - maps.bumpMap[leftAt[k]] + (base[k] >> 8);
      const int pv = maps.bumpMap[belowAt[k]] - maps.bumpMap[aboveAt[k]] + (base[k] & 0xFF);
      const bool inside = ((pu | pv) & ~0xFF) == 0;
      uint8_t colour = maps.envMap[((pu & 0xFF) << 8) | (pv & 0xFF)];
      if constexpr (Filler == SmallFaceFiller::BumpTextured)
        colour = maps.shadeTable[(maps.textureMap[texelAt[k]] & 31u) << 7 | (colour & 127u)];
      maps.target[destination[k]] = inside ? colour : 0;
    }
  } else if constexpr (Filler == SmallFaceFiller::Env) {
    // The envMap bytes as gathers, written through the lines' masks.
    for (int pair = 0; pair < lines; pair += 2) {
      const __m512i which = _mm512_add_epi32(pairLine, _mm512_set1_epi32(pair));
      const __m128i bytes = _mm512_cvtepi32_epi8(envColours(coordinates(which, 2), coordinates(which, 3), maps));
      _mm_mask_storeu_epi8(maps.target + offsets[pair], __mmask16(masks[pair]), bytes);
      _mm_mask_storeu_epi8(maps.target + offsets[pair + 1], __mmask16(masks[pair + 1]), _mm_srli_si128(bytes, 8));
    }
  } else {
    // The drawn pixels' destinations and map offsets packed, then read and written one by one.
    // Each step stores all 16 lanes, the packed ones first: room for 128 pixels and 16 more.
    alignas(64) int32_t destination[144], envOffset[144], textureOffset[144];
    int pixels = 0;
    for (int pair = 0; pair < lines; pair += 2) {
      const __m512i which = _mm512_add_epi32(pairLine, _mm512_set1_epi32(pair));
      const __mmask16 use = __mmask16(masks[pair] | masks[pair + 1] << 8);
      packStore(destination + pixels, use,
                                       _mm512_add_epi32(_mm512_permutexvar_epi32(which, offset), pixel));
      packStore(envOffset + pixels, use, mapOffsets(coordinates(which, 2), coordinates(which, 3)));
      packStore(textureOffset + pixels, use,
                                       mapOffsets(coordinates(which, 0), coordinates(which, 1)));
      pixels += __builtin_popcount(use);
    }
    for (int k = 0; k < pixels; ++k)
      maps.target[destination[k]] =
          maps.shadeTable[(maps.textureMap[textureOffset[k]] & 31u) << 7 | (maps.envMap[envOffset[k]] & 127u)];
  }
  return true;
}

}  // namespace

template <SmallFaceFiller Filler>
void walkFacesAvx512(const FaceRecords& r, int count, const SmallFaceMaps& maps, OtherFace other, void* context) {
  constexpr bool kBump = Filler == SmallFaceFiller::Bump || Filler == SmallFaceFiller::BumpTextured;
  for (int j = 0; j < count; ++j) {
    if (r.action[j] == kWalkFace && !(kBump && r.bumpDrops[j])) {
      if (!walkSmallFace<Filler>(r, j, maps)) other(context, j);
    } else if (r.action[j] == kFaceByFiller) {
      other(context, j);
    }
  }
}

template void walkFacesAvx512<SmallFaceFiller::Env>(const FaceRecords&, int, const SmallFaceMaps&, OtherFace, void*);
template void walkFacesAvx512<SmallFaceFiller::Textured>(const FaceRecords&, int, const SmallFaceMaps&, OtherFace, void*);
template void walkFacesAvx512<SmallFaceFiller::Bump>(const FaceRecords&, int, const SmallFaceMaps&, OtherFace, void*);
template void walkFacesAvx512<SmallFaceFiller::BumpTextured>(const FaceRecords&, int, const SmallFaceMaps&, OtherFace,
                                                             void*);

}  // namespace raster
#endif
