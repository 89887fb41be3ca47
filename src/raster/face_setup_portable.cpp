// The batch set-up of triangles compiled for the portable path.
#include "raster/face_setup_kernel.h"

using raster::FaceSetup;

void raster::setUpFacesPortable(const Face* faces, const uint16_t* order, int count, FaceSetup setup, FaceRecords& records) {
  switch (setup) {
    case FaceSetup::Env: return setUpFaceBatch<FaceSetup::Env>(faces, order, count, records);
    case FaceSetup::Textured: return setUpFaceBatch<FaceSetup::Textured>(faces, order, count, records);
    case FaceSetup::Bump: return setUpFaceBatch<FaceSetup::Bump>(faces, order, count, records);
  }
}
