// The default images: a painted-stone texture with its 32 colours, a bump map of
// hammered cells and engraved lines, a chrome-like reflection image and a dark
// background. All procedural and deterministic.
#pragma once
#include <cstdint>
#include <vector>

#include "asset_format.h"

namespace assetkit {

std::vector<uint8_t> buildTexturePalette();  // texture.pal: 32 x (r, g, b), 0..63
std::vector<uint8_t> buildTexture();         // texture.raw: 256 x 256 texels 0..31
std::vector<uint8_t> buildBumpMap();         // bumpmap.raw: 256 x 256 heights, tiles
std::vector<uint8_t> buildReflectionMap();   // refmap.raw: 256 x 256 grey levels
std::vector<uint8_t> buildBackground();      // zolte.raw: 320 x 200, mostly 0..120

Images buildImages();

}  // namespace assetkit
