// The small-face walk of the two fillers without bump mapping, compiled for the
// AVX-512 path. The environment filler's reads are gathers and its spans are written
// through masks; the textured filler's chains of reads measured slower as gathers, so
// its drawn pixels' destinations and map offsets are packed and then read and written
// one by one.
#if defined(__x86_64__)
// GCC 12's own AVX-512 headers pass an undefined vector to the unmasked forms and then
// warn that it may be used uninitialised; the intrinsics never read it.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include "raster/small_faces_avx512.h"

namespace raster {
namespace {

template <SmallFaceFiller Filler>
bool walkSmallFace(const FaceRecords& r, int j, const SmallFaceMaps& maps);

inline __m512i envColours(__m512i eu, __m512i ev, const SmallFaceMaps& maps) {
  return gatherBytes(maps.envMap, mapOffsets(eu, ev));
}

template <>
bool walkSmallFace<SmallFaceFiller::Env>(const FaceRecords& r, int j, const SmallFaceMaps& maps) {
  SmallFaceLayout f;
  if (!layOutSmallFace<false>(r, j, f)) return false;
  // The envMap bytes as gathers, written through the lines' masks.
  for (int pair = 0; pair < f.lines; pair += 2) {
    const __m512i which = _mm512_add_epi32(f.pairLine, _mm512_set1_epi32(pair));
    const __m128i bytes = _mm512_cvtepi32_epi8(envColours(f.coordinates(which, 2), f.coordinates(which, 3), maps));
    _mm_mask_storeu_epi8(maps.target + f.offsets[pair], __mmask16(f.masks[pair]), bytes);
    _mm_mask_storeu_epi8(maps.target + f.offsets[pair + 1], __mmask16(f.masks[pair + 1]), _mm_srli_si128(bytes, 8));
  }
  return true;
}

template <>
bool walkSmallFace<SmallFaceFiller::Textured>(const FaceRecords& r, int j, const SmallFaceMaps& maps) {
  SmallFaceLayout f;
  if (!layOutSmallFace<true>(r, j, f)) return false;
  // The drawn pixels' destinations and map offsets packed, then read and written one by one.
  // Each step stores all 16 lanes, the packed ones first: room for 128 pixels and 16 more.
  alignas(64) int32_t destination[144], envOffset[144], textureOffset[144];
  int pixels = 0;
  for (int pair = 0; pair < f.lines; pair += 2) {
    const __m512i which = _mm512_add_epi32(f.pairLine, _mm512_set1_epi32(pair));
    const __mmask16 use = __mmask16(f.masks[pair] | f.masks[pair + 1] << 8);
    packStore(destination + pixels, use, _mm512_add_epi32(_mm512_permutexvar_epi32(which, f.offset), f.pixel));
    packStore(envOffset + pixels, use, mapOffsets(f.coordinates(which, 2), f.coordinates(which, 3)));
    packStore(textureOffset + pixels, use, mapOffsets(f.coordinates(which, 0), f.coordinates(which, 1)));
    pixels += __builtin_popcount(use);
  }
  for (int k = 0; k < pixels; ++k)
    maps.target[destination[k]] =
        maps.shadeTable[(maps.textureMap[textureOffset[k]] & 31u) << 7 | (maps.envMap[envOffset[k]] & 127u)];
  return true;
}

}  // namespace

template <SmallFaceFiller Filler>
void walkFacesAvx512(const FaceRecords& r, int count, const SmallFaceMaps& maps, OtherFace other, void* context) {
  walkFaceRecords<false>(r, count, other, context, [&](const FaceRecords& records, int j) {
    return walkSmallFace<Filler>(records, j, maps);
  });
}

template void walkFacesAvx512<SmallFaceFiller::Env>(const FaceRecords&, int, const SmallFaceMaps&, OtherFace, void*);
template void walkFacesAvx512<SmallFaceFiller::Textured>(const FaceRecords&, int, const SmallFaceMaps&, OtherFace, void*);

}  // namespace raster
#endif
