// The small-face walk of the two bump-mapped fillers, compiled for the AVX-512 path.
// Each small face (at most 16 scanlines, no span over 8 pixels) is laid out as every
// scanline's span and left-side map coordinates at once; its drawn pixels' destinations
// and map positions are then packed onto those of the faces before it, and the held
// pixels are read and coloured 16 at a time with gathers, then written in their order.
// They are drawn before any face that another walk draws, so the target sees every
// pixel in the same order as the scalar walk writes it.
#if defined(__x86_64__)
// GCC 12's own AVX-512 headers pass an undefined vector to the unmasked forms and then
// warn that it may be used uninitialised; the intrinsics never read it.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>

#include <cstdint>

#include "raster/small_faces.h"

namespace raster {
namespace {

// Two 8.8 map coordinates in one 32-bit lane, the row (tu or eu) in the high half and
// the column (tv or ev) in the low one. Their sums and products as 16-bit lanes are
// exactly the scalar walk's uint16_t accumulators.
constexpr uint32_t pairOf(int32_t row, int32_t column) { return uint32_t(row) << 16 | uint16_t(column); }
inline __m512i pairOf(__m512i row, __m512i column) {
  return _mm512_or_si512(_mm512_slli_epi32(row, 16), _mm512_and_si512(column, _mm512_set1_epi32(0xFFFF)));
}
inline __m512i broadcast(uint32_t v) { return _mm512_set1_epi32(int32_t(v)); }
inline __m512i broadcast(const int32_t* p) { return _mm512_set1_epi32(*p); }

// The map offset of each pair: the row's integer part (byte 3) as the high byte and
// the column's (byte 1) as the low one.
inline __m512i offsetsOf(__m512i pairs) {
  const __m512i pick = _mm512_broadcast_i32x4(
      _mm_setr_epi8(1, 3, -128, -128, 5, 7, -128, -128, 9, 11, -128, -128, 13, 15, -128, -128));
  return _mm512_shuffle_epi8(pairs, pick);
}

// The byte at base[offset] for each lane: the aligned 4 bytes that hold it, shifted
// down, so no read reaches past the end of the map.
inline __m512i bytesAt(const uint8_t* base, __m512i offset) {
  const __m512i words = _mm512_i32gather_epi32(_mm512_andnot_si512(_mm512_set1_epi32(3), offset), base, 1);
  const __m512i shift = _mm512_slli_epi32(_mm512_and_si512(offset, _mm512_set1_epi32(3)), 3);
  return _mm512_and_si512(_mm512_srlv_epi32(words, shift), _mm512_set1_epi32(0xFF));
}

// The pixels packed so far, in drawing order. A face adds at most 128 and each step
// stores all 16 lanes, the packed ones first, so there is room for 144 past kHeld.
constexpr int kHeld = 256;
constexpr int kRoom = kHeld + 144;

struct HeldPixels {
  alignas(64) int32_t destination[kRoom];
  alignas(64) uint32_t texture[kRoom];  // (tu, tv)
  alignas(64) uint32_t env[kRoom];      // (eu, ev)
  alignas(64) uint32_t across[kRoom];   // the face's (tu, tv) step per pixel
  alignas(64) uint32_t down[kRoom];     // and per scanline straight down
  alignas(64) uint8_t colour[kRoom];
  int count = 0;
};

// Lanes 0..7 are pixels 0..7 of one scanline, lanes 8..15 those of the next.
inline __m512i laneNumbers() { return _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15); }

// Packs face j's drawn pixels onto held; false when the face is not small (or its
// spans reach past the end of the target), and then nothing is added.
bool holdSmallFace(const FaceRecords& r, int j, HeldPixels& held) {
  const int lines = r.linesA[j] + r.linesB[j];
  if (lines > 16) return false;
  const __m512i line = laneNumbers();
  const __m512i linesA = broadcast(&r.linesA[j]);
  const __mmask16 onEdgeA = _mm512_cmplt_epi32_mask(line, linesA);
  const __mmask16 onFace = _mm512_cmplt_epi32_mask(line, _mm512_set1_epi32(lines));
  const __m512i onB = _mm512_sub_epi32(line, linesA);  // the line's number on edge B

  // The edges' x on every line: the long edge goes on, the short side is edge A, then B.
  const auto wrap16 = [](__m512i v) { return _mm512_srai_epi32(_mm512_slli_epi32(v, 16), 16); };
  const __m512i longX = wrap16(_mm512_add_epi32(broadcast(&r.longX[j]), _mm512_mullo_epi32(line, broadcast(&r.longStep[j]))));
  const __m512i aX = _mm512_add_epi32(broadcast(&r.aX[j]), _mm512_mullo_epi32(line, broadcast(&r.aStep[j])));
  const __m512i bX = _mm512_add_epi32(broadcast(&r.bX[j]), _mm512_mullo_epi32(onB, broadcast(&r.bStep[j])));
  const __m512i shortX = wrap16(_mm512_mask_blend_epi32(onEdgeA, bX, aX));
  const bool leftIsLong = r.leftIsLong[j] != 0;
  const __m512i leftX = leftIsLong ? longX : shortX, rightX = leftIsLong ? shortX : longX;
  const __m512i start = _mm512_srai_epi32(leftX, 6);  // floor division by 64
  const __m512i count = _mm512_sub_epi32(_mm512_srai_epi32(rightX, 6), start);
  const __m512i offset = _mm512_and_si512(
      _mm512_add_epi32(_mm512_add_epi32(broadcast(&r.row[j]), _mm512_mullo_epi32(line, _mm512_set1_epi32(320))), start),
      _mm512_set1_epi32(0xFFFF));
  const __mmask16 drawn = _mm512_mask_cmpgt_epi32_mask(onFace, count, _mm512_setzero_si512());
  // Spans of more than 8 pixels, or reaching past the end of the target, take the scalar walk.
  if (_mm512_mask_cmpgt_epi32_mask(drawn, count, _mm512_set1_epi32(8)) ||
      _mm512_mask_cmpgt_epi32_mask(drawn, _mm512_add_epi32(offset, count), _mm512_set1_epi32(65536)))
    return false;
  if (drawn == 0) return true;

  // The left side's (tu, tv) and (eu, ev) on every line: from its first edge, or on edge B afresh.
  const __m512i lineTwice = pairOf(line, line), onBTwice = pairOf(onB, onB);
  const auto leftSide = [&](int c) {
    const __m512i first = _mm512_add_epi16(broadcast(pairOf(r.firstStart[c][j], r.firstStart[c + 1][j])),
                                           _mm512_mullo_epi16(lineTwice, broadcast(pairOf(r.firstStep[c][j], r.firstStep[c + 1][j]))));
    if (leftIsLong) return first;
    const __m512i second = _mm512_add_epi16(broadcast(pairOf(r.secondStart[c][j], r.secondStart[c + 1][j])),
                                            _mm512_mullo_epi16(onBTwice, broadcast(pairOf(r.secondStep[c][j], r.secondStep[c + 1][j]))));
    return _mm512_mask_blend_epi32(onEdgeA, second, first);
  };
  const __m512i textureLine = leftSide(0), envLine = leftSide(2);

  const __m512i pixel = _mm512_and_si512(line, _mm512_set1_epi32(7)), pixelTwice = pairOf(pixel, pixel);
  const __m512i pairLine = _mm512_srli_epi32(line, 3);
  const __m512i across = broadcast(pairOf(r.pixelStep[0][j], r.pixelStep[1][j]));
  const __m512i textureAcross = _mm512_mullo_epi16(pixelTwice, across);
  const __m512i envAcross = _mm512_mullo_epi16(pixelTwice, broadcast(pairOf(r.pixelStep[2][j], r.pixelStep[3][j])));
  const __m512i down = broadcast(pairOf(r.downStep[0][j], r.downStep[1][j]));
  // Each line's pixels as a mask of up to 8 bits.
  alignas(64) int32_t masks[16];
  const __m512i ones = _mm512_set1_epi32(1);
  _mm512_store_si512(masks, _mm512_maskz_sub_epi32(drawn, _mm512_sllv_epi32(ones, count), ones));

  int at = held.count;
  for (int pair = 0; pair < lines; pair += 2) {
    const __m512i which = _mm512_add_epi32(pairLine, _mm512_set1_epi32(pair));
    const __mmask16 use = __mmask16(masks[pair] | masks[pair + 1] << 8);
    const auto pack = [&](void* to, __m512i v) { _mm512_storeu_si512(to, _mm512_maskz_compress_epi32(use, v)); };
    pack(held.destination + at, _mm512_add_epi32(_mm512_permutexvar_epi32(which, offset), pixel));
    pack(held.texture + at, _mm512_add_epi16(_mm512_permutexvar_epi32(which, textureLine), textureAcross));
    pack(held.env + at, _mm512_add_epi16(_mm512_permutexvar_epi32(which, envLine), envAcross));
    _mm512_storeu_si512(held.across + at, across);
    _mm512_storeu_si512(held.down + at, down);
    at += __builtin_popcount(use);
  }
  held.count = at;
  return true;
}

// Per pixel, as the scalar bump filler: the heights right and left of the texture
// position and below and above it push the envMap position to (pu, pv); the level
// there, or 0 when (pu, pv) leaves 0..255. Textured looks the level up in ShadeTable
// with the texel at the undisplaced position. Then the pixels are written in order.
template <bool kTextured>
void drawHeld(HeldPixels& held, const SmallFaceMaps& maps) {
  const int n = held.count;
  if (n == 0) return;
  const uint8_t* const bump = maps.bumpMap;
  const __m512i low8 = _mm512_set1_epi32(0xFF);
  for (int k = 0; k < n; k += 16) {
    const __mmask16 lanes = n - k >= 16 ? __mmask16(0xFFFF) : __mmask16((1u << (n - k)) - 1);
    const __m512i at = _mm512_maskz_loadu_epi32(lanes, held.texture + k);
    const __m512i across = _mm512_maskz_loadu_epi32(lanes, held.across + k);
    const __m512i down = _mm512_maskz_loadu_epi32(lanes, held.down + k);
    const __m512i env = _mm512_maskz_loadu_epi32(lanes, held.env + k);
    const __m512i right = bytesAt(bump, offsetsOf(_mm512_add_epi16(at, across)));
    const __m512i left = bytesAt(bump, offsetsOf(_mm512_sub_epi16(at, across)));
    const __m512i below = bytesAt(bump, offsetsOf(_mm512_add_epi16(at, down)));
    const __m512i above = bytesAt(bump, offsetsOf(_mm512_sub_epi16(at, down)));
    const __m512i pu = _mm512_add_epi32(_mm512_sub_epi32(right, left), _mm512_srli_epi32(env, 24));
    const __m512i pv = _mm512_add_epi32(_mm512_sub_epi32(below, above), _mm512_and_si512(_mm512_srli_epi32(env, 8), low8));
    // Both lie in 0..255 exactly when neither has a bit above the low 8.
    const __mmask16 inside = _mm512_testn_epi32_mask(_mm512_or_si512(pu, pv), _mm512_set1_epi32(~0xFF));
    const __m512i envAt = _mm512_or_si512(_mm512_slli_epi32(_mm512_and_si512(pu, low8), 8), _mm512_and_si512(pv, low8));
    __m512i colour = bytesAt(maps.envMap, envAt);
    if constexpr (kTextured) {
      const __m512i texel = bytesAt(maps.textureMap, offsetsOf(at));
      colour = bytesAt(maps.shadeTable, _mm512_or_si512(_mm512_slli_epi32(_mm512_and_si512(texel, _mm512_set1_epi32(31)), 7),
                                                         _mm512_and_si512(colour, _mm512_set1_epi32(127))));
    }
    _mm_store_si128(reinterpret_cast<__m128i*>(held.colour + k), _mm512_cvtepi32_epi8(_mm512_maskz_mov_epi32(inside, colour)));
  }
  uint8_t* const target = maps.target;
  for (int k = 0; k < n; ++k) target[held.destination[k]] = held.colour[k];
  held.count = 0;
}

}  // namespace

template <SmallFaceFiller Filler>
void walkFacesAvx512(const FaceRecords& r, int count, const SmallFaceMaps& maps, OtherFace other, void* context) {
  constexpr bool kTextured = Filler == SmallFaceFiller::BumpTextured;
  HeldPixels held;
  for (int j = 0; j < count; ++j) {
    if (r.action[j] == kWalkFace && !r.bumpDrops[j]) {
      if (held.count > kHeld) drawHeld<kTextured>(held, maps);
      if (holdSmallFace(r, j, held)) continue;
    } else if (r.action[j] != kFaceByFiller) {
      continue;
    }
    drawHeld<kTextured>(held, maps);
    other(context, j);
  }
  drawHeld<kTextured>(held, maps);
}

template void walkFacesAvx512<SmallFaceFiller::Bump>(const FaceRecords&, int, const SmallFaceMaps&, OtherFace, void*);
template void walkFacesAvx512<SmallFaceFiller::BumpTextured>(const FaceRecords&, int, const SmallFaceMaps&, OtherFace,
                                                             void*);

}  // namespace raster
#endif
