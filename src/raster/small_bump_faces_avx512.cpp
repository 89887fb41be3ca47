// The small-face walk of the two bump-mapped fillers, compiled for the AVX-512 path.
// Sixteen faces at a time are laid out scanline by scanline: each small face's (at
// most 16 scanlines, no span over 8 pixels) spans and left-side map coordinates. Each
// face's drawn pixels are then packed onto those of the faces before it, with their map
// offsets, 16 at a time (a group whose faces another walk does not draw at once, from
// the bits of its drawn pixels), and the pixels read and written one by one in their
// order. They are drawn before any face that another walk draws, so the
// target sees every pixel in the same order as the scalar walk writes it.
#if defined(__x86_64__)
// GCC 12's own AVX-512 headers pass an undefined vector to the unmasked forms and then
// warn that it is or may be used uninitialised; the intrinsics never read it.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#include <immintrin.h>

#include <cstdint>

#include "raster/face_lines_avx512.h"
#include "raster/record_walk.h"

namespace raster {
namespace {

// Two 8.8 map coordinates go in one 32-bit lane (pairOf), the row (tu or eu) in the high
// half and the column (tv or ev) in the low one.

// The map offset of each pair: the row's integer part (byte 3) as the high byte and
// the column's (byte 1) as the low one.
inline __m512i offsetsOf(__m512i pairs) {
  const __m512i pick = _mm512_broadcast_i32x4(
      _mm_setr_epi8(1, 3, -128, -128, 5, 7, -128, -128, 9, 11, -128, -128, 13, 15, -128, -128));
  return _mm512_shuffle_epi8(pairs, pick);
}

// The pixels packed so far, in drawing order. A face adds at most 128 and each step
// stores all 16 lanes, the packed ones first, so there is room for 144 past kHeld.
constexpr int kHeld = 512;
constexpr int kRoom = kHeld + 144;

struct HeldPixels {
  alignas(64) uint32_t place[kRoom];  // the offset in the target; the integer parts of ev and eu above it
  // The height samples' offsets (right, left, below, above), textured the texel's.
  alignas(64) uint32_t right[kRoom], left[kRoom], below[kRoom], above[kRoom];
  alignas(64) uint32_t texelAt[kRoom];
  // On the way to the colours: the slopes between the samples and the texel, then the
  // envMap offsets, the destinations and which pixels keep their level.
  alignas(64) int32_t slopes[kRoom];
  alignas(64) uint8_t texel[kRoom];
  alignas(64) uint16_t envAt[kRoom], target[kRoom];
  alignas(64) uint8_t keep[kRoom];
  alignas(64) uint16_t shadeRow[kRoom];
  int count = 0;
};

inline __m512i laneNumbers() { return _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15); }

// Sixteen faces of the records laid out at once, lane i being face first + i: on every
// scanline each face's span (where it starts in the target, the pixels it draws as a
// mask of up to 8 bits) and its left side's (tu, tv) and (eu, ev).
struct FaceGroup {
  __mmask16 held;    // the faces this walk draws: small, with pixels and no span past the end of the target
  __mmask16 others;  // those another walk draws
  __mmask16 deep;    // held faces that draw on a scanline past their fourth
  __mmask16 deeper;  // held faces that draw on a scanline past their eighth
  int lineEnd;       // the scanlines laid out; the rows past them are stale
  alignas(64) int32_t offset[16][16];
  alignas(64) uint32_t texture[16][16], env[16][16];
  alignas(64) int32_t masks[16][16];
  alignas(64) int32_t pairs[16];  // the pairs of scanlines up to the last one drawn
  alignas(64) uint32_t across[16], down[16], envAcross[16];  // (tu, tv) a pixel across and straight down; (eu, ev) across
};

inline __m512i pairAt(const int32_t (&row)[kFaceBatch], const int32_t (&column)[kFaceBatch], int first) {
  return pairOf(_mm512_loadu_si512(row + first), _mm512_loadu_si512(column + first));
}

// Lays out the faces first .. first + 15 that the records walk (those past count or
// not walked are not small).
void layOutGroup(const FaceRecords& r, int first, int count, FaceGroup& g) {
  const auto at = [first](const int32_t(&field)[kFaceBatch]) { return _mm512_loadu_si512(field + first); };
  const __m512i lane = laneNumbers();
  const __mmask16 inBatch = _mm512_cmplt_epi32_mask(lane, _mm512_set1_epi32(count - first));
  const __mmask16 walked = _mm512_mask_cmpeq_epi32_mask(inBatch, at(r.action), _mm512_set1_epi32(kWalkFace)) &
                           _mm512_testn_epi32_mask(at(r.bumpDrops), at(r.bumpDrops));
  FaceEdges edges(r, first);
  __mmask16 small = _mm512_mask_cmple_epi32_mask(walked, edges.lines, _mm512_set1_epi32(16));
  const int lineCount = small ? _mm512_mask_reduce_max_epi32(small, edges.lines) : 0;

  // Running coordinates, each line's one step on from the last; the second ones start
  // as far back as edge A is long, as edge B does.
  const __m512i linesATwice = pairOf(edges.linesA, edges.linesA);
  struct Side {
    __m512i first, firstStep, second, secondStep;
  };
  const auto side = [&](int c) {
    const __m512i secondStep = pairAt(r.secondStep[c], r.secondStep[c + 1], first);
    return Side{pairAt(r.firstStart[c], r.firstStart[c + 1], first), pairAt(r.firstStep[c], r.firstStep[c + 1], first),
                _mm512_sub_epi16(pairAt(r.secondStart[c], r.secondStart[c + 1], first),
                                 _mm512_mullo_epi16(linesATwice, secondStep)),
                secondStep};
  };
  Side texture = side(0), env = side(2);
  const __m512i zero = _mm512_setzero_si512(), ones = _mm512_set1_epi32(1);

  __m512i lastDrawn = zero;
  __mmask16 tooWide = 0;
  // Every line up to the group's last, and one more so each face's last pair is whole.
  for (int line = 0; line < ((lineCount + 1) & ~1); ++line) {
    const FaceLine l = edges.line(line);
    const __mmask16 drawn =
        _mm512_mask_cmpgt_epi32_mask(_mm512_mask_cmpgt_epi32_mask(small, edges.lines, _mm512_set1_epi32(line)), l.span, zero);
    // Spans this walk cannot take go to the scalar walk.
    tooWide |= tooWideOrPastEnd(drawn, l);
    lastDrawn = _mm512_mask_mov_epi32(lastDrawn, drawn, _mm512_set1_epi32(line + 1));
    _mm512_store_si512(g.offset[line], l.offset);
    _mm512_store_si512(g.masks[line], _mm512_maskz_sub_epi32(drawn, _mm512_sllv_epi32(ones, l.span), ones));
    // The left side's coordinates: from its first edge, or on edge B afresh.
    const __mmask16 fromFirst = edges.leftIsLong | l.onEdgeA;
    _mm512_store_si512(g.texture[line], _mm512_mask_blend_epi32(fromFirst, texture.second, texture.first));
    _mm512_store_si512(g.env[line], _mm512_mask_blend_epi32(fromFirst, env.second, env.first));
    edges.step();
    for (Side* s : {&texture, &env}) {
      s->first = _mm512_add_epi16(s->first, s->firstStep);
      s->second = _mm512_add_epi16(s->second, s->secondStep);
    }
  }
  small &= ~tooWide;
  g.held = _mm512_mask_cmpgt_epi32_mask(small, lastDrawn, zero);
  g.deep = _mm512_mask_cmpgt_epi32_mask(g.held, lastDrawn, _mm512_set1_epi32(4));
  g.deeper = _mm512_mask_cmpgt_epi32_mask(g.held, lastDrawn, _mm512_set1_epi32(8));
  g.lineEnd = (lineCount + 1) & ~1;
  g.others = __mmask16((walked & ~small) | _mm512_mask_cmpeq_epi32_mask(inBatch, at(r.action), _mm512_set1_epi32(kFaceByFiller)));
  _mm512_store_si512(g.pairs, _mm512_srli_epi32(_mm512_add_epi32(lastDrawn, ones), 1));
  _mm512_store_si512(g.across, pairAt(r.pixelStep[0], r.pixelStep[1], first));
  _mm512_store_si512(g.down, pairAt(r.downStep[0], r.downStep[1], first));
  _mm512_store_si512(g.envAcross, pairAt(r.pixelStep[2], r.pixelStep[3], first));
}

// Stores the map offsets of 16 pixels at their (tu, tv) pairs and their faces' steps at
// held's entry at: put(field, values) stores values at field + at.
template <bool kTextured, class Put>
[[gnu::always_inline]] inline void keepOffsets(HeldPixels& held, int at, const Put& put, __m512i texture,
                                               __m512i across, __m512i down) {
  put(held.right + at, offsetsOf(_mm512_add_epi16(texture, across)));
  put(held.left + at, offsetsOf(_mm512_sub_epi16(texture, across)));
  put(held.below + at, offsetsOf(_mm512_add_epi16(texture, down)));
  put(held.above + at, offsetsOf(_mm512_sub_epi16(texture, down)));
  if constexpr (kTextured) put(held.texelAt + at, offsetsOf(texture));
}

// Holds 16 of a group's packed pixels at held's entry at: each lane's face in the group,
// its column, and its entry in the group's rows, which lookUp reads.
template <bool kTextured, class LookUp>
[[gnu::always_inline]] inline void holdSixteen(const FaceGroup& g, HeldPixels& held, int at, __m512i face,
                                               __m512i pixel, __m512i entry, const LookUp& lookUp) {
  const __m512i envParts = _mm512_broadcast_i32x4(
      _mm_setr_epi8(-128, -128, 1, 3, -128, -128, 5, 7, -128, -128, 9, 11, -128, -128, 13, 15));
  const auto put = [](void* to, __m512i v) { _mm512_storeu_si512(to, v); };
  const __m512i pixelTwice = pairOf(pixel, pixel);
  const __m512i env = _mm512_add_epi16(
      lookUp(g.env, entry), _mm512_mullo_epi16(pixelTwice, _mm512_permutexvar_epi32(face, _mm512_load_si512(g.envAcross))));
  const __m512i offset = _mm512_add_epi32(lookUp(g.offset, entry), pixel);
  put(held.place + at, _mm512_or_si512(_mm512_shuffle_epi8(env, envParts), offset));
  const __m512i faceAcross = _mm512_permutexvar_epi32(face, _mm512_load_si512(g.across));
  keepOffsets<kTextured>(held, at, put, _mm512_add_epi16(lookUp(g.texture, entry), _mm512_mullo_epi16(pixelTwice, faceAcross)),
                         faceAcross, _mm512_permutexvar_epi32(face, _mm512_load_si512(g.down)));
}

// Packs the drawn pixels of the group's face i onto held.
template <bool kTextured>
[[gnu::always_inline]] inline void holdFace(const FaceGroup& g, int i, HeldPixels& held) {
  const __m512i envParts = _mm512_broadcast_i32x4(
      _mm_setr_epi8(-128, -128, 1, 3, -128, -128, 5, 7, -128, -128, 9, 11, -128, -128, 13, 15));
  const __m512i lane = laneNumbers();
  // Lanes 0..7 are pixels 0..7 of one scanline, lanes 8..15 those of the next.
  const __m512i pixel = _mm512_and_si512(lane, _mm512_set1_epi32(7)), pixelTwice = pairOf(pixel, pixel);
  const __m512i pick = _mm512_add_epi32(_mm512_set1_epi32(i), _mm512_slli_epi32(_mm512_srli_epi32(lane, 3), 4));
  const __m512i across = _mm512_set1_epi32(int32_t(g.across[i])), down = _mm512_set1_epi32(int32_t(g.down[i]));
  const __m512i textureAcross = _mm512_mullo_epi16(pixelTwice, across);
  const __m512i envAcross = _mm512_mullo_epi16(pixelTwice, _mm512_set1_epi32(int32_t(g.envAcross[i])));
  int at = held.count;
  const int lines = 2 * g.pairs[i];
  int line = 0;
  do {
    const __mmask16 use = __mmask16(g.masks[line][i] | g.masks[line + 1][i] << 8);
    const auto both = [&](const auto& field) {
      return _mm512_permutex2var_epi32(_mm512_load_si512(field[line]), pick, _mm512_load_si512(field[line + 1]));
    };
    const auto pack = [use](void* to, __m512i v) { _mm512_storeu_si512(to, _mm512_maskz_compress_epi32(use, v)); };
    const __m512i env = _mm512_add_epi16(both(g.env), envAcross);
    pack(held.place + at, _mm512_or_si512(_mm512_shuffle_epi8(env, envParts), _mm512_add_epi32(both(g.offset), pixel)));
    keepOffsets<kTextured>(held, at, pack, _mm512_add_epi16(both(g.texture), textureAcross), across, down);
    at += __builtin_popcount(use);
    line += 2;
  } while (line < lines);
  held.count = at;
}

// Per pixel, as the scalar bump filler: the heights right and left of the texture
// position and below and above it push the envMap position to (pu, pv); the level
// there, or 0 when (pu, pv) leaves 0..255. Textured looks the level up in ShadeTable
// with the texel at the undisplaced position. The map offsets were computed as the
// pixels were packed; the reads are scalar, which keeps the load ports busier than
// gathers do, and in passes of their own: one loop from the offsets to the colours, with
// each pixel's values in registers, was slower.
template <bool kTextured>
void drawHeld(HeldPixels& held, const FillMaps& maps) {
  const int n = held.count;
  if (n == 0) return;
  const uint8_t* const bump = maps.bumpMap;
  const uint8_t* const textureMap = maps.textureMap;
#pragma GCC unroll 4
  for (int k = 0; k < n; ++k) {
    // The two slopes, right minus left above below minus above (each -255..255).
    held.slopes[k] = int32_t(uint32_t(bump[held.right[k]] - bump[held.left[k]]) << 16) +
                     (bump[held.below[k]] - bump[held.above[k]]);
    if constexpr (kTextured) held.texel[k] = textureMap[held.texelAt[k]];
  }
  const __m512i low8 = _mm512_set1_epi32(0xFF);
  for (int k = 0; k < n; k += 16) {
    const __m512i slopes = _mm512_load_si512(held.slopes + k);
    const __m512i down = wrap16(slopes), across = _mm512_srai_epi32(_mm512_sub_epi32(slopes, down), 16);
    const __m512i place = _mm512_load_si512(held.place + k);
    const __m512i pu = _mm512_add_epi32(across, _mm512_srli_epi32(place, 24));
    const __m512i pv = _mm512_add_epi32(down, _mm512_and_si512(_mm512_srli_epi32(place, 16), low8));
    // Both lie in 0..255 exactly when neither has a bit above the low 8.
    const __mmask16 inside = _mm512_testn_epi32_mask(_mm512_or_si512(pu, pv), _mm512_set1_epi32(~0xFF));
    const __m512i envAt = _mm512_or_si512(_mm512_slli_epi32(_mm512_and_si512(pu, low8), 8), _mm512_and_si512(pv, low8));
    _mm256_store_si256(reinterpret_cast<__m256i*>(held.envAt + k), _mm512_cvtepi32_epi16(envAt));
    _mm256_store_si256(reinterpret_cast<__m256i*>(held.target + k), _mm512_cvtepi32_epi16(place));
    _mm_store_si128(reinterpret_cast<__m128i*>(held.keep + k), _mm_movm_epi8(inside));
    if constexpr (kTextured) {
      const __m512i texel = _mm512_cvtepu8_epi32(_mm_load_si128(reinterpret_cast<const __m128i*>(held.texel + k)));
      _mm256_store_si256(reinterpret_cast<__m256i*>(held.shadeRow + k),
                         _mm512_cvtepi32_epi16(_mm512_slli_epi32(_mm512_and_si512(texel, _mm512_set1_epi32(31)), 7)));
    }
  }
  const uint8_t* const envMap = maps.envMap;
  const uint8_t* const shades = maps.shadeTable;
  uint8_t* const target = maps.target;
#pragma GCC unroll 4
  for (int k = 0; k < n; ++k) {
    uint8_t colour = envMap[held.envAt[k]];
    if constexpr (kTextured) colour = shades[held.shadeRow[k] | (colour & 127u)];
    target[held.target[k]] = colour & held.keep[k];
  }
  held.count = 0;
}

// Each lane's entry of a table of 64 (four rows of the group's 16 faces).
inline __m512i lookUp64(const void* table, __m512i at) {
  const auto part = [&](int row) { return _mm512_load_si512(static_cast<const uint32_t*>(table) + 16 * row); };
  const __m512i low = _mm512_permutex2var_epi32(part(0), at, part(1));
  const __m512i high = _mm512_permutex2var_epi32(part(2), at, part(3));
  return _mm512_mask_blend_epi32(_mm512_test_epi32_mask(at, _mm512_set1_epi32(32)), low, high);
}

// Packs the drawn pixels of all the group's held faces onto held when none draws past
// its fourth scanline. With 32 bits a face (8 a scanline) the drawn pixels are the set
// bits of 512 in drawing order: their numbers come from compressing eight words, with
// no branch per face, and each pixel's values from the first four rows by that number.
// The byte compress is VBMI2, which not every AVX-512 processor has; without it every
// face takes holdFace.
template <bool kTextured>
[[gnu::target("avx512vbmi2")]] void holdShallowGroup(const FaceGroup& g, HeldPixels& held, const FillMaps& maps) {
  const auto row = [&](int line) { return _mm512_load_si512(g.masks[line]); };
  __m512i bits = _mm512_or_si512(row(0), _mm512_slli_epi32(row(1), 8));
  if (g.lineEnd > 2)
    bits = _mm512_or_si512(bits, _mm512_or_si512(_mm512_slli_epi32(row(2), 16), _mm512_slli_epi32(row(3), 24)));
  bits = _mm512_maskz_mov_epi32(g.held, bits);
  alignas(64) uint64_t words[8];
  _mm512_store_si512(words, bits);
  // The pixel numbers modulo 256; those from the last four words are 256 more.
  alignas(64) uint8_t numbers[512 + 64];
  const __m512i byteLanes = _mm512_set_epi64(0x3f3e3d3c3b3a3938, 0x3736353433323130, 0x2f2e2d2c2b2a2928,
                                             0x2726252423222120, 0x1f1e1d1c1b1a1918, 0x1716151413121110,
                                             0x0f0e0d0c0b0a0908, 0x0706050403020100);
  int n = 0, firstHigh = 0;
  for (int w = 0; w < 8; ++w) {
    if (w == 4) firstHigh = n;
    const __m512i number = _mm512_add_epi8(byteLanes, _mm512_set1_epi8(char(64 * (w & 3))));
    const __m512i packed = _mm512_maskz_compress_epi8(__mmask64(words[w]), number);
    _mm512_storeu_si512(numbers + n, packed);
    n += __builtin_popcountll(words[w]);
  }
  if (held.count + n + 15 > kRoom) drawHeld<kTextured>(held, maps);
  const __m512i lane = laneNumbers();
  const int at = held.count;
  for (int k = 0; k < n; k += 16) {
    __m512i number = _mm512_cvtepu8_epi32(_mm_load_si128(reinterpret_cast<const __m128i*>(numbers + k)));
    number = _mm512_mask_add_epi32(number, _mm512_cmpge_epi32_mask(_mm512_add_epi32(lane, _mm512_set1_epi32(k)),
                                                                  _mm512_set1_epi32(firstHigh)),
                                   number, _mm512_set1_epi32(256));
    const __m512i face = _mm512_srli_epi32(number, 5), pixel = _mm512_and_si512(number, _mm512_set1_epi32(7));
    // The table entry of scanline (number / 8) % 4 and the face.
    const __m512i entry = _mm512_or_si512(face, _mm512_and_si512(_mm512_slli_epi32(number, 1), _mm512_set1_epi32(48)));
    holdSixteen<kTextured>(g, held, at + k, face, pixel, entry,
                           [](const auto& table, __m512i e) { return lookUp64(table, e); });
  }
  held.count = at + n;
}

// Each lane's entry of a table of 128 (eight rows of the group's 16 faces), or of 256.
inline __m512i lookUp128(const void* table, __m512i at) {
  const __m512i low = lookUp64(table, at), high = lookUp64(static_cast<const uint32_t*>(table) + 64, at);
  return _mm512_mask_blend_epi32(_mm512_test_epi32_mask(at, _mm512_set1_epi32(64)), low, high);
}
inline __m512i lookUp256(const void* table, __m512i at) {
  const __m512i low = lookUp128(table, at), high = lookUp128(static_cast<const uint32_t*>(table) + 128, at);
  return _mm512_mask_blend_epi32(_mm512_test_epi32_mask(at, _mm512_set1_epi32(128)), low, high);
}

// The same for a group whose held faces all draw within kLines (8 or 16) scanlines: 8
// bits a scanline, a 64-bit word for each face's eight, so a pixel's number is its
// scanline and column within its face. False, with nothing held, when the group has
// more pixels than held takes at once.
template <bool kTextured, int kLines>
[[gnu::target("avx512vbmi2")]] bool holdTallerGroup(const FaceGroup& g, HeldPixels& held, const FillMaps& maps) {
  static_assert(kLines == 8 || kLines == 16);
  constexpr int kWords = kLines / 8;  // a face's
  const auto row = [&](int line) {
    return line < g.lineEnd ? _mm512_load_si512(g.masks[line]) : _mm512_setzero_si512();
  };
  const auto rows = [&](int from) {
    return _mm512_maskz_mov_epi32(g.held, _mm512_or_si512(_mm512_or_si512(row(from), _mm512_slli_epi32(row(from + 1), 8)),
                                                          _mm512_or_si512(_mm512_slli_epi32(row(from + 2), 16),
                                                                          _mm512_slli_epi32(row(from + 3), 24))));
  };
  // Word w of face f, at f * kWords + w: scanlines 8w .. 8w + 3 in its low half, then 8w + 4 .. 8w + 7.
  const __m512i lowFaces = _mm512_setr_epi32(0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
  const __m512i highFaces = _mm512_add_epi32(lowFaces, _mm512_set1_epi32(8));
  alignas(64) uint64_t eights[kWords][16];
  for (int w = 0; w < kWords; ++w) {
    const __m512i top = rows(8 * w), bottom = rows(8 * w + 4);
    _mm512_store_si512(eights[w], _mm512_permutex2var_epi32(top, lowFaces, bottom));
    _mm512_store_si512(eights[w] + 8, _mm512_permutex2var_epi32(top, highFaces, bottom));
  }
  int n = 0;
  for (const auto& words : eights)
    for (const uint64_t word : words) n += __builtin_popcountll(word);
  if (n > kHeld) return false;
  if (held.count + n + 15 > kRoom) drawHeld<kTextured>(held, maps);
  alignas(64) uint8_t numbers[kHeld + 64], faces[kHeld + 64];
  const __m512i byteLanes = _mm512_set_epi64(0x3f3e3d3c3b3a3938, 0x3736353433323130, 0x2f2e2d2c2b2a2928,
                                             0x2726252423222120, 0x1f1e1d1c1b1a1918, 0x1716151413121110,
                                             0x0f0e0d0c0b0a0908, 0x0706050403020100);
  int at = 0;
  for (int f = 0; f < 16; ++f) {
    for (int w = 0; w < kWords; ++w) {
      const __m512i number = _mm512_add_epi8(byteLanes, _mm512_set1_epi8(char(64 * w)));
      _mm512_storeu_si512(numbers + at, _mm512_maskz_compress_epi8(__mmask64(eights[w][f]), number));
      _mm512_storeu_si512(faces + at, _mm512_set1_epi8(char(f)));
      at += __builtin_popcountll(eights[w][f]);
    }
  }
  const auto lookUp = [](const auto& table, __m512i entry) {
    return kLines == 8 ? lookUp128(table, entry) : lookUp256(table, entry);
  };
  const int first = held.count;
  for (int k = 0; k < n; k += 16) {
    const __m512i number = _mm512_cvtepu8_epi32(_mm_load_si128(reinterpret_cast<const __m128i*>(numbers + k)));
    const __m512i face = _mm512_cvtepu8_epi32(_mm_load_si128(reinterpret_cast<const __m128i*>(faces + k)));
    const __m512i pixel = _mm512_and_si512(number, _mm512_set1_epi32(7));
    // The table entry of scanline number / 8 and the face.
    const __m512i entry = _mm512_or_si512(face, _mm512_slli_epi32(_mm512_srli_epi32(number, 3), 4));
    holdSixteen<kTextured>(g, held, first + k, face, pixel, entry, lookUp);
  }
  held.count = first + n;
  return true;
}

}  // namespace

template <FillerKind Kind, bool CompressBytes>
void walkRecordsAvx512(const FaceRecords& r, int count, const Face* faces, const uint16_t* order,
                       const FillMaps& maps) {
  constexpr bool kTextured = Kind == FillerKind::BumpTextured;
  HeldPixels held;
  FaceGroup g;
  for (int first = 0; first < count; first += 16) {
    layOutGroup(r, first, count, g);
    if constexpr (CompressBytes) {
      if ((g.others | g.deep) == 0) {
        if (g.held != 0) holdShallowGroup<kTextured>(g, held, maps);
        continue;
      }
      if (g.others == 0 && (g.deeper ? holdTallerGroup<kTextured, 16>(g, held, maps)
                                     : holdTallerGroup<kTextured, 8>(g, held, maps)))
        continue;
    }
    for (unsigned drawn = g.held | g.others; drawn != 0; drawn &= drawn - 1) {
      const int i = __builtin_ctz(drawn);
      if (g.others >> i & 1) {
        drawHeld<kTextured>(held, maps);
        drawRecordAlone<Kind>(r, first + i, faces[order[first + i]], maps);
      } else {
        if (held.count > kHeld) drawHeld<kTextured>(held, maps);
        holdFace<kTextured>(g, i, held);
      }
    }
  }
  drawHeld<kTextured>(held, maps);
}

template void walkRecordsAvx512<FillerKind::BumpEnv, false>(const FaceRecords&, int, const Face*, const uint16_t*,
                                                            const FillMaps&);
template void walkRecordsAvx512<FillerKind::BumpEnv, true>(const FaceRecords&, int, const Face*, const uint16_t*,
                                                           const FillMaps&);
template void walkRecordsAvx512<FillerKind::BumpTextured, false>(const FaceRecords&, int, const Face*,
                                                                 const uint16_t*, const FillMaps&);
template void walkRecordsAvx512<FillerKind::BumpTextured, true>(const FaceRecords&, int, const Face*,
                                                                const uint16_t*, const FillMaps&);

}  // namespace raster
#endif
