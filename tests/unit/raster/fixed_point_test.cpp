// The rasterizer's divisions go through reciprocals: they must equal the plain
// truncating divisions for every operand they can meet.
#include <gtest/gtest.h>

#include <random>

#include "raster/fixed_point.h"

namespace {

using raster::divide16;
using raster::StepDivisor;

TEST(Divide16, EqualsTruncatingDivisionForEveryDividendAndEveryDivisor) {
  // The reciprocal divisors (1..1023) exhaustively, then the plain ones at their edges.
  for (int divisor = -1100; divisor <= 1100; ++divisor) {
    if (divisor == 0) continue;
    for (int dividend = -32768; dividend <= 32767; ++dividend) {
      const int16_t expected = int16_t(dividend / divisor);
      if (divide16(int16_t(dividend), int16_t(divisor)) != expected) {
        FAIL() << dividend << " / " << divisor << " gave " << divide16(int16_t(dividend), int16_t(divisor))
               << ", not " << expected;
      }
    }
  }
  EXPECT_EQ(divide16(-32768, -1), -32768);  // the quotient 32768 keeps its low 16 bits
  EXPECT_EQ(divide16(32767, 32767), 1);
  EXPECT_EQ(divide16(-32768, 32767), -1);
}

TEST(StepDivisor, EqualsTruncatingDivisionOfAny32BitSum) {
  std::mt19937 random(31);
  std::uniform_int_distribution<int32_t> any(INT32_MIN, INT32_MAX);
  const int32_t edges[] = {INT32_MIN, INT32_MIN + 1, -65536, -64, -63, -1, 0, 1, 63, 64, 65535, INT32_MAX - 1, INT32_MAX};
  // Every clamped width or height: |divisor| from 64 to 32768.
  for (int divisor = -32768; divisor <= 32767; ++divisor) {
    if (divisor > -64 && divisor < 64) continue;
    const StepDivisor d{int16_t(divisor)};
    auto check = [&](int32_t x) {
      const int32_t expected = int32_t(int64_t{x} / divisor);
      if (d.divide(x) != expected) {
        ADD_FAILURE() << x << " / " << divisor << " gave " << d.divide(x) << ", not " << expected;
        return false;
      }
      return true;
    };
    for (int32_t x : edges)
      if (!check(x)) return;
    // Multiples of the divisor and their neighbours, where a rounding slip would show.
    for (int k = 0; k < 40; ++k) {
      const int64_t multiple = int64_t(any(random)) / divisor * divisor;
      for (int64_t x : {multiple - 1, multiple, multiple + 1})
        if (x >= INT32_MIN && x <= INT32_MAX && !check(int32_t(x))) return;
    }
  }
}

}  // namespace
