// The few operations of the simd128 path's kernels whose SSE4.1 intrinsics the page's
// compiler translates poorly to WebAssembly's vectors (a blend that re-derives its mask,
// a byte shuffle that masks its indices, a test through two scalar lanes, truncations
// done lane by lane in scalar code, a widening folded into a conversion), given
// their direct WebAssembly form there; natively they are the SSE4.1 instructions.
#pragma once
#include <smmintrin.h>

#include <cstdint>
#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

namespace vector128 {

// The bits of a where mask is set, else those of b; mask lanes are all ones or all zeros.
inline __m128i select(__m128i mask, __m128i a, __m128i b) {
#if defined(__wasm_simd128__)
  return __m128i(wasm_v128_bitselect(v128_t(a), v128_t(b), v128_t(mask)));
#else
  return _mm_blendv_epi8(b, a, mask);
#endif
}

// 16-bit lane k (0..7) of v in every lane.
inline __m128i lane16(__m128i v, int k) {
  const int16_t bytes = int16_t(0x0100 + 0x0202 * k);  // the lane's two bytes
#if defined(__wasm_simd128__)
  return __m128i(wasm_i8x16_swizzle(v128_t(v), wasm_i16x8_splat(bytes)));
#else
  return _mm_shuffle_epi8(v, _mm_set1_epi16(bytes));
#endif
}

// The eight 16-bit lanes of a vector, each to be read in every lane. In V8 a byte
// shuffle whose mask is not a constant rebuilds its index clamp each time, where a
// broadcast from memory is one instruction: the page's build keeps the lanes in memory.
class Lanes16 {
 public:
  Lanes16() = default;
  explicit Lanes16(__m128i v) {
#if defined(__wasm_simd128__)
    wasm_v128_store(lanes_, v128_t(v));
#else
    v_ = v;
#endif
  }
  __m128i operator[](int k) const {
#if defined(__wasm_simd128__)
    return __m128i(wasm_v128_load16_splat(lanes_ + k));
#else
    return lane16(v_, k);
#endif
  }

 private:
#if defined(__wasm_simd128__)
  alignas(16) int16_t lanes_[8];
#else
  __m128i v_ = _mm_setzero_si128();
#endif
};

#if defined(__wasm_simd128__)
// The four 16-bit lanes, each followed by a zero lane.
template <bool High>
inline v128_t withZerosBetween(__m128i v) {
  return v128_t(High ? _mm_unpackhi_epi16(v, _mm_setzero_si128()) : _mm_unpacklo_epi16(v, _mm_setzero_si128()));
}
#endif

// Four 16-bit lanes of v (0..3, or 4..7 for High) widened to 32 bits, with their sign or
// without, for a conversion to floats. The page's compiler folds a widening followed by a
// conversion into a conversion of 16-bit lanes, which WebAssembly lacks, and then converts
// lane by lane in scalar code (four extracts, conversions and inserts); its pairwise sum of
// each lane with a zero is opaque to that fold.
template <bool High>
inline __m128i widenedSigned(__m128i v) {
#if defined(__wasm_simd128__)
  return __m128i(wasm_i32x4_extadd_pairwise_i16x8(withZerosBetween<High>(v)));
#else
  return _mm_cvtepi16_epi32(High ? _mm_srli_si128(v, 8) : v);
#endif
}
template <bool High>
inline __m128i widenedUnsigned(__m128i v) {
#if defined(__wasm_simd128__)
  return __m128i(wasm_u32x4_extadd_pairwise_u16x8(withZerosBetween<High>(v)));
#else
  return _mm_cvtepu16_epi32(High ? _mm_srli_si128(v, 8) : v);
#endif
}

// Whether a & b has no bit set.
inline bool noneInBoth(__m128i a, __m128i b) {
#if defined(__wasm_simd128__)
  return !wasm_v128_any_true(wasm_v128_and(v128_t(a), v128_t(b)));
#else
  return _mm_testz_si128(a, b) != 0;
#endif
}

// Each float truncated toward zero; every lane lies within 32 bits.
inline __m128i truncated(__m128 v) {
#if defined(__wasm_simd128__)
  return __m128i(wasm_i32x4_trunc_sat_f32x4(v128_t(v)));
#else
  return _mm_cvttps_epi32(v);
#endif
}

// The two doubles truncated toward zero in the low two 32-bit lanes, zeros above them;
// both lie within 32 bits.
inline __m128i truncated(__m128d v) {
#if defined(__wasm_simd128__)
  return __m128i(wasm_i32x4_trunc_sat_f64x2_zero(v128_t(v)));
#else
  return _mm_cvttpd_epi32(v);
#endif
}

}  // namespace vector128
