// The small-face walk of the two fillers without bump mapping, compiled for the AVX2
// path. Each face's scanlines are laid out in 16-bit lanes (every quantity of the
// scalar walk wraps at 16 bits, so the lanes give the same values), then two lines at a
// time every line's 8 candidate pixels are stored unconditionally at the end of the
// pixel list, which advances by the line's span. The list is then drawn pixel by pixel.
#if defined(__x86_64__)
#include <immintrin.h>

#include <cstdint>

#include "raster/pixel_list.h"
#include "raster/record_walk.h"

namespace raster {
namespace {

inline __m256i set16(const int32_t* p) { return _mm256_set1_epi16(int16_t(*p)); }

// The lanes of a where mask is set (all ones), else those of b.
inline __m256i select(__m256i mask, __m256i a, __m256i b) { return _mm256_blendv_epi8(b, a, mask); }

// Lanes a > b, as unsigned 16-bit numbers.
inline __m256i greaterUnsigned(__m256i a, __m256i b) {
  const __m256i bias = _mm256_set1_epi16(int16_t(0x8000));
  return _mm256_cmpgt_epi16(_mm256_xor_si256(a, bias), _mm256_xor_si256(b, bias));
}

// Lines q and q + 1 (q even) of a vector of 16 lines: line q in the low 8 lanes, line
// q + 1 in the high 8.
inline __m256i linePair(__m256i lines, int q) {
  const __m256i bothLines = _mm256_permutevar8x32_epi32(lines, _mm256_set1_epi32(q >> 1));
  const __m256i pick = _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1,  //
                                        2, 3, 2, 3, 2, 3, 2, 3, 2, 3, 2, 3, 2, 3, 2, 3);
  return _mm256_shuffle_epi8(bothLines, pick);
}

// Adds face j to the list; false when it is not small (or its spans reach past the
// end of the target).
template <bool kTexture>
inline bool listSmallFace(const FaceRecords& r, int j, PixelList<kTexture>& list) {
  const int lines = r.linesA[j] + r.linesB[j];
  if (lines > 16) return false;
  const __m256i line = _mm256_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  const __m256i linesA = set16(&r.linesA[j]);
  const __m256i onEdgeA = _mm256_cmpgt_epi16(linesA, line);
  const __m256i onFace = _mm256_cmpgt_epi16(_mm256_set1_epi16(int16_t(lines)), line);
  const __m256i onB = _mm256_sub_epi16(line, linesA);  // the line's number on edge B
  const __m256i leftIsLong = _mm256_set1_epi16(r.leftIsLong[j] != 0 ? -1 : 0);

  // The edges' x on every line: the long edge goes on, the short side is edge A, then B.
  const __m256i longX = _mm256_add_epi16(set16(&r.longX[j]), _mm256_mullo_epi16(line, set16(&r.longStep[j])));
  const __m256i aX = _mm256_add_epi16(set16(&r.aX[j]), _mm256_mullo_epi16(line, set16(&r.aStep[j])));
  const __m256i bX = _mm256_add_epi16(set16(&r.bX[j]), _mm256_mullo_epi16(onB, set16(&r.bStep[j])));
  const __m256i shortX = select(onEdgeA, aX, bX);
  const __m256i leftX = select(leftIsLong, longX, shortX);
  const __m256i rightX = select(leftIsLong, shortX, longX);
  const __m256i start = _mm256_srai_epi16(leftX, 6);  // floor division by 64
  const __m256i count = _mm256_sub_epi16(_mm256_srai_epi16(rightX, 6), start);
  const __m256i rowStart = _mm256_add_epi16(
      set16(&r.row[j]), _mm256_setr_epi16(0, 320, 640, 960, 1280, 1600, 1920, 2240, 2560, 2880, 3200, 3520, 3840,
                                          4160, 4480, 4800));
  const __m256i offset = _mm256_add_epi16(rowStart, start);
  const __m256i drawn = _mm256_and_si256(onFace, _mm256_cmpgt_epi16(count, _mm256_setzero_si256()));
  // Spans of more than 8 pixels, or reaching past the end of the target (offset + count
  // above 65536), take the scalar walk.
  const __m256i tooLong = _mm256_cmpgt_epi16(count, _mm256_set1_epi16(8));
  const __m256i pastEnd = greaterUnsigned(offset, _mm256_sub_epi16(_mm256_setzero_si256(), count));
  if (!_mm256_testz_si256(drawn, _mm256_or_si256(tooLong, pastEnd))) return false;
  alignas(32) int16_t counts[16];
  _mm256_store_si256(reinterpret_cast<__m256i*>(counts), _mm256_and_si256(drawn, count));

  // The left side's coordinates on every line: from its first edge, or on edge B afresh.
  const __m256i fromFirst = _mm256_or_si256(onEdgeA, leftIsLong);
  const __m256i pixel = _mm256_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7);
  __m256i coord[4], perPixel[4];
  for (int c = kTexture ? 0 : 2; c < 4; ++c) {
    const __m256i first = _mm256_add_epi16(set16(&r.firstStart[c][j]), _mm256_mullo_epi16(line, set16(&r.firstStep[c][j])));
    const __m256i second = _mm256_add_epi16(set16(&r.secondStart[c][j]), _mm256_mullo_epi16(onB, set16(&r.secondStep[c][j])));
    coord[c] = select(fromFirst, first, second);
    perPixel[c] = _mm256_mullo_epi16(pixel, set16(&r.pixelStep[c][j]));
  }
  const __m256i byteHigh = _mm256_set1_epi16(int16_t(0xFF00));

  int n = list.n;
  for (int q = 0; q < lines; q += 2) {
    // The map offset of two 8.8 accumulators: the row's integer part, then the column's.
    auto mapOffsets = [&](int row, int column) {
      const __m256i u = _mm256_add_epi16(linePair(coord[row], q), perPixel[row]);
      const __m256i v = _mm256_add_epi16(linePair(coord[column], q), perPixel[column]);
      return _mm256_or_si256(_mm256_and_si256(u, byteHigh), _mm256_srli_epi16(v, 8));
    };
    const __m256i destination = _mm256_add_epi16(linePair(offset, q), pixel);
    const __m256i env = mapOffsets(2, 3);
    // Destination and environment offset side by side: pixels 0..3 of both lines, then 4..7.
    const __m256i low = _mm256_unpacklo_epi16(destination, env);
    const __m256i high = _mm256_unpackhi_epi16(destination, env);
    const int next = n + counts[q];
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(list.entry + 2 * n), _mm256_permute2x128_si256(low, high, 0x20));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(list.entry + 2 * next), _mm256_permute2x128_si256(low, high, 0x31));
    if constexpr (kTexture) {
      const __m256i texel = mapOffsets(0, 1);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(list.texel + n), _mm256_castsi256_si128(texel));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(list.texel + next), _mm256_extracti128_si256(texel, 1));
    }
    n = next + counts[q + 1];
  }
  list.n = n;
  return true;
}

// One bit for each of the first count records that is drawn. Walking the set bits
// spares the walk a branch on each skipped face that the CPU cannot foresee.
inline uint64_t drawnFaces(const FaceRecords& r, int count) {
  static_assert(kFaceBatch == 64);
  uint64_t skipped = 0;
  for (int j = 0; j < count; j += 8) {
    const __m256i action = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r.action + j));
    const __m256i skip = _mm256_cmpeq_epi32(action, _mm256_set1_epi32(kSkipFace));
    skipped |= uint64_t(unsigned(_mm256_movemask_ps(_mm256_castsi256_ps(skip)))) << j;
  }
  const uint64_t inBatch = count == 64 ? ~uint64_t(0) : (uint64_t(1) << count) - 1;
  return ~skipped & inBatch;
}

}  // namespace

template <FillerKind Kind>
void walkRecordsAvx2(const FaceRecords& r, int count, const Face* faces, const uint16_t* order, const FillMaps& maps) {
  constexpr bool kTexture = Kind == FillerKind::Textured;
  PixelList<kTexture> list;
  for (uint64_t drawn = drawnFaces(r, count); drawn != 0; drawn &= drawn - 1) {
    const int j = __builtin_ctzll(drawn);
    if (r.action[j] == kWalkFace && listSmallFace(r, j, list)) {
      if (list.n > kListFlush) list.draw(maps);
      continue;
    }
    list.draw(maps);  // the pixels before this face, which may cover them
    drawRecordAlone<Kind>(r, j, faces[order[j]], maps);
  }
  list.draw(maps);
}

template void walkRecordsAvx2<FillerKind::Env>(const FaceRecords&, int, const Face*, const uint16_t*, const FillMaps&);
template void walkRecordsAvx2<FillerKind::Textured>(const FaceRecords&, int, const Face*, const uint16_t*,
                                                    const FillMaps&);

}  // namespace raster
#endif
