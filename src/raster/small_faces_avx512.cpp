// The small-face walk of the two fillers without bump mapping, compiled for the
// AVX-512 path. Each face's scanlines are laid out in 16-bit lanes (every quantity of
// the scalar walk wraps at 16 bits, so the lanes give the same values), then every
// line's 8 candidate pixels are stored unconditionally at the end of a list that
// advances by the line's span, so the list holds the drawn pixels of many faces in
// drawing order. Faces of up to eight scanlines are laid out 16 at a time instead
// (tiny_faces_avx512.h), their pixels packed onto the list. The list is then read and
// written pixel by pixel.
#if defined(__x86_64__)
// GCC 12's own AVX-512 headers pass an undefined vector to the unmasked forms and then
// warn that it is or may be used uninitialised; the intrinsics never read it.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#include <immintrin.h>

#include <cstdint>

#include "raster/pixel_list.h"
#include "raster/record_walk.h"
#include "raster/tiny_faces_avx512.h"

namespace raster {
namespace {

inline __m256i set16(const int32_t* p) { return _mm256_set1_epi16(int16_t(*p)); }

// Adds face j to the list; false when it is not small (or its spans reach past the
// end of the target).
template <bool kTexture>
inline bool listSmallFace(const FaceRecords& r, int j, PixelList<kTexture>& list) {
  const int lines = r.linesA[j] + r.linesB[j];
  if (lines > 16) return false;
  const __m256i line = _mm256_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  const __m256i linesA = set16(&r.linesA[j]);
  const __mmask16 onEdgeA = _mm256_cmplt_epi16_mask(line, linesA);
  const __mmask16 onFace = _mm256_cmplt_epi16_mask(line, _mm256_set1_epi16(int16_t(lines)));
  const __m256i onB = _mm256_sub_epi16(line, linesA);  // the line's number on edge B
  const __mmask16 leftIsLong = __mmask16(-r.leftIsLong[j]);

  // The edges' x on every line: the long edge goes on, the short side is edge A, then B.
  const __m256i longX = _mm256_add_epi16(set16(&r.longX[j]), _mm256_mullo_epi16(line, set16(&r.longStep[j])));
  const __m256i aX = _mm256_add_epi16(set16(&r.aX[j]), _mm256_mullo_epi16(line, set16(&r.aStep[j])));
  const __m256i bX = _mm256_add_epi16(set16(&r.bX[j]), _mm256_mullo_epi16(onB, set16(&r.bStep[j])));
  const __m256i shortX = _mm256_mask_blend_epi16(onEdgeA, bX, aX);
  const __m256i leftX = _mm256_mask_blend_epi16(leftIsLong, shortX, longX);
  const __m256i rightX = _mm256_mask_blend_epi16(leftIsLong, longX, shortX);
  const __m256i start = _mm256_srai_epi16(leftX, 6);  // floor division by 64
  const __m256i count = _mm256_sub_epi16(_mm256_srai_epi16(rightX, 6), start);
  const __m256i rowStart = _mm256_add_epi16(
      set16(&r.row[j]), _mm256_setr_epi16(0, 320, 640, 960, 1280, 1600, 1920, 2240, 2560, 2880, 3200, 3520, 3840,
                                          4160, 4480, 4800));
  const __m256i offset = _mm256_add_epi16(rowStart, start);
  const __mmask16 drawn = _mm256_mask_cmpgt_epi16_mask(onFace, count, _mm256_setzero_si256());
  // Spans of more than 8 pixels, or reaching past the end of the target (offset + count
  // above 65536), take the scalar walk.
  if (_mm256_mask_cmpgt_epi16_mask(drawn, count, _mm256_set1_epi16(8)) |
      _mm256_mask_cmpgt_epu16_mask(drawn, offset, _mm256_sub_epi16(_mm256_setzero_si256(), count)))
    return false;
  alignas(32) int16_t counts[16];
  _mm256_store_si256(reinterpret_cast<__m256i*>(counts), _mm256_maskz_mov_epi16(drawn, count));

  // The left side's coordinates on every line: from its first edge, or on edge B afresh.
  const __mmask16 fromFirst = onEdgeA | leftIsLong;
  __m512i coord[4];
  for (int c = kTexture ? 0 : 2; c < 4; ++c) {
    const __m256i first = _mm256_add_epi16(set16(&r.firstStart[c][j]), _mm256_mullo_epi16(line, set16(&r.firstStep[c][j])));
    const __m256i second = _mm256_add_epi16(set16(&r.secondStart[c][j]), _mm256_mullo_epi16(onB, set16(&r.secondStep[c][j])));
    coord[c] = _mm512_castsi256_si512(_mm256_mask_blend_epi16(fromFirst, second, first));
  }
  const __m512i lineOffset = _mm512_castsi256_si512(offset);

  // Four lines at a time: lanes 0..7 are pixels 0..7 of the first, lanes 8..15 those of
  // the next, and so on.
  const __m512i lane = _mm512_set_epi16(31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13,
                                        12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
  const __m512i pixel = _mm512_and_si512(lane, _mm512_set1_epi16(7));
  const __m512i quadLine = _mm512_srli_epi16(lane, 3);
  __m512i perPixel[4];
  for (int c = kTexture ? 0 : 2; c < 4; ++c) perPixel[c] = _mm512_mullo_epi16(pixel, _mm512_set1_epi16(int16_t(r.pixelStep[c][j])));
  // Destination and environment offset of lane k side by side: the first 16 lanes, then the last.
  const __m512i low = _mm512_set_epi16(47, 15, 46, 14, 45, 13, 44, 12, 43, 11, 42, 10, 41, 9, 40, 8, 39, 7, 38, 6, 37,
                                       5, 36, 4, 35, 3, 34, 2, 33, 1, 32, 0);
  const __m512i high = _mm512_add_epi16(low, _mm512_set1_epi16(16));
  const __m512i byteHigh = _mm512_set1_epi16(int16_t(0xFF00));

  int n = list.n;
  for (int quad = 0; quad < lines; quad += 4) {
    const __m512i which = _mm512_add_epi16(quadLine, _mm512_set1_epi16(int16_t(quad)));
    // The map offset of two 8.8 accumulators: the row's integer part, then the column's.
    auto mapOffsets = [&](int row, int column) {
      const __m512i u = _mm512_add_epi16(_mm512_permutexvar_epi16(which, coord[row]), perPixel[row]);
      const __m512i v = _mm512_add_epi16(_mm512_permutexvar_epi16(which, coord[column]), perPixel[column]);
      return _mm512_ternarylogic_epi32(u, _mm512_srli_epi16(v, 8), byteHigh, 0xE4);
    };
    const __m512i destination = _mm512_add_epi16(_mm512_permutexvar_epi16(which, lineOffset), pixel);
    const __m512i env = mapOffsets(2, 3);
    const __m512i first = _mm512_permutex2var_epi16(destination, low, env);
    const __m512i second = _mm512_permutex2var_epi16(destination, high, env);
    const int at1 = n + counts[quad], at2 = at1 + counts[quad + 1], at3 = at2 + counts[quad + 2];
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(list.entry + 2 * n), _mm512_castsi512_si256(first));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(list.entry + 2 * at1), _mm512_extracti64x4_epi64(first, 1));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(list.entry + 2 * at2), _mm512_castsi512_si256(second));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(list.entry + 2 * at3), _mm512_extracti64x4_epi64(second, 1));
    if constexpr (kTexture) {
      const __m512i texel = mapOffsets(0, 1);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(list.texel + n), _mm512_castsi512_si128(texel));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(list.texel + at1), _mm512_extracti32x4_epi32(texel, 1));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(list.texel + at2), _mm512_extracti32x4_epi32(texel, 2));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(list.texel + at3), _mm512_extracti32x4_epi32(texel, 3));
    }
    n = at3 + counts[quad + 3];
  }
  list.n = n;
  return true;
}

}  // namespace

// One bit for each of the first count records that is drawn. Walking the set bits
// spares the walk a branch on each skipped face that the CPU cannot foresee.
inline uint64_t drawnFaces(const FaceRecords& r, int count) {
  static_assert(kFaceBatch == 64);
  uint64_t drawn = 0;
  for (int j = 0; j < count; j += 16) {
    const __mmask16 inBatch = count - j >= 16 ? __mmask16(0xFFFF) : __mmask16((1u << (count - j)) - 1);
    const __m512i action = _mm512_maskz_loadu_epi32(inBatch, r.action + j);
    drawn |= uint64_t(_mm512_mask_cmpneq_epi32_mask(inBatch, action, _mm512_set1_epi32(kSkipFace))) << j;
  }
  return drawn;
}

template <FillerKind Kind, bool CompressBytes>
void walkRecordsAvx512(const FaceRecords& r, int count, const Face* faces, const uint16_t* order,
                       const FillMaps& maps) {
  constexpr bool kTexture = Kind == FillerKind::Textured;
  PixelList<kTexture> list;
  TinyFaces tiny;
  layOutTinyFaces<kTexture>(r, count, tiny);
  int listed = 0;  // the tiny faces' entries already in the list
  for (uint64_t drawn = drawnFaces(r, count) & ~tiny.faces; drawn != 0; drawn &= drawn - 1) {
    const int j = __builtin_ctzll(drawn);
    if (tiny.n != listed) {
      const int before = tiny.before(j);
      listTinyLines(tiny, listed, before, list, maps);
      listed = before;
    }
    if (r.action[j] == kWalkFace && listSmallFace(r, j, list)) {
      if (list.n > kListFlush) list.draw(maps);
      continue;
    }
    list.draw(maps);  // the pixels before this face, which may cover them
    drawRecordAlone<Kind>(r, j, faces[order[j]], maps);
  }
  listTinyLines(tiny, listed, tiny.n, list, maps);
  list.draw(maps);
}

// The byte compress is a step of the bump walk only: both instances are the same code.
template void walkRecordsAvx512<FillerKind::Env, false>(const FaceRecords&, int, const Face*, const uint16_t*,
                                                        const FillMaps&);
template void walkRecordsAvx512<FillerKind::Textured, false>(const FaceRecords&, int, const Face*, const uint16_t*,
                                                             const FillMaps&);

}  // namespace raster
#endif
