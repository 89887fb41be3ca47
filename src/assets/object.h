// The object: its counts, its screen vertices and faces, and where its model arrays are.
#pragma once
#include "assets/scratch.h"
#include "platform/types.h"

// The loader's limits: each count must stay below these.
constexpr uint16_t kVertexLimit = 980;
constexpr uint16_t kFaceLimit = 1620;

struct Object {
  uint16_t vertexCount = 0;
  uint16_t faceCount = 0;
  // Positions and normals as read; they live in the scratch area after the colour list.
  // The texture coordinates are read where the normals go, before them.
  ModelVertex* modelVertices = state::scratchArea.mesh.vertices;
  ModelNormal* modelNormals = state::scratchArea.mesh.normals;
  TexCoord* modelTexCoords = state::scratchArea.mesh.texCoords;
  ScreenVertex screenVertices[kVertexLimit] = {};
  Face faces[kFaceLimit] = {};

  // No vertices, no faces, every screen vertex zero, the model arrays in the scratch area.
  void reset();
};

// The one object of the program.
namespace state {
extern Object object;
}
