// The batch set-up of face_setup.h as array code, included by each file that compiles it
// for a path (face_setup_portable.cpp, face_setup_avx2.cpp;
// everything here has internal linkage, so no copy can stand in for another). The loops
// over the batch are straight-line arithmetic on arrays, which the compiler vectorises:
// choices are selects, and every division is a floating-point division truncated
// toward zero. That is exact when the dividend is below 2^24 in float (or 2^53 in
// double) and the divisor a nonzero integer: a quotient that is not whole lies at
// least 1/divisor from the next integer, farther than its rounding error
// (|dividend| / divisor x 2^-24), and a whole one comes out exact.
#pragma once
#include <cstdint>
#include <cstring>

#include "raster/face_setup.h"

namespace {

using raster::FaceRecords;
using raster::kFaceBatch;

// The low 16 bits, sign-extended: 16-bit two's complement arithmetic in 32-bit lanes.
inline int32_t w16(int32_t v) { return int32_t(int16_t(uint16_t(uint32_t(v)))); }
// A 16-bit dividend: float.
inline int32_t quotient(int32_t dividend, int32_t divisor) { return int32_t(float(dividend) / float(divisor)); }
// A 32-bit dividend: double.
inline int32_t wideQuotient(int32_t dividend, int32_t divisor) { return int32_t(double(dividend) / double(divisor)); }
inline int32_t pick(bool condition, int32_t yes, int32_t no) { return condition ? yes : no; }
// Per-scanline coordinate step: 4 x ((64 x difference) / dy) in 16 bits.
inline int32_t lineStep(int32_t from, int32_t to, int32_t dy) { return w16(4 * w16(quotient(w16(64 * w16(to - from)), dy))); }
// (16384 x near + 256 x ratio x far) / divisor, 16 bits kept; |ratio| <= 64 keeps the sum within 2^30.
inline int32_t pixelStep(int32_t near, int32_t ratio, int32_t far, int32_t divisor) {
  return w16(wideQuotient(16384 * near + 256 * ratio * far, divisor));
}
inline int32_t clampWhole(int32_t v) { return pick((v > 0) & (v < 64), 64, pick((v < 0) & (v > -64), -64, v)); }
inline int32_t max1(int32_t v) { return v > 1 ? v : 1; }

// The fields of one vertex of each face of the batch, in face order, then sorted.
struct Corner {
  int32_t x[kFaceBatch], y[kFaceBatch], c[4][kFaceBatch];
};

// One compare-and-swap step of the ordering: exchanges a and b where key(a) > key(b).
template <bool ByRow, int Coords>
inline void orderPair(Corner& a, Corner& b, int count) {
  for (int j = 0; j < count; ++j) {
    const bool swap = ByRow ? a.y[j] > b.y[j] : a.x[j] > b.x[j];
    const int32_t ax = a.x[j], bx = b.x[j], ay = a.y[j], by = b.y[j];
    a.x[j] = pick(swap, bx, ax), b.x[j] = pick(swap, ax, bx);
    a.y[j] = pick(swap, by, ay), b.y[j] = pick(swap, ay, by);
    for (int c = 4 - Coords; c < 4; ++c) {
      const int32_t ac = a.c[c][j], bc = b.c[c][j];
      a.c[c][j] = pick(swap, bc, ac), b.c[c][j] = pick(swap, ac, bc);
    }
  }
}

// Gathers the corners of faces[order[0..count)] into the arrays, in face order: x, y and
// eu, ev always, tu and tv with AllCoords. A path may bring its own loader of the same
// fields (face_setup_avx2.cpp).
struct ScalarCorners {
  template <bool AllCoords>
  static void load(const Face* faces, const uint16_t* order, int count, Corner* const corners[3]) {
    // Each vertex as two 8-byte words (x, y, z, tu and tu, tv, eu, ev), unpacked as arrays;
    // eu and ev alone need only x, y and eu, ev.
    static_assert(sizeof(ScreenVertex) == 14);
    if constexpr (AllCoords) {
      uint64_t head[3][kFaceBatch], tail[3][kFaceBatch];
      for (int j = 0; j < count; ++j) {
        const Face& face = faces[order[j]];
        for (int k = 0; k < 3; ++k) {
          const unsigned char* const v = reinterpret_cast<const unsigned char*>(face.v[k]);
          std::memcpy(&head[k][j], v, 8);
          std::memcpy(&tail[k][j], v + 6, 8);
        }
      }
      for (int k = 0; k < 3; ++k) {
        Corner& corner = *corners[k];
        for (int j = 0; j < count; ++j) {
          corner.x[j] = int16_t(head[k][j]), corner.y[j] = int16_t(head[k][j] >> 16);
          corner.c[0][j] = int16_t(tail[k][j]), corner.c[1][j] = int16_t(tail[k][j] >> 16);
          corner.c[2][j] = int16_t(tail[k][j] >> 32), corner.c[3][j] = int16_t(tail[k][j] >> 48);
        }
      }
    } else {
      uint32_t xy[3][kFaceBatch], euev[3][kFaceBatch];
      for (int j = 0; j < count; ++j) {
        const Face& face = faces[order[j]];
        for (int k = 0; k < 3; ++k) {
          const unsigned char* const v = reinterpret_cast<const unsigned char*>(face.v[k]);
          std::memcpy(&xy[k][j], v, 4);
          std::memcpy(&euev[k][j], v + 10, 4);
        }
      }
      for (int k = 0; k < 3; ++k) {
        Corner& corner = *corners[k];
        for (int j = 0; j < count; ++j) {
          corner.x[j] = int16_t(xy[k][j]), corner.y[j] = int16_t(xy[k][j] >> 16);
          corner.c[2][j] = int16_t(euev[k][j]), corner.c[3][j] = int16_t(euev[k][j] >> 16);
        }
      }
    }
  }
};

template <raster::FaceSetup Setup, class Corners>
inline void setUpFaceBatch(const Face* faces, const uint16_t* order, int count, FaceRecords& r) {
  constexpr bool AllCoords = Setup != raster::FaceSetup::Env;
  Corner top, mid, bot;  // in face order until sorted
  Corner* const corners[3] = {&top, &mid, &bot};
  Corners::template load<AllCoords>(faces, order, count, corners);
  // Coordinates 2 and 3 (eu, ev) always, 0 and 1 (tu, tv) with allCoords.
  constexpr int coords = AllCoords ? 4 : 2;
  orderPair<true, coords>(top, mid, count);
  orderPair<true, coords>(top, bot, count);
  orderPair<true, coords>(mid, bot, count);

  // Per face: the ratio, the divisor of the pixel steps and the height of the left side's first edge.
  int32_t ratio[kFaceBatch], divisor[kFaceBatch], firstLines[kFaceBatch];
  for (int j = 0; j < count; ++j) {
    const int32_t height = bot.y[j] - top.y[j];  // >= 0: the rows are sorted
    const int32_t linesA = mid.y[j] - top.y[j], linesB = bot.y[j] - mid.y[j];
    const int32_t h = max1(height);
    const int32_t q = w16(quotient(w16(64 * linesA), h));
    const int32_t width = w16(w16(64 * w16(top.x[j] - mid.x[j])) + w16(q * w16(bot.x[j] - top.x[j])));
    ratio[j] = q;
    divisor[j] = pick(width == 0, 64, clampWhole(width));
    // Heights beyond 16 bits wrap, and the filler's own walk handles them.
    const int32_t drawn = pick((height != 0) & (width != 0), raster::kWalkFace, raster::kSkipFace);
    r.action[j] = pick(height > 32767, raster::kFaceByFiller, drawn);
    const int32_t leftIsLong = width < 0;
    r.leftIsLong[j] = leftIsLong;
    firstLines[j] = pick(leftIsLong, h, max1(linesA));
    r.row[j] = int32_t(uint16_t(uint32_t(top.y[j] * 320)));
    r.linesA[j] = linesA, r.linesB[j] = linesB;
    r.longX[j] = w16(64 * top.x[j]);
    r.longStep[j] = w16(quotient(w16(64 * w16(bot.x[j] - top.x[j])), h));
    r.aX[j] = w16(64 * top.x[j]);
    r.aStep[j] = w16(quotient(w16(64 * w16(mid.x[j] - top.x[j])), max1(linesA)));
    r.bX[j] = w16(64 * mid.x[j]);
    r.bStep[j] = w16(quotient(w16(64 * w16(bot.x[j] - mid.x[j])), max1(linesB)));
  }
  for (int c = 4 - coords; c < 4; ++c) {
    for (int j = 0; j < count; ++j) {
      const int32_t t = top.c[c][j], m = mid.c[c][j], b = bot.c[c][j];
      r.firstStart[c][j] = int32_t(uint16_t(uint32_t(t * 256)));
      r.firstStep[c][j] = lineStep(t, pick(r.leftIsLong[j], b, m), firstLines[j]);
      r.secondStart[c][j] = int32_t(uint16_t(uint32_t(m * 256)));
      r.secondStep[c][j] = lineStep(m, b, max1(r.linesB[j]));
      r.pixelStep[c][j] = pixelStep(w16(t - m), ratio[j], w16(b - t), divisor[j]);
    }
  }
  if (Setup != raster::FaceSetup::Bump) return;

  // The bump fillers' ordering by column, from the row order.
  orderPair<false, 4>(top, mid, count);
  orderPair<false, 4>(top, bot, count);
  orderPair<false, 4>(mid, bot, count);
  const Corner &leftmost = top, &centre = mid, &rightmost = bot;
  for (int j = 0; j < count; ++j) {
    const int32_t width = rightmost.x[j] - leftmost.x[j];  // >= 0: the columns are sorted
    const int32_t q = w16(quotient(w16(64 * w16(centre.x[j] - leftmost.x[j])), max1(width)));
    const int32_t height =
        w16(w16(64 * w16(leftmost.y[j] - centre.y[j])) + w16(q * w16(rightmost.y[j] - leftmost.y[j])));
    ratio[j] = q;
    divisor[j] = pick(height == 0, 64, clampWhole(height));
    r.bumpDrops[j] = (width == 0) | (height == 0);
    r.action[j] = pick(width > 32767, raster::kFaceByFiller, r.action[j]);
  }
  for (int c = 0; c < 2; ++c)
    for (int j = 0; j < count; ++j)
      r.downStep[c][j] = pixelStep(w16(leftmost.c[c][j] - centre.c[c][j]), ratio[j],
                                   w16(rightmost.c[c][j] - leftmost.c[c][j]), divisor[j]);
}

// The set-up the filler asks for, for the path that includes this file, with its loader
// of the corners.
template <class Corners = ScalarCorners>
inline void setUpFaces(const Face* faces, const uint16_t* order, int count, raster::FaceSetup setup,
                       FaceRecords& records) {
  using raster::FaceSetup;
  switch (setup) {
    case FaceSetup::Env: return setUpFaceBatch<FaceSetup::Env, Corners>(faces, order, count, records);
    case FaceSetup::Textured: return setUpFaceBatch<FaceSetup::Textured, Corners>(faces, order, count, records);
    case FaceSetup::Bump: return setUpFaceBatch<FaceSetup::Bump, Corners>(faces, order, count, records);
  }
}

}  // namespace
