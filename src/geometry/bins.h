// Back faces, the 80 depth bins and the draw dispatch.
#pragma once
#include <cstdint>

#include "assets/object.h"
#include "geometry/view.h"
#include "platform/buffers.h"

constexpr int kBinCount = 80;
constexpr int kBinCapacity = 128;

// The rows of the bins are in binBuffer: bin b is row b, 128 face indices of 16 bits.
struct DepthBins {
  int16_t binCounts[kBinCount] = {};  // zero between frames

  void clear() { *this = DepthBins{}; }
};

namespace state {
extern DepthBins bins;
}

// A face is in front when its vertices run counter-clockwise on the screen or lie on one line.
bool isFrontFace(const Face& face);

// Puts every front face of the object into its depth bin in binBuffer.
void binFaces(const Object& object, const Buffers& buffers, DepthBins& bins);
// Fills the binned faces far to near with the filler of the view's style and bump flag; empties the bins.
void drawBins(const View& view, const Object& object, const Buffers& buffers, DepthBins& bins);
