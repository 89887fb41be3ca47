// One scratch area serves two owners in turn: the colour list of the texture
// shading (needed only while the shade table is built) and then the mesh arrays.
#pragma once
#include "platform/types.h"

constexpr int kColourListSize = 4096;
constexpr int kMeshArraySize = 1024;

union ScratchArea {
  Rgb colourList[kColourListSize];
  struct {
    ModelVertex vertices[kMeshArraySize];
    // The texture coordinates are read here first and overwritten by the normals.
    union {
      ModelNormal normals[kMeshArraySize];
      TexCoord texCoords[kMeshArraySize * 6 / 4];
    };
  } mesh;
};
static_assert(sizeof(ScratchArea) == 12288);

// Owned by the initialisation order, not by one part: the shading passes its colour
// list around, the object points its model arrays into the mesh part.
namespace state {
extern ScratchArea scratchArea;
}
