// The vertex loop of transformObject: the integer rules as they stand, and one loop per
// SIMD path, each vector code of its own.
#pragma once
#include <cstdint>

#include "platform/types.h"

struct TransformInputs {
  const ModelVertex* vertices;
  const ModelNormal* normals;
  int count;
  int32_t cosX, sinX, cosY, sinY;  // -256..256: the vector kernels multiply them as 16-bit words
  int16_t viewDistance;  // 200..2000, which keeps every divisor in 72..2127
  const int16_t* sphereTable;
};

// Each writes x, y, z, eu, ev of the first count screen vertices and grows rect.
// Any viewDistance:
void transformVerticesInIntegers(const TransformInputs& in, ScreenVertex* out, ScreenRect& rect);
// viewDistance 200..2000 only:
void transformVerticesSimd128(const TransformInputs& in, ScreenVertex* out, ScreenRect& rect);
void transformVerticesAvx2(const TransformInputs& in, ScreenVertex* out, ScreenRect& rect);
void transformVerticesAvx512(const TransformInputs& in, ScreenVertex* out, ScreenRect& rect);

using TransformKernel = void (*)(const TransformInputs& in, ScreenVertex* out, ScreenRect& rect);
