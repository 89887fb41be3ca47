#include "raster/walk_listing.h"

#include "raster/triangle_walk.h"

namespace raster {
namespace {

// An address space for the recorder: drawSpan forms pointers into a 64 KB target, and
// this one is never written.
alignas(64) const uint8_t kNoTarget[kBlockSize] = {};

struct RecordingPixels {
  const EdgeWalk* walk;
  std::vector<WalkSpan>* spans;

  void operator()(uint8_t* out, int count, Accumulators& a) const {
    const LeftChain& left = walk->leftChain;
    const RightChain& right = walk->rightChain;
    const uint16_t offset = uint16_t(out - kNoTarget);
    // A span that runs past the end of the buffer comes in two pieces; the second starts at 0.
    if (offset == 0 && !spans->empty()) {
      WalkSpan& last = spans->back();
      if (int(last.offset) + last.count == int(kBlockSize) && last.leftX == left.x && last.rightX == right.x) {
        last.count += count;
        return;
      }
    }
    // The left edge ends at the row of its lower vertex, linesToGo scanlines below this one.
    const int16_t row = wrap16(left.vertices[left.edgesToGo - 1]->y - left.linesToGo);
    spans->push_back({row, left.x, right.x, left.xStep, right.xStep, a.tu, a.tv, a.eu, a.ev, offset, count});
  }
};

}  // namespace

WalkListing listWalk(const ScreenVertex& v1, const ScreenVertex& v2, const ScreenVertex& v3, bool bump) {
  WalkListing listing;
  EdgeWalk walk;
  TriangleSetup t;
  // All four coordinates: each is set up on its own, so those a filler uses come out as its own.
  if (!setUpTriangle<kAllCoords>(v1, v2, v3, t, walk)) return listing;
  listing.top = t.top->y;
  listing.bottom = t.bot->y;
  listing.stepTu = t.stepX.tu, listing.stepTv = t.stepX.tv, listing.stepEu = t.stepX.eu, listing.stepEv = t.stepX.ev;
  VerticalSteps stepY;
  if (bump && !setUpVerticalSteps(t, stepY)) {
    listing.bumpDropped = true;
    return listing;
  }
  listing.drawn = true;
  walkScanlines<kAllCoords>(t.rowOffset, const_cast<uint8_t*>(kNoTarget), RecordingPixels{&walk, &listing.spans},
                            walk);
  return listing;
}

}  // namespace raster
