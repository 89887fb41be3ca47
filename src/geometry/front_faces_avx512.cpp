// The per-face loops on the avx512 path, eight faces a vector: each face corner is one
// 8-byte read per vertex, of 64-bit lanes put together from the vertices' own pointers.
#if defined(__x86_64__)
// GCC 12's own AVX-512 headers pass an undefined vector to the unmasked forms and then
// warn that it may be used uninitialised; the intrinsics never read it.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>

#include <array>
#include <cstdint>
#include <type_traits>
#include <cstring>
#include <utility>

#include "assets/object.h"
#include "geometry/empty_faces.h"
#include "geometry/front_faces.h"

namespace {

// The 8 bytes at byteOffset in each of the given vertices, vertex j in lane j.
inline __m512i vertexWords(const ScreenVertex* const v[8], int byteOffset) {
  const auto at = [&](int j) {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(reinterpret_cast<const uint8_t*>(v[j]) + byteOffset));
  };
  const auto pair = [&](int j) { return _mm_unpacklo_epi64(at(j), at(j + 1)); };
  const __m256i low = _mm256_inserti128_si256(_mm256_castsi128_si256(pair(0)), pair(2), 1);
  const __m256i high = _mm256_inserti128_si256(_mm256_castsi128_si256(pair(4)), pair(6), 1);
  return _mm512_inserti64x4(_mm512_castsi256_si512(low), high, 1);
}

// Vertex k of each of eight faces.
struct Corners {
  const ScreenVertex* v[8];
};

inline Corners corners(const Face* faces, int k) {
  Corners c;
  for (int j = 0; j < 8; ++j) c.v[j] = faces[j].v[k];
  return c;
}

inline __m512i cornerWords(const Face* faces, int k) { return vertexWords(corners(faces, k).v, 0); }

// A vertex's x, y, z, tu as 16-bit words of one lane: x sign-extended in the low half
// of the lane and z in the high half; y in the low half of the other.
struct VertexLanes {
  __m512i xz, y;
};

inline VertexLanes vertexLanes(__m512i words) {
  return {_mm512_srai_epi32(_mm512_slli_epi32(words, 16), 16), _mm512_srai_epi32(words, 16)};
}

// Twice the signed area of each face, in 64 bits: the differences need 17 bits each and
// vpmuldq multiplies the low 32 bits of each lane, signed, into all 64.
inline __mmask8 frontLanes(const VertexLanes& a, const VertexLanes& b, const VertexLanes& c) {
  const __m512i t = _mm512_sub_epi64(_mm512_mul_epi32(_mm512_sub_epi32(b.xz, a.xz), _mm512_sub_epi32(a.y, c.y)),
                                     _mm512_mul_epi32(_mm512_sub_epi32(b.y, a.y), _mm512_sub_epi32(a.xz, c.xz)));
  return _mm512_cmpge_epi64_mask(t, _mm512_setzero_si512());
}

// z >> 11 of a vertex: z * 2^32 plus a low half below 2^32, shifted right by 32 + 11,
// is the floor of z / 2048 like the 16-bit arithmetic shift.
inline __m512i depthStep(const VertexLanes& v) { return _mm512_srai_epi64(v.xz, 43); }

constexpr int kVertexWords = 7;   // x, y, z, tu, tv, eu, ev
constexpr int kStreamWords = 32;  // words of the vertex array a vector
static_assert(sizeof(ScreenVertex) == kVertexWords * sizeof(int16_t));

// The 8 bytes at each of eight addresses, the one at[j] in lane j.
inline __m512i wordsAt(const uint8_t* const at[8]) {
  const auto load = [&](int j) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(at[j])); };
  const auto pair = [&](int j) { return _mm_unpacklo_epi64(load(j), load(j + 1)); };
  const __m256i low = _mm256_inserti128_si256(_mm256_castsi128_si256(pair(0)), pair(2), 1);
  const __m256i high = _mm256_inserti128_si256(_mm256_castsi128_si256(pair(4)), pair(6), 1);
  return _mm512_inserti64x4(_mm512_castsi256_si512(low), high, 1);
}

// For vector r of seven (the pattern repeats as 7 * 32 words hold 32 whole vertices):
// the words that are field 2 (z) and field 3 (tu) of their vertex.
struct FieldMasks {
  uint32_t z[kVertexWords], tu[kVertexWords];
};

constexpr FieldMasks fieldMasks() {
  FieldMasks masks{};
  for (int r = 0; r < kVertexWords; ++r)
    for (int i = 0; i < kStreamWords; ++i) {
      const int field = (kStreamWords * r + i) % kVertexWords;
      if (field == 2) masks.z[r] |= 1u << i;
      if (field == 3) masks.tu[r] |= 1u << i;
    }
  return masks;
}

constexpr FieldMasks kFieldMasks = fieldMasks();

// Copies the vertices word for word into copy, but for each vertex's z and tu, which
// become the target offset uint16(x + 320 * (y & 255)) and the map offset
// (ev & 255) * 256 + (eu & 255). The vertices are one stream of words: each word is
// combined with the next one (x with y, eu with ev) and the results are moved two
// words on (to z) or two words back (to tu). Seven vectors hold 32 whole vertices, so
// the fields' places repeat with them; copy is written in whole groups of seven.
class DotCopier {
 public:
  DotCopier(const ScreenVertex* vertices, int count)
      : words_(reinterpret_cast<const int16_t*>(vertices)), total_(count * kVertexWords) {}

  void copyTo(int16_t* copy) {
    const int groups = (total_ + kGroupWords - 1) / kGroupWords;
    // Groups whose reads, two vectors ahead, all lie inside the stream.
    int whole = (total_ / kStreamWords - 2) / kVertexWords;
    if (whole < 0) whole = 0;
    if (whole > groups) whole = groups;
    here_ = streamAt<true>(0), next_ = streamAt<true>(1);
    combined(here_, next_, offset_, mapOffset_);
    lastOffset_ = _mm512_setzero_si512();
    int g = 0;
    for (; g < whole; ++g) group<false>(g, copy, std::make_integer_sequence<int, kVertexWords>());
    for (; g < groups; ++g) group<true>(g, copy, std::make_integer_sequence<int, kVertexWords>());
  }

 private:
  static constexpr int kGroupWords = kVertexWords * kStreamWords;

  // Vector j of the stream; with masked reads, zeros past its end.
  template <bool kMasked>
  __m512i streamAt(int j) const {
    if (!kMasked) return _mm512_loadu_si512(words_ + kStreamWords * j);
    const int left = total_ - kStreamWords * j;
    const __mmask32 valid = left >= kStreamWords ? ~0u : left <= 0 ? 0u : (1u << left) - 1;
    return _mm512_maskz_loadu_epi16(valid, words_ + kStreamWords * j);
  }

  // At each word, the target offset of it and the next word as x and y, and their map
  // offset as eu and ev. 16-bit lanes: the sums and products are wanted modulo 65536.
  static void combined(__m512i here, __m512i next, __m512i& offset, __m512i& mapOffset) {
    const __m512i nextWord = _mm512_set_epi16(32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15,
                                              14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1);
    const __m512i low = _mm512_set1_epi16(0xFF);
    const __m512i following = _mm512_permutex2var_epi16(here, nextWord, next);
    offset = _mm512_add_epi16(here, _mm512_mullo_epi16(_mm512_and_si512(following, low), _mm512_set1_epi16(320)));
    // following << 8 | here & 255
    mapOffset = _mm512_ternarylogic_epi32(_mm512_slli_epi16(following, 8), here, low, 0xF8);
  }

  template <bool kMasked, int... r>
  void group(int g, int16_t* copy, std::integer_sequence<int, r...>) {
    (vector<kMasked, r>(kVertexWords * g + r, copy), ...);
  }

  template <bool kMasked, int r>
  void vector(int j, int16_t* copy) {
    const __m512i after = streamAt<kMasked>(j + 2);
    __m512i nextOffset, nextMapOffset;
    combined(next_, after, nextOffset, nextMapOffset);
    __m512i out = _mm512_mask_blend_epi16(kFieldMasks.z[r], here_, _mm512_alignr_epi32(offset_, lastOffset_, 15));
    out = _mm512_mask_blend_epi16(kFieldMasks.tu[r], out, _mm512_alignr_epi32(nextMapOffset, mapOffset_, 1));
    _mm512_store_si512(copy + kStreamWords * j, out);
    lastOffset_ = offset_, offset_ = nextOffset, mapOffset_ = nextMapOffset;
    here_ = next_, next_ = after;
  }

  const int16_t* words_;
  int total_;
  __m512i here_, next_, offset_, mapOffset_, lastOffset_;
};

// Room for the copy of every vertex the object can have, in whole groups of seven vectors.
constexpr int kCopyWords = (kVertexLimit + kStreamWords - 1) / kStreamWords * kVertexWords * kStreamWords;

}  // namespace

namespace {

inline __m512i entriesOf(const VertexLanes& a, const VertexLanes& b, const VertexLanes& c, __m512i index) {
  const __m512i bin = _mm512_add_epi64(_mm512_add_epi64(depthStep(a), depthStep(b)),
                                       _mm512_add_epi64(depthStep(c), _mm512_set1_epi64(40)));
  return _mm512_or_si512(index, _mm512_slli_epi64(bin, 16));
}

// The lanes of isFront packed, as 32-bit values, to at.
inline void appendFront(__mmask8 isFront, __m512i lanes, uint32_t* at) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), _mm256_maskz_compress_epi32(isFront, _mm512_cvtepi64_epi32(lanes)));
}

// Word w of each dword of two vectors, 16 dwords each: dword j of the first in word j, of the second in word 16 + j.
constexpr std::array<uint16_t, 32> wordOfDwords(int w) {
  std::array<uint16_t, 32> index{};
  for (int lane = 0; lane < 32; ++lane) index[size_t(lane)] = uint16_t(2 * lane + w);
  return index;
}
constexpr std::array<uint16_t, 32> kXOfDwords = wordOfDwords(0), kYOfDwords = wordOfDwords(1);

using EmptyLanes = empty_faces::Lanes<32>::Signed;

// Marks kEmptyFace on the entries front[0..fronts) whose corners say they draw nothing, 32 at a time.
void markEmpty(const empty_faces::FrontCorners& corners, uint32_t* front, int fronts) {
  const __m512i xOfDwords = _mm512_loadu_si512(kXOfDwords.data()), yOfDwords = _mm512_loadu_si512(kYOfDwords.data());
  const __m512i emptyBit = _mm512_set1_epi32(kEmptyFace);
  for (int f = 0; f < fronts; f += 32) {
    EmptyLanes x[3], y[3];
    for (int k = 0; k < 3; ++k) {
      const __m512i low = _mm512_load_si512(corners.xy[k] + f), high = _mm512_load_si512(corners.xy[k] + f + 16);
      x[k] = EmptyLanes(_mm512_permutex2var_epi16(low, xOfDwords, high));
      y[k] = EmptyLanes(_mm512_permutex2var_epi16(low, yOfDwords, high));
    }
    const int left = fronts - f;
    const __mmask32 inList = left >= 32 ? ~__mmask32(0) : (__mmask32(1) << left) - 1;
    const __mmask32 empty = _mm512_movepi16_mask(__m512i(empty_faces::emptyFaces<32>(x, y))) & inList;
    for (int h = 0; h < 2; ++h) {
      uint32_t* const at = front + f + 16 * h;
      const __mmask16 mark = __mmask16(empty >> (16 * h));
      _mm512_mask_storeu_epi32(at, mark, _mm512_or_si512(_mm512_maskz_loadu_epi32(mark, at), emptyBit));
    }
  }
}

template <bool MarkEmpty>
int listFronts(const Face* faces, int count, uint32_t* front) {
  // With MarkEmpty, the corners' x and y of each front face the loop lists, as it has them
  // (without, no room is taken for them).
  std::conditional_t<MarkEmpty, empty_faces::FrontCorners, empty_faces::NoCorners> corners;
  int fronts = 0;
  __m512i index = _mm512_setr_epi64(0, 1, 2, 3, 4, 5, 6, 7);
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    __m512i words[3];
    for (int k = 0; k < 3; ++k) words[k] = cornerWords(faces + i, k);
    const VertexLanes a = vertexLanes(words[0]), b = vertexLanes(words[1]), c = vertexLanes(words[2]);
    const __mmask8 isFront = frontLanes(a, b, c);
    appendFront(isFront, entriesOf(a, b, c, index), front + fronts);
    if constexpr (MarkEmpty)
      for (int k = 0; k < 3; ++k) appendFront(isFront, words[k], corners.xy[k] + fronts);
    fronts += __builtin_popcount(isFront);
    index = _mm512_add_epi64(index, _mm512_set1_epi64(8));
  }
  const int listed = fronts;
  fronts += listFrontFacesFrom(faces, i, count, front + fronts);
  if constexpr (MarkEmpty) {
    corners.fill(faces, front, listed, fronts);
    markEmpty(corners, front, fronts);
  }
  return fronts;
}

}  // namespace

int listFrontFacesAvx512(const Face* faces, int count, uint32_t* front) { return listFronts<false>(faces, count, front); }

int listFrontFacesMarkingEmptyAvx512(const Face* faces, int count, uint32_t* front) {
  return listFronts<true>(faces, count, front);
}

void plotFrontDotsAvx512(const Object& object, const uint8_t* map, uint8_t* target) {
  // A copy of the screen vertices in which each vertex's dot word takes the place of
  // its z and tu, so that one 8-byte read at the vertex's offset brings x, y and the dot.
  alignas(64) int16_t copy[kCopyWords];
  DotCopier(object.screenVertices, object.vertexCount).copyTo(copy);
  const auto* const vertexBytes = reinterpret_cast<const uint8_t*>(object.screenVertices);
  const auto* const copyBytes = reinterpret_cast<const uint8_t*>(copy);
  // The copy's distance from the vertices, added to each vertex pointer in its address.
  const uintptr_t toCopy = reinterpret_cast<uintptr_t>(copyBytes) - reinterpret_cast<uintptr_t>(vertexBytes);
  const auto inCopy = [&](const ScreenVertex* v) { return reinterpret_cast<const uint8_t*>(reinterpret_cast<uintptr_t>(v) + toCopy); };

  // The dots of each vertex of the front faces in three lists, each in face order.
  uint32_t dots[3][kFaceLimit + kFrontListSlack];
  const Face* const faces = object.faces;
  const int count = object.faceCount;
  int fronts = 0;
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    __m512i words[3];
    for (int k = 0; k < 3; ++k) {
      const Corners c = corners(faces + i, k);
      const uint8_t* at[8];
      for (int j = 0; j < 8; ++j) at[j] = inCopy(c.v[j]);
      words[k] = wordsAt(at);
    }
    const __mmask8 isFront = frontLanes(vertexLanes(words[0]), vertexLanes(words[1]), vertexLanes(words[2]));
    for (int k = 0; k < 3; ++k)
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(dots[k] + fronts),
                          _mm256_maskz_compress_epi32(isFront, _mm512_cvtepi64_epi32(_mm512_srli_epi64(words[k], 32))));
    fronts += __builtin_popcount(isFront);
  }
  for (int f = 0; f < fronts; ++f)
    for (const uint32_t* list : dots) target[list[f] & 0xFFFF] = map[list[f] >> 16];
  plotFrontDotsOf(faces + i, count - i, map, target);
}

#endif
