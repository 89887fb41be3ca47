// What the triangle walk does with one triangle, scanline by scanline, for a view that
// shows it: the set-up's per-pixel steps and every span with the fixed-point values the
// walk holds while drawing it. Found by running the walk itself with a pixel loop that
// records instead of drawing; nothing is written and the fillers' state is not touched.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/types.h"

namespace raster {

struct WalkSpan {
  int16_t row;              // the scanline
  int16_t leftX, rightX;    // the edges, 10.6: the span runs from leftX >> 6 up to, not including, rightX >> 6
  int16_t leftStep, rightStep;  // what each edge's x moves by at the next scanline
  uint16_t tu, tv, eu, ev;  // the map coordinates at the span's first pixel, 8.8
  uint16_t offset;          // the first pixel's offset in the 64 KB target
  int count;                // its pixels
};

struct WalkListing {
  bool drawn = false;        // the set-up let the triangle through
  bool bumpDropped = false;  // the bump fillers' own set-up dropped it although the walk would draw it
  int16_t top = 0, bottom = 0;  // the first scanline and the one past the last
  int16_t stepTu = 0, stepTv = 0, stepEu = 0, stepEv = 0;  // per pixel, 8.8
  std::vector<WalkSpan> spans;  // top to bottom; scanlines without a pixel have none
};

// The walk of the triangle as its filler does it; bump: the bump fillers' set-up too.
WalkListing listWalk(const ScreenVertex& v1, const ScreenVertex& v2, const ScreenVertex& v3, bool bump);

}  // namespace raster
