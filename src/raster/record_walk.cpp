// The record walk compiled for the portable path: a whole batch record by record, and
// one record alone for the vector walks.
#include "raster/record_walk.h"

namespace raster {

template <FillerKind Kind>
void walkRecordsOneByOne(const FaceRecords& r, int count, const Face* faces, const uint16_t* order,
                         const FillMaps& maps) {
  for (int j = 0; j < count; ++j) drawRecord<Kind>(r, j, faces[order[j]], maps);
}

template <FillerKind Kind>
void drawRecordAlone(const FaceRecords& r, int j, const Face& face, const FillMaps& maps) {
  drawRecord<Kind>(r, j, face, maps);
}

#define LUMIVO_RECORD_WALKS(kind)                                                                         \
  template void walkRecordsOneByOne<kind>(const FaceRecords&, int, const Face*, const uint16_t*,          \
                                          const FillMaps&);                                               \
  template void drawRecordAlone<kind>(const FaceRecords&, int, const Face&, const FillMaps&);
LUMIVO_RECORD_WALKS(FillerKind::Env)
LUMIVO_RECORD_WALKS(FillerKind::Textured)
LUMIVO_RECORD_WALKS(FillerKind::BumpEnv)
LUMIVO_RECORD_WALKS(FillerKind::BumpTextured)
#undef LUMIVO_RECORD_WALKS

}  // namespace raster
