// Back faces, the 80 depth bins and the run fillers they are drawn with.
#pragma once
#include <cstdint>

#include "assets/object.h"
#include "geometry/view.h"
#include "platform/buffers.h"
#include "raster/fillers.h"

constexpr int kBinCount = 80;
constexpr int kBinCapacity = 128;

// The rows of the bins are in binBuffer: bin b is row b, 128 face indices of 16 bits.
struct DepthBins {
  int16_t binCounts[kBinCount] = {};  // zero between frames
  // Whether the rows hold faces marked kEmptyFace, which drawBins leaves out.
  bool holdEmpty = false;
  // Whether the next frame's list marks the faces that draw nothing: when a quarter of
  // the last marked list was empty (far away). Unmarked, every 8th frame looks again.
  // It picks a route, never the bytes.
  bool markEmpty = false;
  uint8_t framesUnmarked = 0;

  void clear() { *this = DepthBins{}; }
};

namespace state {
extern DepthBins bins;
// The run filler drawBins hands the frame's faces to, indexed [renderStyle][bumpOn].
// Writable so that a test can put a recorder in an entry.
extern FaceRunFiller faceRunFillers[3][2];
}  // namespace state

// A face is in front when its vertices run counter-clockwise on the screen or lie on one line.
inline bool isFrontFace(const Face& face) {
  const ScreenVertex& v1 = *face.v[0];
  const ScreenVertex& v2 = *face.v[1];
  const ScreenVertex& v3 = *face.v[2];
  // 64-bit, so no product of 16-bit differences can overflow; t = 0 (a line) counts as front.
  const int64_t t = int64_t(v2.x - v1.x) * (v1.y - v3.y) - int64_t(v2.y - v1.y) * (v1.x - v3.x);
  return t >= 0;
}

// Room drawBins gives a run past its last face, for the collectors' whole vectors.
constexpr int kRunSlack = 16;
// Collects the faces of the rows of binBuffer (binCounts[b] in row b) far to near, each
// row in order, leaving out those marked kEmptyFace, into order (room for every entry of
// the rows and kRunSlack); returns their number. One per SIMD path that marks faces.
using RunCollector = int (*)(const uint8_t* binBuffer, const int16_t* binCounts, uint16_t* order);
#if defined(__x86_64__)
int collectRunAvx2(const uint8_t* binBuffer, const int16_t* binCounts, uint16_t* order);
int collectRunAvx512(const uint8_t* binBuffer, const int16_t* binCounts, uint16_t* order);
#endif

// Puts every front face of the object into its depth bin in binBuffer.
void binFaces(const Object& object, const Buffers& buffers, DepthBins& bins);
// Fills the binned faces far to near with the run filler of the view's style and bump
// flag (state::faceRunFillers); empties the bins. shadeTable: ShadeTable, for the textured fillers.
void drawBins(const View& view, const Object& object, const Buffers& buffers, const uint8_t* shadeTable,
              DepthBins& bins);
