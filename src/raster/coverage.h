// Which pixels a filler draws of a triangle, each painted in one value instead of its
// colour: the same walk, spans and drops as the filler's, for views of how a frame is made.
#pragma once
#include <cstdint>

#include "platform/types.h"

// Paints value into target (64 KB, 16-bit offsets) at every pixel that the triangle filler
// of the style would write; bump: the bump fillers, which drop some triangles more.
void coverTriangle(const ScreenVertex& v1, const ScreenVertex& v2, const ScreenVertex& v3, bool bump,
                   uint8_t value, uint8_t* target);
