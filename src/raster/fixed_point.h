// The integer rules of the rasterizer: every quantity is
// 16-bit two's complement unless a step says 32-bit. C++20 makes narrowing
// modular and >> of a negative value arithmetic, so these helpers only name the wrap.
#pragma once
#include <array>
#include <cstdint>

namespace raster {

// The low 16 bits of a sum, difference or product, as a signed value.
constexpr int16_t wrap16(int32_t value) { return int16_t(value); }

// 64 x value, keeping 16 bits: a screen coordinate in 10.6.
constexpr int16_t times64(int16_t value) { return wrap16(int32_t{value} * 64); }

// Exact division by small positive divisors through reciprocals, since a hardware
// division costs as much as drawing several pixels and a triangle needs up to twenty.
// For |x| <= 2^15 and 0 < d < 2^11, floor(|x| x m / 2^26) with m = floor(2^26 / d) + 1
// is floor(|x| / d): the excess |x| x (m - 2^26 / d) / 2^26 stays below 2^-11 <= 1 / d.
constexpr int kReciprocalShift = 26;
constexpr int kReciprocalDivisors = 1024;
inline constexpr auto kReciprocals = [] {
  std::array<uint32_t, kReciprocalDivisors> m{};
  for (uint32_t d = 1; d < kReciprocalDivisors; ++d) m[d] = (1u << kReciprocalShift) / d + 1;
  return m;
}();

// Signed division truncating toward zero, keeping the low 16 bits of the quotient.
// Done in int, so even -32768 / -1 is defined (it wraps back to -32768).
constexpr int16_t divide16(int16_t dividend, int16_t divisor) {
  if (divisor > 0 && divisor < kReciprocalDivisors) {
    // |x| and the sign put back with a mask (0 or -1), without a branch on the sign.
    const int32_t sign = int32_t{dividend} >> 31;
    const uint64_t magnitude = uint32_t((int32_t{dividend} ^ sign) - sign);
    const int32_t quotient = int32_t((magnitude * kReciprocals[divisor]) >> kReciprocalShift);
    return wrap16((quotient ^ sign) - sign);
  }
  return wrap16(int32_t{dividend} / int32_t{divisor});
}

// A nonzero width or height in 10.6 below one whole pixel (64, not 1) becomes one
// pixel with its sign kept, so a 32-bit dividend divided by it cannot overflow.
constexpr int16_t clampToOnePixel(int16_t value) {
  if (value > 0 && value < 64) return 64;
  if (value < 0 && value > -64) return -64;
  return value;
}

// The divisor of the per-pixel (or per-scanline) steps of one triangle, a clamped
// width or height: |d| >= 64. Division of a 32-bit |x| <= 2^31 by |d| < 2^15 through
// m = floor(2^48 / |d|) + 1 is exact (excess below 2^31 / 2^48 = 2^-17 < 1 / |d|);
// m comes from a table for the usual small widths and from one division otherwise.
constexpr int kWideReciprocalShift = 48;
inline constexpr auto kWideReciprocals = [] {
  std::array<uint64_t, kReciprocalDivisors> m{};
  for (uint64_t d = 1; d < kReciprocalDivisors; ++d) m[d] = (uint64_t{1} << kWideReciprocalShift) / d + 1;
  return m;
}();

class StepDivisor {
 public:
  explicit constexpr StepDivisor(int16_t divisor)
      : negativeMask_(divisor < 0 ? -1 : 0),
        reciprocal_(magnitude(divisor) < kReciprocalDivisors
                        ? kWideReciprocals[magnitude(divisor)]
                        : (uint64_t{1} << kWideReciprocalShift) / magnitude(divisor) + 1) {}

  // x / divisor, truncating toward zero. |x| x m needs up to 74 bits: it is formed
  // from the two 16-bit halves of |x|, each product within 64 bits, and
  // floor((high x 2^16 + low) / 2^48) = floor((high + floor(low / 2^16)) / 2^32).
  constexpr int32_t divide(int32_t x) const {
    const int64_t sign = int64_t{x} >> 63;  // 0 or -1, as in divide16
    const uint64_t xMagnitude = uint64_t((int64_t{x} ^ sign) - sign);
    const uint64_t high = (xMagnitude >> 16) * reciprocal_;
    const uint64_t low = (xMagnitude & 0xFFFF) * reciprocal_;
    const int64_t q = int64_t((high + (low >> 16)) >> (kWideReciprocalShift - 16));
    const int64_t resultSign = sign ^ negativeMask_;
    return int32_t((q ^ resultSign) - resultSign);
  }

 private:
  static constexpr uint32_t magnitude(int16_t d) { return d < 0 ? uint32_t(-int32_t{d}) : uint32_t(d); }
  int64_t negativeMask_;
  uint64_t reciprocal_;
};

// (16384 x near + 256 x ratio x far) / divisor, the per-pixel step: the 16-bit
// differences sign-extended, products, sum and quotient 32-bit signed and
// truncating, the low 16 bits kept. The products are formed in 64 bits and cut to
// 32 so that inputs outside the demo's range wrap as 32-bit arithmetic would
// instead of overflowing.
constexpr int16_t interpolationStep(int16_t near, int16_t ratio, int16_t far, const StepDivisor& divisor) {
  const int32_t sum = int32_t(uint32_t(int64_t{16384} * near + int64_t{256} * ratio * far));
  return wrap16(divisor.divide(sum));
}

// The map offset of two 8.8 accumulators (their low 16 bits): the row's integer part
// as the high byte, the column's as the low byte, so no read leaves a 64 KB map.
constexpr uint32_t mapOffset(uint32_t row, uint32_t column) { return (row & 0xFF00u) | ((column >> 8) & 0xFFu); }

}  // namespace raster
