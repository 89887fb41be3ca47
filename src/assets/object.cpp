#include "assets/object.h"

Object state::object;

void Object::reset() {
  vertexCount = 0;
  faceCount = 0;
  modelVertices = state::scratchArea.mesh.vertices;
  modelNormals = state::scratchArea.mesh.normals;
  modelTexCoords = state::scratchArea.mesh.texCoords;
  for (ScreenVertex& v : screenVertices) v = {};
  for (Face& f : faces) f = {};
}
