// One record alone, compiled for the portable path, for the vector walks' faces that
// are not small.
#include "raster/record_walk.h"

namespace raster {

template <FillerKind Kind>
void drawRecordAlone(const FaceRecords& r, int j, const Face& face, const FillMaps& maps) {
  drawRecord<Kind>(r, j, face, maps);
}

#define LUMIVO_RECORD_WALKS(kind) \
  template void drawRecordAlone<kind>(const FaceRecords&, int, const Face&, const FillMaps&);
LUMIVO_RECORD_WALKS(FillerKind::Env)
LUMIVO_RECORD_WALKS(FillerKind::Textured)
LUMIVO_RECORD_WALKS(FillerKind::BumpEnv)
LUMIVO_RECORD_WALKS(FillerKind::BumpTextured)
#undef LUMIVO_RECORD_WALKS

}  // namespace raster
