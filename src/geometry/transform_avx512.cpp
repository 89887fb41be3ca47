// transformObject's vertex loop compiled for the avx512 path. Its second pass works on
// 32 vertices at a time: the sphere-table look-ups are word permutes of the table
// held in registers, and the seven words of each screen vertex are permuted into
// place and stored through a mask that leaves tu and tv as they are.
#if defined(__x86_64__)
// GCC 12's own AVX-512 headers pass an undefined vector to the unmasked forms and then
// warn that it may be used uninitialised; the intrinsics never read it.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>

#include <cstddef>

#include "geometry/transform_two_passes.h"

namespace {

constexpr int kGroup = 32;  // vertices a group: 7 vectors of 32 words
constexpr int kWords = 7;   // x, y, z, tu, tv, eu, ev
static_assert(sizeof(ScreenVertex) == kWords * sizeof(int16_t) && offsetof(ScreenVertex, tu) == 6 &&
              offsetof(ScreenVertex, eu) == 10);

// For word i of output vector j of a group (vertex (32j + i) / 7, field (32j + i) % 7):
// where it comes from in x|y, z|eu or ev, and which of them (or none, for tu and tv).
struct GroupLayout {
  int16_t fromXY[kWords][kGroup], fromZEu[kWords][kGroup], fromEv[kWords][kGroup];
  uint32_t pickZEu[kWords], pickEv[kWords], written[kWords];
};

constexpr GroupLayout groupLayout() {
  GroupLayout layout{};
  for (int j = 0; j < kWords; ++j)
    for (int i = 0; i < kGroup; ++i) {
      const int vertex = (kGroup * j + i) / kWords, field = (kGroup * j + i) % kWords;
      const uint32_t bit = 1u << i;
      layout.fromXY[j][i] = int16_t(field == 1 ? kGroup + vertex : vertex);
      layout.fromZEu[j][i] = int16_t(field == 5 ? kGroup + vertex : vertex);
      layout.fromEv[j][i] = int16_t(vertex);
      if (field == 2 || field == 5) layout.pickZEu[j] |= bit;
      if (field == 6) layout.pickEv[j] |= bit;
      if (field != 3 && field != 4) layout.written[j] |= bit;
    }
  return layout;
}

alignas(64) constexpr GroupLayout kLayout = groupLayout();

inline __m512i loadWords(const int16_t* p) { return _mm512_loadu_si512(p); }

// The 256 entries of the sphere table in eight vectors; an index picks its entry with
// two-table permutes of 64 entries and its bits 6 and 7.
struct SphereLookup {
  __m512i part[8];

  explicit SphereLookup(const int16_t* table) {
    for (int p = 0; p < 8; ++p) part[p] = loadWords(table + kGroup * p);
  }

  __m512i operator()(__m512i index) const {
    const __mmask32 bit6 = _mm512_test_epi16_mask(index, _mm512_set1_epi16(64));
    const __mmask32 bit7 = _mm512_test_epi16_mask(index, _mm512_set1_epi16(128));
    const __m512i low = _mm512_mask_blend_epi16(bit6, _mm512_permutex2var_epi16(part[0], index, part[1]),
                                                _mm512_permutex2var_epi16(part[2], index, part[3]));
    const __m512i high = _mm512_mask_blend_epi16(bit6, _mm512_permutex2var_epi16(part[4], index, part[5]),
                                                 _mm512_permutex2var_epi16(part[6], index, part[7]));
    return _mm512_mask_blend_epi16(bit7, low, high);
  }
};

// Screen vertices out[0..count) of a group from its columns; tu and tv stay.
inline void storeGroup(const __m512i columns[5], int count, ScreenVertex* out) {
  const __m512i &x = columns[0], &y = columns[1], &z = columns[2], &eu = columns[3], &ev = columns[4];
  auto* words = reinterpret_cast<int16_t*>(out);
  const int valid = kWords * count;  // words of the group to write
  for (int j = 0; j < kWords; ++j) {
    const int left = valid - kGroup * j;
    if (left <= 0) break;
    const uint32_t inGroup = left >= kGroup ? ~0u : (1u << left) - 1;
    __m512i w = _mm512_permutex2var_epi16(x, loadWords(kLayout.fromXY[j]), y);
    w = _mm512_mask_blend_epi16(kLayout.pickZEu[j], w, _mm512_permutex2var_epi16(z, loadWords(kLayout.fromZEu[j]), eu));
    w = _mm512_mask_blend_epi16(kLayout.pickEv[j], w, _mm512_permutexvar_epi16(loadWords(kLayout.fromEv[j]), ev));
    _mm512_mask_storeu_epi16(words + kGroup * j, kLayout.written[j] & inGroup, w);
  }
}

}  // namespace

void transformVerticesAvx512(const TransformInputs& in, ScreenVertex* out, ScreenRect& rect) {
  alignas(64) int16_t sx[kBatch], sy[kBatch], depth[kBatch], uIndex[kBatch], vIndex[kBatch];
  const SphereLookup sphere(in.sphereTable);
  for (int first = 0; first < in.count; first += kBatch) {
    const int count = in.count - first < kBatch ? in.count - first : kBatch;
    projectBatch(in, first, count, sx, sy, depth, uIndex, vIndex, rect);
    // A group reaching past the last vertex reads zeros there.
    for (int k = count; k % kGroup != 0; ++k) sx[k] = sy[k] = depth[k] = uIndex[k] = vIndex[k] = 0;
    for (int k = 0; k < count; k += kGroup) {
      const __m512i columns[5] = {loadWords(sx + k), loadWords(sy + k), loadWords(depth + k),
                                  sphere(loadWords(uIndex + k)), sphere(loadWords(vIndex + k))};
      storeGroup(columns, count - k < kGroup ? count - k : kGroup, out + first + k);
    }
  }
}
#endif
