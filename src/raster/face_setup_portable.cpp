// The batch set-up of triangles compiled for the portable path: the reference the
// vector set-ups are tested against.
#include "raster/face_setup_arrays.h"

void raster::setUpFacesPortable(const Face* faces, const uint16_t* order, int count, FaceSetup setup,
                                FaceRecords& records) {
  setUpFaces(faces, order, count, setup, records);
}
