// The portable per-face loops.
#include "geometry/front_faces.h"

#include "geometry/bins.h"
#include "geometry/dots.h"

int listFrontFacesPortable(const Face* faces, int count, uint32_t* front) {
  return listFrontFacesFrom(faces, 0, count, front);
}

int listFrontFacesFrom(const Face* faces, int first, int count, uint32_t* front) {
  // Every face's test and bin number without a branch on either: the entry is stored
  // and the count grows by the test.
  int fronts = 0;
  for (int i = first; i < count; ++i) {
    const Face& face = faces[i];
    // Arithmetic shifts of the signed depths: each vertex adds -16..15 in steps of 2048.
    const int bin = (face.v[0]->z >> 11) + (face.v[1]->z >> 11) + (face.v[2]->z >> 11) + 40;
    front[fronts] = uint32_t(i) | uint32_t(bin) << 16;
    fronts += isFrontFace(face);
  }
  return fronts;
}

void plotFrontDotsPortable(const Object& object, const uint8_t* map, uint8_t* target) {
  plotFrontDotsOf(object.faces, object.faceCount, map, target);
}

void plotFrontDotsOf(const Face* faces, int count, const uint8_t* map, uint8_t* target) {
  // The front faces first, in face order and without a branch on the test; then their dots.
  uint16_t front[kFaceLimit];
  int fronts = 0;
  for (int i = 0; i < count; ++i) {
    front[fronts] = uint16_t(i);
    fronts += isFrontFace(faces[i]);
  }
  for (int f = 0; f < fronts; ++f)
    for (const ScreenVertex* v : faces[front[f]].v) plotVertexDot(v->x, v->y, v->eu, v->ev, map, target);
}
