// The glow of the crt look: the bright parts of the screen (each channel squared)
// spread by a Gaussian of kCrt.glowSigma screen pixels, at the screen's own size, in
// 8 bits. Made on the CPU for every way of drawing the look (the window's and the
// page's shader take it as a texture), so that all of them see the same one.
#pragma once
#include "machine/look/rgb_picture.h"

namespace machine {

RgbPicture crtGlow(const RgbPicture& screen);

}  // namespace machine
