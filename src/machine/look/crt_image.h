// The crt look on the CPU: crt.frag's maths in float, for captures, so that a shot or a
// recording of the look needs no display and no GPU.
#pragma once
#include "machine/look/rgb_picture.h"

namespace machine {

// The screen (320 x 200 or the text screen's 720 x 400) and its glow (crt_glow.h) as a
// monitor shows them over width x height pixels.
RgbPicture renderCrt(const RgbPicture& screen, const RgbPicture& glow, int width, int height);

}  // namespace machine
