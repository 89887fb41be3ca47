// The bump-mapped fillers. Like the plain fillers, except that each pixel's envMap
// position is pushed by the slope of bumpMap at the pixel's texture position.
#include "raster/fillers.h"
#include "raster/shade_index.h"
#include "raster/face_walk.h"
#include "raster/triangle_walk.h"

using namespace raster;

namespace {

// The change of tu and tv per scanline straight down, 8.8.
struct VerticalSteps {
  int16_t tu, tv;
};

// The bump fillers' own set-up: the ordering by column, Wx, midRatioX, midHeight
// with its clamp to one whole pixel, and the vertical steps. False drops the triangle.
bool setUpVerticalSteps(const TriangleSetup& t, VerticalSteps& stepY) {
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
  Steps step;
  VerticalSteps stepY;

  void operator()(uint8_t* out, int count, Accumulators& a) const {
    using P = PackedPair;
    const uint8_t* const env = envMap;
    const uint8_t* const texture = textureMap;
    const uint8_t* const bump = bumpMap;
    const uint8_t* const shades = state::tables.ShadeTable;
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

template <bool Textured>
void fillBumped(const ScreenVertex& v1, const ScreenVertex& v2, const ScreenVertex& v3, const uint8_t* envMap,
                const uint8_t* textureMap, const uint8_t* bumpMap, uint8_t* target) {
  TriangleSetup t;
  if (!setUpTriangle<kAllCoords>(v1, v2, v3, t)) return;
  VerticalSteps stepY;
  if (!setUpVerticalSteps(t, stepY)) return;
  walkScanlines<kAllCoords>(t.rowOffset, target, BumpPixels<Textured>{envMap, textureMap, bumpMap, t.stepX, stepY});
}

}  // namespace

void fillBumpEnvTriangle(const ScreenVertex& v1, const ScreenVertex& v2, const ScreenVertex& v3,
                         const uint8_t* envMap, const uint8_t* bumpMap, uint8_t* target) {
  fillBumped<false>(v1, v2, v3, envMap, nullptr, bumpMap, target);
}

void fillBumpTexturedTriangle(const ScreenVertex& v1, const ScreenVertex& v2, const ScreenVertex& v3,
                              const uint8_t* envMap, const uint8_t* textureMap, const uint8_t* bumpMap,
                              uint8_t* target) {
  fillBumped<true>(v1, v2, v3, envMap, textureMap, bumpMap, target);
}

namespace {

template <bool Textured>
void fillBumpedFaces(const Face* faces, const uint16_t* order, int count, const uint8_t* envMap,
                     const uint8_t* textureMap, const uint8_t* bumpMap, uint8_t* target) {
  fillFaceRun<kAllCoords, FaceSetup::Bump, Textured ? SmallFaceFiller::BumpTextured : SmallFaceFiller::Bump>(
      faces, order, count, SmallFaceMaps{envMap, textureMap, bumpMap, state::tables.ShadeTable, target},
      [=](const FaceRecords& r, int j) {
        return BumpPixels<Textured>{envMap, textureMap, bumpMap, pixelSteps(r, j),
                                    VerticalSteps{int16_t(r.downStep[0][j]), int16_t(r.downStep[1][j])}};
      },
      [&](const Face& f) { fillBumped<Textured>(*f.v[0], *f.v[1], *f.v[2], envMap, textureMap, bumpMap, target); });
}

}  // namespace

void fillBumpEnvFaces(const Face* faces, const uint16_t* order, int count, const uint8_t* envMap,
                      const uint8_t* bumpMap, uint8_t* target) {
  fillBumpedFaces<false>(faces, order, count, envMap, nullptr, bumpMap, target);
}

void fillBumpTexturedFaces(const Face* faces, const uint16_t* order, int count, const uint8_t* envMap,
                           const uint8_t* textureMap, const uint8_t* bumpMap, uint8_t* target) {
  fillBumpedFaces<true>(faces, order, count, envMap, textureMap, bumpMap, target);
}
