// The texture a model without one gets: a neutral light material with a checker of
// large squares, so that its shape reads in the textured style (the built-in set's
// painted stone, made for the mask, turns most models into a dark blob).
#pragma once
#include <cstdint>
#include <vector>

namespace lumivo_import {

// texture.raw and texture.pal: 8 x 8 squares in two clay tones, each lighter toward its
// middle and edged darker, all 32 colours used; colour 30, whose shades the textured
// style shows the background in, is the built-in set's warm brown.
void shapeTexture(std::vector<uint8_t>& texture, std::vector<uint8_t>& palette);

// The words the report uses for it.
constexpr const char* kShapeTextureName = "a light clay checker of 8 x 8 squares that shows the model's shape";

}  // namespace lumivo_import
