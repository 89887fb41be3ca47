// Dot mode, the three vertices of every front face as single pixels.
#include "geometry/dots.h"

#include "geometry/bins.h"

void drawDots(const Object& object, const Buffers& buffers) {
  // The front faces first, in face order and without a branch on the test; then their dots.
  uint16_t front[kFaceLimit];
  int fronts = 0;
  for (uint16_t i = 0; i < object.faceCount; ++i) {
    front[fronts] = i;
    fronts += isFrontFace(object.faces[i]);
  }
  for (int f = 0; f < fronts; ++f)
    for (const ScreenVertex* v : object.faces[front[f]].v)
      plotVertexDot(v->x, v->y, v->eu, v->ev, buffers.envMap, buffers.drawBuffer);
}

void plotVertexDot(int16_t x, int16_t y, int16_t eu, int16_t ev, const uint8_t* map, uint8_t* target) {
  // Row ev, column eu: the reverse of the span fillers, which read envMap at row eu, column ev.
  const uint8_t colour = map[(ev & 255) * 256 + (eu & 255)];
  // The row is taken modulo 256 and the offset modulo 65536: no clipping.
  target[static_cast<uint16_t>(x + kScreenWidth * (y & 255))] = colour;
}
