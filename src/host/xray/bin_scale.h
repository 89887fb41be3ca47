// The depth bins' colours in the views: the ramp of binColour (near warm, far cool)
// stretched over the bins the frame uses, so that near and far differ in every frame.
#pragma once
#include <cstdint>

#include "host/xray/frame_xray.h"

namespace host {

constexpr uint32_t kNoFaceColour = 0x202024;   // a pixel no face drew
constexpr uint32_t kMovedOnColour = 0xFFFFFF;  // hatching the pixels of faces a full bin moved on

struct BinScale {
  int nearest = 0, farthest = 79;
  uint32_t colour(int bin) const;
};

// Over the bins that hold a face; the whole range when none does.
BinScale binScale(const FrameXray& x);

// A pixel of the depth picture: its bin's colour, kNoFaceColour, or every other pixel of
// a moved-on face's in kMovedOnColour.
uint32_t depthPixel(const FrameXray& x, const BinScale& scale, int px, int y);

}  // namespace host
