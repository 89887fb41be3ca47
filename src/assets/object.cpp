#include "assets/object.h"

Object state::object;

void Object::reset() {
  vertexCount = 0;
  faceCount = 0;
  modelVertices = scratchArea.mesh.vertices;
  modelNormals = scratchArea.mesh.normals;
  for (ScreenVertex& v : screenVertices) v = {};
  for (Face& f : faces) f = {};
}
