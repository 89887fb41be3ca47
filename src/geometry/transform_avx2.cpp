// transformObject's vertex loop compiled for the avx2 path, in two passes over batches
// of vertices. Pass one works on 8 vertices a vector of 32-bit lanes: byte shuffles take
// the pairs x|y and y|z of each vertex out of the model words (so that vpmaddwd
// multiplies and adds a pair), and the rotations, the projection, the rectangle and the
// sphere-table indices follow in vectors. Pass two does the table look-ups and the
// stores of the screen vertices.
#if defined(__x86_64__)
#include <immintrin.h>

#include <cstring>

#include "geometry/transform_loops.h"

namespace {

constexpr int kBlock = 8;    // vertices a vector
constexpr int kBatch = 256;  // vertices a pass
static_assert(sizeof(ModelVertex) == 6 && sizeof(ModelNormal) == 6);

// The words of 8 vertices (48 bytes) as the pairs x|y and y|z of each. Each 128-bit half
// takes 4 vertices (24 bytes) from two overlapping 16-byte reads, at bytes 0 and 8 of them.
struct BlockPairs {
  __m256i xy, yz;

  explicit BlockPairs(const void* block) {
    const auto* bytes = static_cast<const uint8_t*>(block);
    const auto read = [&](int at) {
      return _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(bytes + 24 + at),
                                 reinterpret_cast<const __m128i*>(bytes + at));
    };
    const __m256i first = read(0), second = read(8);
    // Bytes of each vertex's pair in the first read and (-1: none) in the second, read at byte 8.
    const __m256i xyFirst = _mm256_setr_epi8(0, 1, 2, 3, 6, 7, 8, 9, 12, 13, 14, 15, -1, -1, -1, -1,  //
                                             0, 1, 2, 3, 6, 7, 8, 9, 12, 13, 14, 15, -1, -1, -1, -1);
    const __m256i xySecond = _mm256_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 10, 11, 12, 13,  //
                                              -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 10, 11, 12, 13);
    const __m256i yzFirst = _mm256_setr_epi8(2, 3, 4, 5, 8, 9, 10, 11, -1, -1, -1, -1, -1, -1, -1, -1,  //
                                             2, 3, 4, 5, 8, 9, 10, 11, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m256i yzSecond = _mm256_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, 6, 7, 8, 9, 12, 13, 14, 15,  //
                                              -1, -1, -1, -1, -1, -1, -1, -1, 6, 7, 8, 9, 12, 13, 14, 15);
    xy = _mm256_or_si256(_mm256_shuffle_epi8(first, xyFirst), _mm256_shuffle_epi8(second, xySecond));
    yz = _mm256_or_si256(_mm256_shuffle_epi8(first, yzFirst), _mm256_shuffle_epi8(second, yzSecond));
  }
};

// cos and sin in the word pairs that vpmaddwd multiplies with a pair a|b: a * low + b * high.
struct Rotation {
  __m256i cosXMinusSinX, sinXCosX, cosY0, sinY0, cosY, sinY;

  explicit Rotation(const TransformInputs& in)
      : cosXMinusSinX(pair(in.cosX, -in.sinX)),
        sinXCosX(pair(in.sinX, in.cosX)),
        cosY0(pair(in.cosY, 0)),
        sinY0(pair(in.sinY, 0)),
        cosY(_mm256_set1_epi32(in.cosY)),
        sinY(_mm256_set1_epi32(in.sinY)) {}

  static __m256i pair(int32_t low, int32_t high) {
    return _mm256_set1_epi32(int32_t(uint32_t(uint16_t(low)) | uint32_t(uint16_t(high)) << 16));
  }
};

inline __m256i shiftedRight8(__m256i v) { return _mm256_srai_epi32(v, 8); }
// The low 16 bits of each lane, sign-extended.
inline __m256i low16(__m256i v) { return _mm256_srai_epi32(_mm256_slli_epi32(v, 16), 16); }

// trunc(X / d) for |X| <= 32768 and 72 <= d <= 2127, from r = 1/d correctly rounded. The
// product X * r, rounded, is within 456 * 2^-24 + 2^-16 < 5e-5 of the quotient; a quotient
// that is not whole lies at least 1/d > 4.7e-4 below the next integer. So moving the
// product away from zero by 2^-12 (the sum rounded too) lifts a whole quotient that came
// out a little low back over its integer without lifting any other over the next one.
inline __m256i truncatedQuotient(__m256i x, __m256 r) {
  const __m256 xf = _mm256_cvtepi32_ps(x);
  const __m256 lift = _mm256_or_ps(_mm256_set1_ps(1.0f / 4096), _mm256_and_ps(xf, _mm256_set1_ps(-0.0f)));
  return _mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(xf, r), lift));
}

// The table index (c + 256) >> 1 of the low 16 bits of c, in 16 bits, kept inside the table's 0..255.
inline __m256i sphereIndices(__m256i component) {
  const __m256i index = _mm256_srai_epi32(_mm256_slli_epi32(_mm256_add_epi32(component, _mm256_set1_epi32(256)), 16), 17);
  return _mm256_min_epi32(_mm256_max_epi32(index, _mm256_setzero_si256()), _mm256_set1_epi32(255));
}

// Two 16-bit values to a lane: the low words of low, and of high in the high words.
inline __m256i wordPair(__m256i low, __m256i high) {
  return _mm256_blend_epi16(low, _mm256_slli_epi32(high, 16), 0xAA);
}

// Pass one's results, a 32-bit lane per vertex: x | y << 16, z, and the table indices u | v << 16.
struct Columns {
  alignas(32) uint32_t xy[kBatch], z[kBatch], uv[kBatch];
};

struct Bounds {
  __m256i minX, maxX, minY, maxY;

  void take(__m256i column, __m256i row) {
    minX = _mm256_min_epi32(minX, column), maxX = _mm256_max_epi32(maxX, column);
    minY = _mm256_min_epi32(minY, row), maxY = _mm256_max_epi32(maxY, row);
  }
};

inline void transformBlock(const void* vertices, const void* normals, const Rotation& r, __m256i distance,
                           Columns& columns, int at, Bounds& bounds, int valid) {
  const BlockPairs v(vertices);
  const __m256i y1 = shiftedRight8(_mm256_madd_epi16(v.yz, r.cosXMinusSinX));
  const __m256i z1 = shiftedRight8(_mm256_madd_epi16(v.yz, r.sinXCosX));
  const __m256i x2 = shiftedRight8(_mm256_sub_epi32(_mm256_madd_epi16(v.xy, r.cosY0), _mm256_mullo_epi32(z1, r.sinY)));
  const __m256i z2 = shiftedRight8(_mm256_add_epi32(_mm256_madd_epi16(v.xy, r.sinY0), _mm256_mullo_epi32(z1, r.cosY)));
  // The depth's high byte, as (int16 Z) >> 8, plus the distance: 72..2127.
  const __m256i d = _mm256_add_epi32(_mm256_srai_epi32(_mm256_slli_epi32(z2, 16), 24), distance);
  const __m256 reciprocalD = _mm256_div_ps(_mm256_set1_ps(1.0f), _mm256_cvtepi32_ps(d));
  __m256i column = _mm256_add_epi32(truncatedQuotient(low16(x2), reciprocalD), _mm256_set1_epi32(160));
  __m256i row = _mm256_add_epi32(truncatedQuotient(low16(y1), reciprocalD), _mm256_set1_epi32(100));

  const BlockPairs n(normals);
  const __m256i ny1 = shiftedRight8(_mm256_madd_epi16(n.yz, r.cosXMinusSinX));
  const __m256i nz1 = shiftedRight8(_mm256_madd_epi16(n.yz, r.sinXCosX));
  const __m256i nx2 = shiftedRight8(_mm256_sub_epi32(_mm256_madd_epi16(n.xy, r.cosY0), _mm256_mullo_epi32(nz1, r.sinY)));

  _mm256_store_si256(reinterpret_cast<__m256i*>(columns.xy + at), wordPair(column, row));
  _mm256_store_si256(reinterpret_cast<__m256i*>(columns.z + at), z2);
  _mm256_store_si256(reinterpret_cast<__m256i*>(columns.uv + at), wordPair(sphereIndices(nx2), sphereIndices(ny1)));
  if (valid < kBlock) {
    // The lanes past the last vertex take the first vertex's place and position.
    const __m256i inBlock = _mm256_cmpgt_epi32(_mm256_set1_epi32(valid), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    column = _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(column, _mm256_setzero_si256()), column, inBlock);
    row = _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(row, _mm256_setzero_si256()), row, inBlock);
  }
  // Columns and rows are truncated quotients plus 160 and 100: they fit in 16 bits.
  bounds.take(column, row);
}

int16_t lowest(__m256i v) {
  alignas(32) int32_t lanes[kBlock];
  _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), v);
  int32_t m = lanes[0];
  for (int32_t lane : lanes) m = lane < m ? lane : m;
  return int16_t(m);
}

int16_t highest(__m256i v) {
  alignas(32) int32_t lanes[kBlock];
  _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), v);
  int32_t m = lanes[0];
  for (int32_t lane : lanes) m = lane > m ? lane : m;
  return int16_t(m);
}

}  // namespace

void transformVerticesAvx2(const TransformInputs& in, ScreenVertex* out, ScreenRect& rect) {
  const Rotation rotation(in);
  const __m256i distance = _mm256_set1_epi32(in.viewDistance);
  Bounds bounds{_mm256_set1_epi32(rect.minX), _mm256_set1_epi32(rect.maxX), _mm256_set1_epi32(rect.minY),
                _mm256_set1_epi32(rect.maxY)};
  Columns columns;
  for (int first = 0; first < in.count; first += kBatch) {
    const int count = in.count - first < kBatch ? in.count - first : kBatch;
    for (int k = 0; k < count; k += kBlock) {
      const int valid = count - k < kBlock ? count - k : kBlock;
      if (valid == kBlock) {
        transformBlock(in.vertices + first + k, in.normals + first + k, rotation, distance, columns, k, bounds, valid);
      } else {
        // The last vertices, with zeros after them, so that no read passes the arrays' end.
        ModelVertex vertices[kBlock] = {};
        ModelNormal normals[kBlock] = {};
        std::memcpy(vertices, in.vertices + first + k, valid * sizeof *vertices);
        std::memcpy(normals, in.normals + first + k, valid * sizeof *normals);
        transformBlock(vertices, normals, rotation, distance, columns, k, bounds, valid);
      }
    }
    ScreenVertex* const batch = out + first;
    for (int k = 0; k < count; ++k) {
      batch[k].x = int16_t(columns.xy[k]);
      batch[k].y = int16_t(columns.xy[k] >> 16);
      batch[k].z = int16_t(columns.z[k]);
      batch[k].eu = in.sphereTable[columns.uv[k] & 0xFFFF];
      batch[k].ev = in.sphereTable[columns.uv[k] >> 16];
    }
  }
  rect.minX = lowest(bounds.minX), rect.maxX = highest(bounds.maxX);
  rect.minY = lowest(bounds.minY), rect.maxY = highest(bounds.maxY);
}
#endif
