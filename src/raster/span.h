// One scanline's span, shared by the triangle walk and the walk of a set-up record:
// from floor(left x) up to, not including, floor(right x), drawn by the filler's pixel loop.
#pragma once
#include <cstdint>

#include "platform/types.h"

namespace raster {

// Which of the four map coordinates a filler interpolates.
enum Coord : unsigned { kTu = 1, kTv = 2, kEu = 4, kEv = 8 };
constexpr unsigned kEnvCoords = kEu | kEv;
constexpr unsigned kAllCoords = kTu | kTv | kEu | kEv;

// Map coordinates (8.8 accumulators) at a span's first pixel, and per-pixel steps.
struct Accumulators {
  uint16_t tu, tv, eu, ev;
};
struct Steps {
  int16_t tu, tv, eu, ev;
};

// pixels(out, count, accumulators) draws count >= 1 pixels from out on, advancing the
// accumulators. A pixel loop copies what it reads into locals first: a byte store may
// alias anything, so the compiler keeps only locals in registers.
template <class Pixels>
inline void drawSpan(uint16_t rowOffset, int16_t leftX, int16_t rightX, Accumulators a, uint8_t* target,
                     const Pixels& pixels) {
  const int16_t s = int16_t(leftX >> 6);  // arithmetic: floor division by 64
  const int16_t e = int16_t(rightX >> 6);
  if (e <= s) return;
  const uint16_t offset = uint16_t(rowOffset + s);
  const int n = e - s;
  // Offsets past 65535 continue at the start of the buffer (n <= 1023, so at most once).
  const int beforeEnd = int(kBlockSize) - offset;
  if (n <= beforeEnd) {
    pixels(target + offset, n, a);
  } else {
    pixels(target + offset, beforeEnd, a);
    pixels(target, n - beforeEnd, a);
  }
}

// An 8.8 accumulator held in 32 bits inside a pixel loop: only its low 16 bits are
// ever read (mapOffset masks), so 32-bit sums wrap exactly as 16-bit ones.
constexpr uint32_t widen(int16_t step) { return uint32_t(int32_t{step}); }

}  // namespace raster
