// The triangle walk shared by the four triangle fillers, on the edge chains of walk.
// Each filler passes its pixel loop as a template argument, so the loop is compiled for
// that filler: at most a call per span, never one per pixel.
#pragma once
#include <cstdint>
#include <utility>

#include "raster/edge_walk.h"
#include "raster/pixel_loops.h"
#include "raster/span.h"

namespace raster {

struct OrderedVertices {
  const ScreenVertex* first;
  const ScreenVertex* second;
  const ScreenVertex* third;
};

// The three compare-and-swap steps (first/second, first/third, second/third),
// exchanging only when the earlier value is greater, so equal values stay put
// within a step; rows 1, 1, 0 come out as third, second, first.
template <int16_t ScreenVertex::*Field>
constexpr OrderedVertices orderBy(OrderedVertices v) {
  if (v.first->*Field > v.second->*Field) std::swap(v.first, v.second);
  if (v.first->*Field > v.third->*Field) std::swap(v.first, v.third);
  if (v.second->*Field > v.third->*Field) std::swap(v.second, v.third);
  return v;
}

struct TriangleSetup {
  const ScreenVertex* top;
  const ScreenVertex* mid;
  const ScreenVertex* bot;
  Steps stepX;         // per pixel, 8.8; only those in the filler's Coords are set
  uint16_t rowOffset;  // 320 x top.y, 16 bits
};

// The set-up: ordering, height, middle ratio and width, chains, per-pixel steps
// and rowOffset. Returns false when the triangle is not drawn.
template <unsigned Coords>
inline bool setUpTriangle(const ScreenVertex& v1, const ScreenVertex& v2, const ScreenVertex& v3,
                          TriangleSetup& t, EdgeWalk& walk) {
  const OrderedVertices rows = orderBy<&ScreenVertex::y>({&v1, &v2, &v3});
  const ScreenVertex& top = *rows.first;
  const ScreenVertex& mid = *rows.second;
  const ScreenVertex& bot = *rows.third;

  const int16_t height = wrap16(bot.y - top.y);
  if (height == 0) return false;
  const int16_t midRatio = divide16(times64(wrap16(mid.y - top.y)), height);
  const int16_t midWidth =
      wrap16(times64(wrap16(top.x - mid.x)) + wrap16(midRatio * wrap16(bot.x - top.x)));
  if (midWidth == 0) return false;
  const StepDivisor divisor(clampToOnePixel(midWidth));

  LeftChain& left = walk.leftChain;
  RightChain& right = walk.rightChain;
  if (midWidth < 0) {
    // Long edge on the left: the left chain is top -> bot, the right top -> mid -> bot.
    left.vertices[0] = &bot, left.vertices[1] = &top, left.edgesToGo = 1;
    right.vertices[0] = &bot, right.vertices[1] = &mid, right.vertices[2] = &top, right.edgesToGo = 2;
    if (startLeftEdge<Coords>(left) == 0) return false;
    if (startRightEdge(right) == 0) {  // flat top: start straight on mid -> bot
      right.edgesToGo = 1;
      if (startRightEdge(right) == 0) return false;
    }
  } else {
    // Long edge on the right: the same with the chains exchanged.
    right.vertices[0] = &bot, right.vertices[1] = &top, right.edgesToGo = 1;
    left.vertices[0] = &bot, left.vertices[1] = &mid, left.vertices[2] = &top, left.edgesToGo = 2;
    if (startRightEdge(right) == 0) return false;
    if (startLeftEdge<Coords>(left) == 0) {
      left.edgesToGo = 1;
      if (startLeftEdge<Coords>(left) == 0) return false;
    }
  }

  if (Coords & kTu) t.stepX.tu = interpolationStep(wrap16(top.tu - mid.tu), midRatio, wrap16(bot.tu - top.tu), divisor);
  if (Coords & kTv) t.stepX.tv = interpolationStep(wrap16(top.tv - mid.tv), midRatio, wrap16(bot.tv - top.tv), divisor);
  if (Coords & kEu) t.stepX.eu = interpolationStep(wrap16(top.eu - mid.eu), midRatio, wrap16(bot.eu - top.eu), divisor);
  if (Coords & kEv) t.stepX.ev = interpolationStep(wrap16(top.ev - mid.ev), midRatio, wrap16(bot.ev - top.ev), divisor);

  t.top = &top, t.mid = &mid, t.bot = &bot;
  t.rowOffset = uint16_t(top.y * kScreenWidth);
  return true;
}

// The bump fillers' own set-up: the ordering by column, the width, midRatioX, midHeight
// with its clamp to one whole pixel, and the vertical steps. False drops the triangle.
inline bool setUpVerticalSteps(const TriangleSetup& t, VerticalSteps& stepY) {
  const OrderedVertices columns = orderBy<&ScreenVertex::x>({t.top, t.mid, t.bot});
  const ScreenVertex& leftmost = *columns.first;
  const ScreenVertex& centre = *columns.second;
  const ScreenVertex& rightmost = *columns.third;

  const int16_t width = wrap16(rightmost.x - leftmost.x);
  if (width == 0) return false;
  const int16_t midRatioX = divide16(times64(wrap16(centre.x - leftmost.x)), width);
  const int16_t midHeight =
      wrap16(times64(wrap16(leftmost.y - centre.y)) + wrap16(midRatioX * wrap16(rightmost.y - leftmost.y)));
  if (midHeight == 0) return false;
  const StepDivisor divisor(clampToOnePixel(midHeight));

  stepY.tu = interpolationStep(wrap16(leftmost.tu - centre.tu), midRatioX, wrap16(rightmost.tu - leftmost.tu), divisor);
  stepY.tv = interpolationStep(wrap16(leftmost.tv - centre.tv), midRatioX, wrap16(rightmost.tv - leftmost.tv), divisor);
  return true;
}

// The scanlines: one span per scanline (drawSpan), the chains stepped after each.
template <unsigned Coords, class Pixels>
inline void walkScanlines(uint16_t rowOffset, uint8_t* target, const Pixels& pixels, EdgeWalk& walk) {
  LeftChain& left = walk.leftChain;
  RightChain& right = walk.rightChain;
  for (;;) {
    drawSpan(rowOffset, left.x, right.x, Accumulators{left.tu, left.tv, left.eu, left.ev}, target, pixels);
    rowOffset = uint16_t(rowOffset + kScreenWidth);

    // The left chain first; once it has finished, the right one is not stepped.
    left.linesToGo = wrap16(left.linesToGo - 1);
    if (left.linesToGo > 0) {
      left.x = wrap16(left.x + left.xStep);
      if (Coords & kTu) left.tu = uint16_t(left.tu + left.tuStep);
      if (Coords & kTv) left.tv = uint16_t(left.tv + left.tvStep);
      if (Coords & kEu) left.eu = uint16_t(left.eu + left.euStep);
      if (Coords & kEv) left.ev = uint16_t(left.ev + left.evStep);
    } else {
      left.edgesToGo = wrap16(left.edgesToGo - 1);
      if (left.edgesToGo <= 0 || startLeftEdge<Coords>(left) == 0) return;
    }

    right.linesToGo = wrap16(right.linesToGo - 1);
    if (right.linesToGo > 0) {
      right.x = wrap16(right.x + right.xStep);
    } else {
      right.edgesToGo = wrap16(right.edgesToGo - 1);
      if (right.edgesToGo <= 0 || startRightEdge(right) == 0) return;
    }
  }
}

}  // namespace raster
