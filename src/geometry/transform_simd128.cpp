// transformObject's vertex loop compiled for the simd128 path (SSE4.1 natively, the page's
// vector build for WebAssembly), in two passes over batches of vertices. Pass one works on
// 4 vertices a vector of 32-bit lanes: shuffles take the pairs x|y and y|z of each
// vertex out of the model words (so that pmaddwd multiplies and adds a pair), and the
// rotations, the projection (one division a vertex, for its reciprocal), the rectangle and
// the sphere-table indices follow in vectors. Pass two does the table look-ups and the
// stores of the screen vertices.
#if defined(__x86_64__) || defined(__wasm_simd128__)
#include <cstring>

#include "geometry/transform_loops.h"
#include "platform/vector128.h"

namespace {

constexpr int kBlock = 4;    // vertices a vector
constexpr int kBatch = 256;  // vertices a pass
static_assert(sizeof(ModelVertex) == 6 && sizeof(ModelNormal) == 6);

// The words of 4 vertices (24 bytes), x0 y0 z0 x1 ... z3, as the pairs x|y and y|z of each.
// Four overlapping reads, at words 0, 1, 3 and 4, hold each pair in their first or last
// 32-bit lane (x0|y0 and x2|y2 in the read at word 0, x1|y1 and x3|y3 in the one at word 3,
// the same for y|z from words 1 and 4); two unpacks and a blend gather them. Shuffles of
// these forms are one instruction each in V8 too, where a byte shuffle of two vectors takes
// two byte shuffles and their four-word masks made anew in every iteration.
struct BlockPairs {
  __m128i xy, yz;

  explicit BlockPairs(const void* block) {
    const auto* words = static_cast<const int16_t*>(block);
    const auto read = [words](int at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(words + at)); };
    xy = gather(read(0), read(3));
    yz = gather(read(1), read(4));
  }

  // Lanes 0 and 3 of a and b as a0, b0, a3, b3.
  static __m128i gather(__m128i a, __m128i b) {
    return _mm_blend_epi16(_mm_unpacklo_epi32(a, b), _mm_unpackhi_epi32(a, b), 0xF0);
  }
};

// cos and sin in the word pairs that pmaddwd multiplies with a pair a|b: a * low + b * high.
struct Rotation {
  __m128i cosXMinusSinX, sinXCosX, cosY0, sinY0, cosY, sinY;

  explicit Rotation(const TransformInputs& in)
      : cosXMinusSinX(pair(in.cosX, -in.sinX)),
        sinXCosX(pair(in.sinX, in.cosX)),
        cosY0(pair(in.cosY, 0)),
        sinY0(pair(in.sinY, 0)),
        cosY(_mm_set1_epi32(in.cosY)),
        sinY(_mm_set1_epi32(in.sinY)) {}

  static __m128i pair(int32_t low, int32_t high) {
    return _mm_set1_epi32(int32_t(uint32_t(uint16_t(low)) | uint32_t(uint16_t(high)) << 16));
  }
};

inline __m128i shiftedRight8(__m128i v) { return _mm_srai_epi32(v, 8); }
// The low 16 bits of each lane, sign-extended.
inline __m128i low16(__m128i v) { return _mm_srai_epi32(_mm_slli_epi32(v, 16), 16); }

// trunc(X / d) for |X| <= 32768 and 72 <= d <= 2127, from r = 1/d correctly rounded. The
// product X * r, rounded, is within 456 * 2^-24 + 2^-16 < 5e-5 of the quotient; a quotient
// that is not whole lies at least 1/d > 4.7e-4 below the next integer. So moving the
// product away from zero by 2^-12 (the sum rounded too) lifts a whole quotient that came
// out a little low back over its integer without lifting any other over the next one.
inline __m128i truncatedQuotient(__m128i x, __m128 r) {
  const __m128 xf = _mm_cvtepi32_ps(x);
  const __m128 lift = _mm_or_ps(_mm_set1_ps(1.0f / 4096), _mm_and_ps(xf, _mm_set1_ps(-0.0f)));
  return vector128::truncated(_mm_add_ps(_mm_mul_ps(xf, r), lift));
}

// The table index (c + 256) >> 1 of the low 16 bits of c, in 16 bits, kept inside the table's 0..255.
inline __m128i sphereIndices(__m128i component) {
  const __m128i index = _mm_srai_epi32(_mm_slli_epi32(_mm_add_epi32(component, _mm_set1_epi32(256)), 16), 17);
  return _mm_min_epi32(_mm_max_epi32(index, _mm_setzero_si128()), _mm_set1_epi32(255));
}

// Two 16-bit values to a lane: the low words of low, and of high in the high words.
inline __m128i wordPair(__m128i low, __m128i high) { return _mm_blend_epi16(low, _mm_slli_epi32(high, 16), 0xAA); }

// Pass one's results, a 32-bit lane per vertex: x | y << 16, z, and the table indices u | v << 16.
struct Columns {
  alignas(16) uint32_t xy[kBatch], z[kBatch], uv[kBatch];
};

struct Bounds {
  __m128i minX, maxX, minY, maxY;

  void take(__m128i column, __m128i row) {
    minX = _mm_min_epi32(minX, column), maxX = _mm_max_epi32(maxX, column);
    minY = _mm_min_epi32(minY, row), maxY = _mm_max_epi32(maxY, row);
  }
};

inline void transformBlock(const void* vertices, const void* normals, const Rotation& r, __m128i distance,
                           Columns& columns, int at, Bounds& bounds, int valid) {
  const BlockPairs v(vertices);
  const __m128i y1 = shiftedRight8(_mm_madd_epi16(v.yz, r.cosXMinusSinX));
  const __m128i z1 = shiftedRight8(_mm_madd_epi16(v.yz, r.sinXCosX));
  const __m128i x2 = shiftedRight8(_mm_sub_epi32(_mm_madd_epi16(v.xy, r.cosY0), _mm_mullo_epi32(z1, r.sinY)));
  const __m128i z2 = shiftedRight8(_mm_add_epi32(_mm_madd_epi16(v.xy, r.sinY0), _mm_mullo_epi32(z1, r.cosY)));
  // The depth's high byte, as (int16 Z) >> 8, plus the distance: 72..2127.
  const __m128i d = _mm_add_epi32(_mm_srai_epi32(_mm_slli_epi32(z2, 16), 24), distance);
  const __m128 reciprocalD = _mm_div_ps(_mm_set1_ps(1.0f), _mm_cvtepi32_ps(d));
  __m128i column = _mm_add_epi32(truncatedQuotient(low16(x2), reciprocalD), _mm_set1_epi32(160));
  __m128i row = _mm_add_epi32(truncatedQuotient(low16(y1), reciprocalD), _mm_set1_epi32(100));

  const BlockPairs n(normals);
  const __m128i ny1 = shiftedRight8(_mm_madd_epi16(n.yz, r.cosXMinusSinX));
  const __m128i nz1 = shiftedRight8(_mm_madd_epi16(n.yz, r.sinXCosX));
  const __m128i nx2 = shiftedRight8(_mm_sub_epi32(_mm_madd_epi16(n.xy, r.cosY0), _mm_mullo_epi32(nz1, r.sinY)));

  _mm_store_si128(reinterpret_cast<__m128i*>(columns.xy + at), wordPair(column, row));
  _mm_store_si128(reinterpret_cast<__m128i*>(columns.z + at), z2);
  _mm_store_si128(reinterpret_cast<__m128i*>(columns.uv + at), wordPair(sphereIndices(nx2), sphereIndices(ny1)));
  if (valid < kBlock) {
    // The lanes past the last vertex take the first vertex's place and position.
    const __m128i inBlock = _mm_cmpgt_epi32(_mm_set1_epi32(valid), _mm_setr_epi32(0, 1, 2, 3));
    column = vector128::select(inBlock, column, _mm_shuffle_epi32(column, 0));
    row = vector128::select(inBlock, row, _mm_shuffle_epi32(row, 0));
  }
  // Columns and rows are truncated quotients plus 160 and 100: they fit in 16 bits.
  bounds.take(column, row);
}

int16_t lowest(__m128i v) {
  alignas(16) int32_t lanes[kBlock];
  _mm_store_si128(reinterpret_cast<__m128i*>(lanes), v);
  int32_t m = lanes[0];
  for (int32_t lane : lanes) m = lane < m ? lane : m;
  return int16_t(m);
}

int16_t highest(__m128i v) {
  alignas(16) int32_t lanes[kBlock];
  _mm_store_si128(reinterpret_cast<__m128i*>(lanes), v);
  int32_t m = lanes[0];
  for (int32_t lane : lanes) m = lane > m ? lane : m;
  return int16_t(m);
}

}  // namespace

void transformVerticesSimd128(const TransformInputs& in, ScreenVertex* out, ScreenRect& rect) {
  const Rotation rotation(in);
  const __m128i distance = _mm_set1_epi32(in.viewDistance);
  Bounds bounds{_mm_set1_epi32(rect.minX), _mm_set1_epi32(rect.maxX), _mm_set1_epi32(rect.minY),
                _mm_set1_epi32(rect.maxY)};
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
