// The walk of a small face (at most 16 scanlines, no span over 8 pixels) as vector
// code: every scanline's span and map coordinates at once, then several scanlines of 8
// pixels per step, so no branch depends on a span's length. The drawn pixels'
// destinations and map offsets are packed, then read and written one by one (gathers
// measured slower). Only the AVX-512 path has it.
#pragma once
#include <cstdint>

#include "raster/face_setup.h"

namespace raster {

enum class SmallFaceFiller { None, Env, Textured, Bump, BumpTextured };

struct SmallFaceMaps {
  const uint8_t* envMap;
  const uint8_t* textureMap;
  const uint8_t* bumpMap;
  const uint8_t* shadeTable;
  uint8_t* target;
};

// Draws the first count faces of the records in order: the small ones itself, every
// other face that is drawn by other(context, j), in its turn.
using OtherFace = void (*)(void* context, int j);
template <SmallFaceFiller Filler>
void walkFacesAvx512(const FaceRecords& r, int count, const SmallFaceMaps& maps, OtherFace other, void* context);

}  // namespace raster
