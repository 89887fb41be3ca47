// The small-face walk of the two bump-mapped fillers, compiled for the AVX-512 path:
// the drawn pixels' destinations and their height samples' map offsets packed, then
// each pixel read and written one by one as the scalar walk does it.
#if defined(__x86_64__)
// GCC 12's own AVX-512 headers pass an undefined vector to the unmasked forms and then
// warn that it may be used uninitialised; the intrinsics never read it.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include "raster/small_faces_avx512.h"

namespace raster {
namespace {

template <bool kTextured>
bool walkSmallBumpFace(const FaceRecords& r, int j, const SmallFaceMaps& maps) {
  SmallFaceLayout f;
  if (!layOutSmallFace<true>(r, j, f)) return false;
  // The drawn pixels' destinations, their four height samples' offsets, the texel's
  // and the integer parts of eu and ev packed, then each pixel as the scalar walk does it.
  alignas(64) int32_t destination[144], rightAt[144], leftAt[144], belowAt[144], aboveAt[144], texelAt[144], base[144];
  const __m512i tuStep = load(&r.pixelStep[0][j]), tvStep = load(&r.pixelStep[1][j]);
  const __m512i tuDown = load(&r.downStep[0][j]), tvDown = load(&r.downStep[1][j]);
  int pixels = 0;
  for (int pair = 0; pair < f.lines; pair += 2) {
    const __m512i which = _mm512_add_epi32(f.pairLine, _mm512_set1_epi32(pair));
    const __mmask16 use = __mmask16(f.masks[pair] | f.masks[pair + 1] << 8);
    packStore(destination + pixels, use, _mm512_add_epi32(_mm512_permutexvar_epi32(which, f.offset), f.pixel));
    const __m512i tu = f.coordinates(which, 0), tv = f.coordinates(which, 1);
    const __m512i eu = f.coordinates(which, 2), ev = f.coordinates(which, 3);
    packStore(rightAt + pixels, use, mapOffsets(_mm512_add_epi32(tu, tuStep), _mm512_add_epi32(tv, tvStep)));
    packStore(leftAt + pixels, use, mapOffsets(_mm512_sub_epi32(tu, tuStep), _mm512_sub_epi32(tv, tvStep)));
    packStore(belowAt + pixels, use, mapOffsets(_mm512_add_epi32(tu, tuDown), _mm512_add_epi32(tv, tvDown)));
    packStore(aboveAt + pixels, use, mapOffsets(_mm512_sub_epi32(tu, tuDown), _mm512_sub_epi32(tv, tvDown)));
    if constexpr (kTextured) packStore(texelAt + pixels, use, mapOffsets(tu, tv));
    packStore(base + pixels, use, mapOffsets(eu, ev));
    pixels += __builtin_popcount(use);
  }
  for (int k = 0; k < pixels; ++k) {
    const int pu = maps.bumpMap[rightAt[k]] - maps.bumpMap[leftAt[k]] + (base[k] >> 8);
    const int pv = maps.bumpMap[belowAt[k]] - maps.bumpMap[aboveAt[k]] + (base[k] & 0xFF);
    const bool inside = ((pu | pv) & ~0xFF) == 0;
    uint8_t colour = maps.envMap[((pu & 0xFF) << 8) | (pv & 0xFF)];
    if constexpr (kTextured)
      colour = maps.shadeTable[(maps.textureMap[texelAt[k]] & 31u) << 7 | (colour & 127u)];
    maps.target[destination[k]] = inside ? colour : 0;
  }
  return true;
}

}  // namespace

template <SmallFaceFiller Filler>
void walkFacesAvx512(const FaceRecords& r, int count, const SmallFaceMaps& maps, OtherFace other, void* context) {
  walkFaceRecords<true>(r, count, other, context, [&](const FaceRecords& records, int j) {
    return walkSmallBumpFace<Filler == SmallFaceFiller::BumpTextured>(records, j, maps);
  });
}

template void walkFacesAvx512<SmallFaceFiller::Bump>(const FaceRecords&, int, const SmallFaceMaps&, OtherFace, void*);
template void walkFacesAvx512<SmallFaceFiller::BumpTextured>(const FaceRecords&, int, const SmallFaceMaps&, OtherFace,
                                                             void*);

}  // namespace raster
#endif
