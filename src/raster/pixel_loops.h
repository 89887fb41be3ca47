// The fillers' pixel loops, one per filler: the pixels of one span, drawn by the
// triangle walk and by the walk of a set-up record alike (span.h:drawSpan).
#pragma once
#include <cstdint>

#include "raster/fixed_point.h"
#include "raster/shade_index.h"
#include "raster/span.h"

namespace raster {

// Per pixel: two byte picks, one envMap read, one write, two additions.
struct EnvPixels {
  const uint8_t* envMap;
  Steps step;

  void operator()(uint8_t* out, int count, Accumulators& a) const {
    const uint8_t* const env = envMap;
    const uint32_t euStep = widen(step.eu), evStep = widen(step.ev);
    uint32_t eu = a.eu, ev = a.ev;
    for (uint8_t* const end = out + count; out != end; ++out) {
      *out = env[mapOffset(eu, ev)];
      eu += euStep;
      ev += evStep;
    }
    a.eu = uint16_t(eu), a.ev = uint16_t(ev);
  }
};

// The texel at (tu, tv) and the light level at (eu, ev), combined through ShadeTable.
struct TexturedPixels {
  const uint8_t* envMap;
  const uint8_t* textureMap;
  const uint8_t* shadeTable;
  Steps step;

  void operator()(uint8_t* out, int count, Accumulators& a) const {
    const uint8_t* const env = envMap;
    const uint8_t* const texture = textureMap;
    const uint8_t* const shades = shadeTable;
    const uint32_t tuStep = widen(step.tu), tvStep = widen(step.tv), euStep = widen(step.eu), evStep = widen(step.ev);
    uint32_t tu = a.tu, tv = a.tv, eu = a.eu, ev = a.ev;
    for (uint8_t* const end = out + count; out != end; ++out) {
      *out = shades[shadeIndex(texture[mapOffset(tu, tv)], env[mapOffset(eu, ev)])];
      tu += tuStep;
      tv += tvStep;
      eu += euStep;
      ev += evStep;
    }
    a.tu = uint16_t(tu), a.tv = uint16_t(tv), a.eu = uint16_t(eu), a.ev = uint16_t(ev);
  }
};

// The change of tu and tv per scanline straight down, 8.8.
struct VerticalSteps {
  int16_t tu, tv;
};

// Two 8.8 accumulators in one 64-bit register: the row in bits 32..47, the column in
// bits 0..15, each lane with 16 bits of headroom above it. Lane-wise sums of 16-bit
// steps (as unsigned 0..65535) keep each lane's low 16 bits exact: the column lane
// grows by under 2^16 per pixel, a span has under 1024 pixels and the samples reach
// at most three steps further, so it stays below 2^27 and never carries into the row
// lane; it starts biased by 2^16, so subtracting a step never borrows from it.
struct PackedPair {
  static constexpr uint64_t pack(uint16_t row, uint16_t column) { return uint64_t{row} << 32 | column; }
  static constexpr uint64_t bias = uint64_t{1} << 16;
  // The map offset of the pair: the row lane's integer part, then the column lane's.
  static constexpr uint32_t offset(uint64_t p) { return (uint32_t(p >> 32) & 0xFF00u) | (uint32_t(p >> 8) & 0xFFu); }
};

// Per pixel: the heights right and left of the texture position and below and above
// it, the pushed envMap position (pu, pv), and the level there, or 0 when the position
// leaves 0..255; Textured adds the texel at the undisplaced texture position and the
// ShadeTable read. The right sample of one pixel is the texture position of the next
// and the left one that of the previous (the accumulator advances by exactly the same
// step), so the loop keeps the last three heights along the span and reads one new
// horizontal sample per pixel instead of two: the same heights, one read fewer (and
// the texel's offset is the one of the current pixel's own position, read before).
template <bool Textured>
struct BumpPixels {
  const uint8_t* envMap;
  const uint8_t* textureMap;  // Textured only
  const uint8_t* bumpMap;
  const uint8_t* shadeTable;  // Textured only
  Steps step;
  VerticalSteps stepY;

  void operator()(uint8_t* out, int count, Accumulators& a) const {
    using P = PackedPair;
    const uint8_t* const env = envMap;
    const uint8_t* const texture = textureMap;
    const uint8_t* const bump = bumpMap;
    const uint8_t* const shades = shadeTable;
    const uint64_t stepX = P::pack(uint16_t(step.tu), uint16_t(step.tv));
    const uint64_t stepDown = P::pack(uint16_t(stepY.tu), uint16_t(stepY.tv));
    const uint64_t envStep = P::pack(uint16_t(step.eu), uint16_t(step.ev));
    uint64_t position = P::pack(a.tu, a.tv) + P::bias;
    uint64_t envPosition = P::pack(a.eu, a.ev);
    uint64_t ahead = position + 2 * stepX;  // two pixels on: the next pixel's right sample
    uint32_t hereOffset = P::offset(position), rightOffset = P::offset(position + stepX);
    int left = bump[P::offset(position - stepX)];
    int here = bump[hereOffset];
    int right = bump[rightOffset];
    for (uint8_t* const end = out + count; out != end; ++out) {
      const int below = bump[P::offset(position + stepDown)];
      const int above = bump[P::offset(position - stepDown)];
      const int pu = right - left + int((envPosition >> 40) & 0xFF);  // -255..510
      const int pv = below - above + int((envPosition >> 8) & 0xFF);
      // Both lie in 0..255 exactly when neither has a bit above the low 8 (a negative
      // value has them all); the read at the masked position stays inside envMap.
      const bool inside = ((pu | pv) & ~0xFF) == 0;
      uint8_t colour = env[((pu & 0xFF) << 8) | (pv & 0xFF)];
      if constexpr (Textured) colour = shades[shadeIndex(texture[hereOffset], colour)];
      *out = inside ? colour : 0;
      position += stepX;
      envPosition += envStep;
      left = here;
      here = right;
      hereOffset = rightOffset;
      rightOffset = P::offset(ahead);
      right = bump[rightOffset];
      ahead += stepX;
    }
    a.tu = uint16_t(position >> 32), a.tv = uint16_t(position), a.eu = uint16_t(envPosition >> 32),
    a.ev = uint16_t(envPosition);
  }
};

}  // namespace raster
