// The edge chains of the triangle walk and the two edge starts, private to the rasterizer.
#pragma once
#include <cstdint>

#include "platform/types.h"
#include "raster/fixed_point.h"
#include "raster/span.h"

namespace raster {

// Edge k of a chain runs from slot k (upper vertex) down to slot k - 1.
struct LeftChain {
  const ScreenVertex* vertices[3];
  int16_t edgesToGo;
  int16_t linesToGo;  // the current scanline included
  int16_t x, xStep;   // 10.6
  uint16_t tu, tv, eu, ev;  // 8.8
  int16_t tuStep, tvStep, euStep, evStep;
};

struct RightChain {
  const ScreenVertex* vertices[3];
  int16_t edgesToGo;
  int16_t linesToGo;
  int16_t x, xStep;
};

struct EdgeWalk {
  LeftChain leftChain;
  RightChain rightChain;
};

// Per-scanline coordinate step: 4 x ((64 x difference) / dy), all in 16 bits, so it
// carries 6 fraction bits scaled to 8.8 and is always a multiple of 4 (a rise of 1
// over 3 lines steps by 84, not 85).
constexpr int16_t scanlineStep(int16_t from, int16_t to, int16_t dy) {
  return wrap16(4 * divide16(times64(wrap16(to - from)), dy));
}

constexpr uint16_t toAccumulator(int16_t value) { return uint16_t(value * 256); }

template <class Chain>
inline int16_t startEdgeX(Chain& chain, const ScreenVertex& start, const ScreenVertex& end) {
  const int16_t dy = wrap16(end.y - start.y);
  if (dy == 0) return 0;
  chain.xStep = divide16(times64(wrap16(end.x - start.x)), dy);
  chain.x = times64(start.x);
  chain.linesToGo = dy;
  return dy;
}

// Starts the left chain's current edge (number edgesToGo). Returns its height in
// scanlines, or 0 for a horizontal edge, leaving the chain unchanged. The plain
// rule sets all four coordinates; this one sets those in Coords, the only
// ones the calling filler ever reads, which draws the same pixels.
template <unsigned Coords>
inline int16_t startLeftEdge(LeftChain& chain) {
  const ScreenVertex& start = *chain.vertices[chain.edgesToGo];
  const ScreenVertex& end = *chain.vertices[chain.edgesToGo - 1];
  const int16_t dy = startEdgeX(chain, start, end);
  if (dy == 0) return 0;
  if (Coords & kTu) chain.tuStep = scanlineStep(start.tu, end.tu, dy), chain.tu = toAccumulator(start.tu);
  if (Coords & kTv) chain.tvStep = scanlineStep(start.tv, end.tv, dy), chain.tv = toAccumulator(start.tv);
  if (Coords & kEu) chain.euStep = scanlineStep(start.eu, end.eu, dy), chain.eu = toAccumulator(start.eu);
  if (Coords & kEv) chain.evStep = scanlineStep(start.ev, end.ev, dy), chain.ev = toAccumulator(start.ev);
  return dy;
}

inline int16_t startRightEdge(RightChain& chain) {
  return startEdgeX(chain, *chain.vertices[chain.edgesToGo], *chain.vertices[chain.edgesToGo - 1]);
}

}  // namespace raster
