// The batch set-up of triangles compiled for the avx2 path.
#if defined(__x86_64__)
#include "raster/face_setup_arrays.h"

void raster::setUpFacesAvx2(const Face* faces, const uint16_t* order, int count, FaceSetup setup,
                            FaceRecords& records) {
  setUpFaces(faces, order, count, setup, records);
}
#endif
