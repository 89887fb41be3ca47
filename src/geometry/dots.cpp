// Dot mode, the three vertices of every front face as single pixels.
#include "geometry/dots.h"

#include "geometry/geometry_kernels.h"

void drawDots(const Object& object, const Buffers& buffers) {
  geometryKernels(activeSimdPath()).plotFrontDots(object, buffers.envMap, buffers.drawBuffer);
}

void plotVertexDot(int16_t x, int16_t y, int16_t eu, int16_t ev, const uint8_t* map, uint8_t* target) {
  // Row ev, column eu: the reverse of the span fillers, which read envMap at row eu, column ev.
  const uint8_t colour = map[(ev & 255) * 256 + (eu & 255)];
  // The row is taken modulo 256 and the offset modulo 65536: no clipping.
  target[static_cast<uint16_t>(x + kScreenWidth * (y & 255))] = colour;
}
