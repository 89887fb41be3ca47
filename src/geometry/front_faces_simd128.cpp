// The front-face list compiled for the simd128 path: SSE4.1 natively, WebAssembly's
// 128-bit vectors in the page's vector build. Four faces an iteration, two to a vector
// of 64-bit lanes (the area needs 64 bits), each face corner one 8-byte read of its
// vertex; the entries of the front ones packed by a byte shuffle from a table.
#if defined(__x86_64__) || defined(__wasm_simd128__)
#include <array>
#include <cstdint>

#include "geometry/front_faces.h"
#include "platform/vector128.h"

namespace {

// x, y, z, tu of corner k of faces[0] and faces[1], one face to a 64-bit lane.
inline __m128i cornerWords(const Face* faces, int k) {
  const auto at = [&](int j) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(faces[j].v[k])); };
  return _mm_unpacklo_epi64(at(0), at(1));
}

// A corner's words in 32-bit halves of each lane: x sign-extended in the low half and z
// in the high half; y in the low half of the other (tu above it, unused).
struct CornerLanes {
  __m128i xz, y;
};

inline CornerLanes cornerLanes(__m128i words) {
  return {_mm_srai_epi32(_mm_slli_epi32(words, 16), 16), _mm_srai_epi32(words, 16)};
}

// Of two faces: the front test as a 2-bit mask, and each entry (index | bin << 16) in
// the high half of its lane. The area is twice the signed one, in 64 bits: the multiply
// takes the low halves, signed, into the whole lane; its sign bit says it is negative.
struct TwoFaces {
  int front;
  __m128i entries;
};

inline TwoFaces twoFaces(const Face* faces, __m128i indexHigh) {
  const CornerLanes a = cornerLanes(cornerWords(faces, 0));
  const CornerLanes b = cornerLanes(cornerWords(faces, 1));
  const CornerLanes c = cornerLanes(cornerWords(faces, 2));
  const __m128i t = _mm_sub_epi64(_mm_mul_epi32(_mm_sub_epi32(b.xz, a.xz), _mm_sub_epi32(a.y, c.y)),
                                  _mm_mul_epi32(_mm_sub_epi32(b.y, a.y), _mm_sub_epi32(a.xz, c.xz)));
  const int front = ~_mm_movemask_pd(_mm_castsi128_pd(t)) & 3;
  // The arithmetic shifts of the high halves are the 16-bit z >> 11; the low halves are
  // summed too, and dropped.
  const __m128i bin = _mm_add_epi32(_mm_add_epi32(_mm_srai_epi32(a.xz, 11), _mm_srai_epi32(b.xz, 11)),
                                    _mm_add_epi32(_mm_srai_epi32(c.xz, 11), _mm_set1_epi32(40)));
  return {front, _mm_or_si128(_mm_slli_epi32(bin, 16), indexHigh)};
}

// For each 4-bit mask, the byte shuffle that packs the 32-bit lanes it selects to the front.
struct Packing {
  alignas(16) uint8_t bytes[16];
};
constexpr std::array<Packing, 16> packingTable() {
  std::array<Packing, 16> table{};
  for (int mask = 0; mask < 16; ++mask) {
    int n = 0;
    for (int lane = 0; lane < 4; ++lane)
      if (mask >> lane & 1) {
        for (int byte = 0; byte < 4; ++byte) table[size_t(mask)].bytes[4 * n + byte] = uint8_t(4 * lane + byte);
        ++n;
      }
  }
  return table;
}

constexpr std::array<Packing, 16> kPacking = packingTable();

}  // namespace

int listFrontFacesSimd128(const Face* faces, int count, uint32_t* front) {
  int fronts = 0;
  // Face indices in the high halves of the lanes, as the entries are built there.
  __m128i index = _mm_setr_epi32(0, 0, 0, 1);
  const __m128i two = _mm_setr_epi32(0, 2, 0, 2), four = _mm_setr_epi32(0, 4, 0, 4);
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    const TwoFaces low = twoFaces(faces + i, index);
    const TwoFaces high = twoFaces(faces + i + 2, _mm_add_epi32(index, two));
    // The high halves of both: faces i..i + 3 in order.
    const __m128i entries =
        _mm_castps_si128(_mm_shuffle_ps(_mm_castsi128_ps(low.entries), _mm_castsi128_ps(high.entries), 0xDD));
    const int mask = low.front | high.front << 2;
    const __m128i pack = _mm_load_si128(reinterpret_cast<const __m128i*>(kPacking[size_t(mask)].bytes));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(front + fronts), _mm_shuffle_epi8(entries, pack));
    fronts += __builtin_popcount(unsigned(mask));
    index = _mm_add_epi32(index, four);
  }
  return fronts + listFrontFacesFrom(faces, i, count, front + fronts);
}
#endif
